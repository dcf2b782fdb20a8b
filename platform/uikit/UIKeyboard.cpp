#include "platform/uikit/UIKeyboard.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

// The keyboard as drawn: three rows of letters and a row with the space and return keys.
class UIKeyboardWindow : public UIWindow {
public:
    explicit UIKeyboardWindow(const CGRect& frame) : UIWindow(frame) {
        setWindowLevel(UIWindowLevelStatusBar + 500);
        setBackgroundColor(UIColor::colorWithRed(0.82, 0.835, 0.855));
    }
    std::string returnTitle = "换行";

    void drawRect(const CGRect&) override {
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        CGRect b = bounds();
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        double keyW = (b.size.width - 6) / 10, keyH = 42;
        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(18);
        style.color = UIColor::blackColor();
        style.alignment = NSTextAlignment::Center;
        style.numberOfLines = 1;
        UIColor key(1, 1, 1, 1), dark(0.68, 0.7, 0.74, 1);
        auto drawKey = [&](CGRect r, const std::string& label, const UIColor& fill, double size) {
            ctx->fillRect(CGRectInset(r, 3, 0), fill, 5);
            yv::TextStyle s = style;
            s.font = UIFont::systemFontOfSize(size);
            CGSize ts = yv::TextLayout::measure(label, s, {r.size.width, 0});
            ctx->drawText({yv::TextRun{label, nullptr, nullptr}},
                          {{r.origin.x, r.origin.y + (r.size.height - ts.height) / 2}, {r.size.width, ts.height}}, s);
        };
        for (int row = 0; row < 3; ++row) {
            std::u16string letters = yv::Text::toUTF16(rows[row]);
            double width = keyW * static_cast<double>(letters.size());
            double x = b.origin.x + 3 + (b.size.width - 6 - width) / 2;
            double y = b.origin.y + 8 + row * (keyH + 12);
            for (char16_t c : letters) {
                drawKey({{x, y}, {keyW, keyH}}, yv::Text::fromUTF16(std::u16string(1, c)), key, 18);
                x += keyW;
            }
        }
        double y = b.origin.y + 8 + 3 * (keyH + 12);
        drawKey({{b.origin.x + 3, y}, {keyW * 2.5, keyH}}, "123", dark, 15);
        drawKey({{b.origin.x + 3 + keyW * 2.5, y}, {keyW * 5, keyH}}, "空格", key, 15);
        drawKey({{b.origin.x + 3 + keyW * 7.5, y}, {keyW * 2.5, keyH}}, returnTitle, dark, 15);
    }
};

namespace {
struct KeyboardState {
    bool visible = false;
    int switching = 0;
    std::shared_ptr<UIKeyboardWindow> window;
    yv::RunLoop::TaskId didTask = 0;
};
KeyboardState& keyboardState() {
    static auto* s = new KeyboardState();
    return *s;
}

CGRect shownFrame() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    return {{0, screen.size.height - yv::UIKeyboard::kHeight}, {screen.size.width, yv::UIKeyboard::kHeight}};
}
CGRect hiddenFrame() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    return {{0, screen.size.height}, {screen.size.width, yv::UIKeyboard::kHeight}};
}

void post(const std::string& name, const CGRect& begin, const CGRect& end) {
    nlohmann::json info = {{UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(begin)},
                           {UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(end)},
                           {UIKeyboardAnimationDurationUserInfoKey, yv::UIKeyboard::kAnimationDuration},
                           {UIKeyboardAnimationCurveUserInfoKey, yv::UIKeyboard::kAnimationCurve},
                           {UIKeyboardIsLocalUserInfoKey, true}};
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

void move(bool show, const CGRect& begin, const CGRect& end) {
    auto& st = keyboardState();
    yv::RunLoop::main().cancel(st.didTask);
    st.didTask = 0;
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    post(show ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification, begin, end);
    if (!st.window) st.window = std::make_shared<UIKeyboardWindow>(hiddenFrame());
    auto w = st.window;
    if (show) {
        w->setFrame(begin);
        w->setHidden(false);
    }
    UIView::animateWithDuration(
        yv::UIKeyboard::kAnimationDuration, 0,
        UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionAllowUserInteraction, [w, end] { w->setFrame(end); },
        nullptr);
    st.didTask = yv::RunLoop::main().postDelayed(yv::UIKeyboard::kAnimationDuration, [show, begin, end] {
        auto& s = keyboardState();
        s.didTask = 0;
        if (!show && s.window && !s.visible) s.window->setHidden(true);
        post(UIKeyboardDidChangeFrameNotification, begin, end);
        post(show ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, begin, end);
    });
}

UIKeyInput* keyInput() {
    auto fr = UIResponder::currentFirstResponder();
    return fr ? dynamic_cast<UIKeyInput*>(fr.get()) : nullptr;
}
}  // namespace

namespace yv::UIKeyboard {

bool isVisible() { return keyboardState().visible; }
CGRect frame() { return keyboardState().visible ? shownFrame() : hiddenFrame(); }
std::shared_ptr<UIWindow> window() { return keyboardState().window; }

void inputDidBeginEditing(UIResponder*, UIReturnKeyType returnKey) {
    auto& st = keyboardState();
    bool was = st.visible;
    st.visible = true;
    if (!st.window) st.window = std::make_shared<UIKeyboardWindow>(hiddenFrame());
    st.window->returnTitle = UIReturnKeyTitle(returnKey);
    move(true, was ? shownFrame() : hiddenFrame(), shownFrame());
}

void inputDidEndEditing(UIResponder*) {
    auto& st = keyboardState();
    if (st.switching > 0 || !st.visible) return;
    st.visible = false;
    move(false, shownFrame(), hiddenFrame());
}

void beginSwitch() { ++keyboardState().switching; }
void endSwitch() {
    if (keyboardState().switching > 0) --keyboardState().switching;
}

bool typeText(const std::string& text) {
    if (!keyInput()) return false;
    std::u16string u = yv::Text::toUTF16(text);
    for (size_t i = 0; i < u.size(); ++i) {
        size_t n = (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size()) ? 2 : 1;
        std::string ch = yv::Text::fromUTF16(u.substr(i, n));
        i += n - 1;
        auto* k = keyInput();  // the responder may change while typing
        if (!k) return false;
        k->insertText(ch);
    }
    return true;
}

bool typeBackspace(int count) {
    for (int i = 0; i < count; ++i) {
        auto* k = keyInput();
        if (!k) return false;
        k->deleteBackward();
    }
    return true;
}

bool typeReturn() {
    auto* k = keyInput();
    if (!k) return false;
    k->insertText("\n");
    return true;
}

CGRect frameFromUserInfo(const nlohmann::json& userInfo, const std::string& key) {
    if (!userInfo.is_object() || !userInfo.contains(key) || !userInfo[key].is_string()) return CGRectZero;
    return CGRectFromString(userInfo[key].get<std::string>());
}

void resetForTesting() {
    auto& st = keyboardState();
    yv::RunLoop::main().cancel(st.didTask);
    if (st.window) st.window->setHidden(true);
    st = KeyboardState();
}
}  // namespace yv::UIKeyboard
