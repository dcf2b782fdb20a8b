#pragma once
// The screen that hears the login manager's progress. The manager holds it weakly; the role
// passes to whichever screen took it last (the login screen each time it appears, the login view
// when it is built, the QQ account screen when its view is built).
//
// loginSuccessWithuinKey is required and never sent. The others are optional: the manager sends
// them and a delegate that does not implement one hears nothing of it (empty defaults).
#include <cstdint>
#include <string>
#include <vector>

class YVLoginManagerDelegate {
public:
    virtual ~YVLoginManagerDelegate() = default;
    // loginSuccessWithuin:key: — never sent; implementers may leave it empty.
    virtual void loginSuccessWithuinKey(const std::string& uin, const std::string& key) = 0;
    // A session pair is in place: fetch the user record ("user") and hand it back through
    // setLoginUserAndIsNewUser.
    virtual void loginSuccessGetUserInfo() {}
    // loginWithPicCode:need: — the QQ client wants the characters of the picture (encoded image
    // bytes). `need` is false for the first picture of a login attempt, true for a later one.
    virtual void loginWithPicCodeNeed(const std::vector<uint8_t>& picture, bool need) {}
    // A picture-code submission failed at once.
    virtual void backTohome() {}
    // getPwdByURL: — the address of the QQ password-recovery page.
    virtual void getPwdByURL(const std::string& url) {}
};
