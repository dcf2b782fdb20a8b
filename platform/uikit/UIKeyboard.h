#pragma once
// The on-screen keyboard. It is shown while a text input (text field, text view, search bar)
// is the first responder: a window above the application's windows (below alerts) that
// slides up from the bottom edge over 0.25 seconds and takes the touches over its area.
// Around each move it posts the platform's notifications, in its order:
//   showing: UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification, then,
//            0.25 seconds later on the run loop's clock, UIKeyboardDidChangeFrameNotification
//            and UIKeyboardDidShowNotification;
//   hiding:  the same with WillHide / DidHide.
// Moving the first responder from one input to another keeps the keyboard up and posts the
// showing notifications again (begin and end frames both on screen). The user info carries
// the begin and end frames in screen coordinates (the platform's text form of rectangles,
// "{{0, 352}, {320, 216}}"; read them with frameFromUserInfo), the duration (0.25) and the
// platform's animation curve (7), and UIKeyboardIsLocalUserInfoKey (true).
//
// Typing (tests, and the window mode's keys) goes to the first responder through UIKeyInput,
// so it takes the same path through the inputs' delegates as a user's keys.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/UITextInputTraits.h"

class UIResponder;
class UIWindow;

inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline const std::string UIKeyboardIsLocalUserInfoKey = "UIKeyboardIsLocalUserInfoKey";

namespace yv::UIKeyboard {
inline constexpr double kHeight = 216;
inline constexpr double kAnimationDuration = 0.25;
inline constexpr int kAnimationCurve = 7;

bool isVisible();
// Where the keyboard is (on screen while visible, below the screen otherwise).
CGRect frame();
// The keyboard's window while it exists.
std::shared_ptr<UIWindow> window();

// Typing into the first responder; false when it takes no text.
bool typeText(const std::string& text);  // character by character
bool typeBackspace(int count = 1);
bool typeReturn();

// A frame from the user info of a keyboard notification (zero when absent).
CGRect frameFromUserInfo(const nlohmann::json& userInfo, const std::string& key);

// Internal: the text inputs report their editing. Between beginSwitch and endSwitch (a new
// input taking over the first responder) an input that ends editing leaves the keyboard up.
void inputDidBeginEditing(UIResponder* input, UIReturnKeyType returnKey);
void inputDidEndEditing(UIResponder* input);
void beginSwitch();
void endSwitch();
void resetForTesting();
}  // namespace UIKeyboard
