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
// Its keys type: a key types on release (the key under the finger then), into the first
// responder through UIKeyInput, the same path as the desktop's keys and tests' typeText. Pages:
// - letters: q…p, a…l, z…m with Shift (the next letter upper-case; a second tap lets go) and
//   Delete, then "123", the space bar ("空格") and the return key;
// - "123": digits, then "-/：；（）¥@“”", and "#+=" with "。，、？！." and Delete, then "ABC";
// - "#+=": "【】｛｝#%^*+=", "_—\｜～《》$&·", and "123" with "…，^_^？！’" and Delete, then "ABC";
// - the number pad (number, phone and decimal pads): 1–9, then the decimal point (decimal pad
//   only), 0 and Delete; no return key, as on the phone.
// An input that begins editing starts on the letters, or on "123" for the numbers-and-
// punctuation keyboard, or on the number pad. Delete removes a character as it is pressed,
// again after kDeleteRepeatDelay and then every kDeleteRepeatInterval while it is held (the run
// loop's clock). The return key shows the input's return key title (UIReturnKeyTitle: "换行",
// "搜索", "完成", "发送", …), blue unless it is the plain line feed; it types "\n" as the desktop's
// Return does, and is greyed and does nothing while an input that enables it automatically is
// empty.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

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
inline constexpr double kDeleteRepeatDelay = 0.5;
inline constexpr double kDeleteRepeatInterval = 0.1;

enum class Page { Letters, Numbers, Symbols, NumberPad };

// One key as the keyboard shows it now. `name` finds it: the characters it types (the letters
// in lower case), or "shift", "delete", "space", "return", "123", "ABC", "#+=".
struct Key {
    std::string name;
    std::string label;  // what it shows ("" for the pictures of Shift and Delete)
    CGRect frame;       // in screen points
    bool enabled = true;
};

bool isVisible();
// Where the keyboard is (on screen while visible, below the screen otherwise).
CGRect frame();
// The keyboard's window while it exists.
std::shared_ptr<UIWindow> window();
Page page();
bool isShifted();
// The keys of the page shown, and one of them by name (null when the page has no such key).
std::vector<Key> keys();
std::unique_ptr<Key> keyNamed(const std::string& name);

// Typing into the first responder; false when it takes no text.
bool typeText(const std::string& text);  // character by character
bool typeBackspace(int count = 1);
bool typeReturn();

// A frame from the user info of a keyboard notification (zero when absent).
CGRect frameFromUserInfo(const nlohmann::json& userInfo, const std::string& key);

// Internal: the text inputs report their editing. Between beginSwitch and endSwitch (a new
// input taking over the first responder) an input that ends editing leaves the keyboard up.
void inputDidBeginEditing(UIResponder* input);
void inputDidEndEditing(UIResponder* input);
void beginSwitch();
void endSwitch();
void resetForTesting();
// Tests: the keys drawn one by one so far, into a frame or into a kept picture of the keys, and
// the kept pictures made, in every keyboard.
uint64_t keysDrawnForTesting();
uint64_t picturesMadeForTesting();
// Off: every frame draws the keys directly, as where no picture can be drawn one to one (tests
// compare the two).
void setDrawsFromPictureForTesting(bool on);
}  // namespace yv::UIKeyboard
