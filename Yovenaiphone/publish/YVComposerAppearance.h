#pragma once
// What both composers (YVNewPublishQuestionViewController, YVNewPublishAnswerViewController) do
// each time they appear, also again after the login screen they presented:
//   - a post that waited for a login is dropped when that screen closed without a user (a
//     successful login has its user before this runs, and "login" redoes the post afterwards);
//   - the bottom bar shows its pictures again;
//   - the composer observes the keyboard, the login and the logout (which drops a waiting
//     post), anew each time, so the observers never double.
// A composer passes its own members (they stay private to it).
#include <memory>

#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIKeyboard.h"

namespace yv::composer {

// Whether a user is signed in, as both composers check it before posting.
inline bool signedIn() { return YVLoginManager::sharedLoginManager()->userObject != nullptr; }

template <class Composer>
struct Members {
    bool Composer::*waitingForLogin;
    void (Composer::*keyboardWillShow)(const NSNotification&);
    void (Composer::*keyboardWillHide)(const NSNotification&);
    void (Composer::*afterLogin)(const NSNotification&);
};

template <class Composer>
void willAppear(Composer& composer, const Members<Composer>& m) {
    if (composer.*m.waitingForLogin && !signedIn()) composer.*m.waitingForLogin = false;
    if (composer.bottomView) composer.bottomView->updateImagesWithType(1);
    auto me = composer.template self<Composer>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(&composer);
    center.addObserver(me, UIKeyboardWillShowNotification, yv::weakBind(&composer, m.keyboardWillShow));
    center.addObserver(me, UIKeyboardWillHideNotification, yv::weakBind(&composer, m.keyboardWillHide));
    center.addObserver(me, YVLoginManager::kLoginNotification, yv::weakBind(&composer, m.afterLogin));
    center.addObserver(me, YVLoginManager::kLogoutNotification,
                       yv::weakBind(&composer, [waiting = m.waitingForLogin](Composer& c, const NSNotification&) {
                           c.*waiting = false;
                       }));
}

}  // namespace yv::composer
