#pragma once
// Login steps that several stop lists share.

namespace yv::tour {

class Driver;

// On the login screen: signs in through the QQ application of this device, which holds the
// service's demo user's QQ number ("QQ登录", then the QQ application's consent).
void signInWithQQ(Driver& d);
// Signs the user out as the system settings' logout does, when someone is signed in.
void signOut(Driver& d);

}  // namespace yv::tour
