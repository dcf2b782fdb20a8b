// The window mode's mouse wheel and keyboard, driven by synthetic SDL events on the manual
// clock: the wheel scrolls the scroll view under the pointer with the drag's rules, the input
// method's composition shows in the field, Ctrl+C / Ctrl+X / Ctrl+V go through the pasteboard,
// Escape taps the back item.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/Settle.h"

namespace {
class FakeClipboard : public yv::ClipboardBackend {
public:
    std::optional<std::string> text() override { return contents; }
    void setText(const std::string& text) override { contents = text; }
    std::optional<std::string> contents;
};

// Refuses any text with a digit, as a delegate limiting a field would.
struct NoDigits : NSObject, UITextFieldDelegate {
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField*, NSRange, const std::string& s) override {
        return s.find_first_of("0123456789") == std::string::npos;
    }
};

class WindowInput : public testing::Test {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        clipboard = std::make_shared<FakeClipboard>();
        UIPasteboard::setBackend(clipboard);
        window = testenv::keyWindow();
    }
    void TearDown() override {
        yv::WindowInput::reset();
        UIPasteboard::setBackend(nullptr);
    }

    void send(SDL_Event e) { yv::dispatchSDLEvent(e, input); }
    void wheel(double x, double y, float notchesY, float notchesX = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = notchesX;
        e.wheel.preciseY = notchesY;
        e.wheel.mouseX = static_cast<Sint32>(x);
        e.wheel.mouseY = static_cast<Sint32>(y);
        send(e);
    }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        send(e);
    }
    void editing(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, text.c_str(), sizeof e.edit.text - 1);
        send(e);
    }
    void typed(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), sizeof e.text.text - 1);
        send(e);
    }
    std::shared_ptr<UITextField> field(const std::string& text) {
        auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
        window->addSubview(f);
        EXPECT_TRUE(f->becomeFirstResponder());
        f->setText(text);
        return f;
    }
    void settle(double seconds = 2) { testenv::settle(seconds); }

    yv::SDLInputState input;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<UIWindow> window;
};

TEST_F(WindowInput, WheelScrollsTheScrollViewUnderThePointerAsADragWould) {
    auto outer = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 568));
    outer->setContentSize(CGSizeMake(320, 2000));
    window->addSubview(outer);
    // A sideways strip inside: a vertical wheel over it still scrolls the page around it.
    auto strip = std::make_shared<UIScrollView>(CGRectMake(0, 100, 320, 100));
    strip->setContentSize(CGSizeMake(1000, 100));
    outer->addSubview(strip);
    auto log = std::make_shared<viewstest::ScrollLog>();
    outer->setDelegate(log);

    // Two notches towards the user: the content moves up by two notches' worth, as one drag.
    wheel(160, 150, -1);
    wheel(160, 150, -1);
    EXPECT_EQ(outer->contentOffset(), CGPointMake(0, 2 * yv::WindowInput::kWheelPointsPerNotch));
    EXPECT_TRUE(outer->isDragging());
    settle(yv::WindowInput::kWheelEndDelay);
    EXPECT_FALSE(outer->isDragging());
    EXPECT_EQ(log->calls.front(), "willBeginDragging");
    EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "willBeginDragging"), 1);
    EXPECT_EQ(outer->contentOffset(), CGPointMake(0, 80));  // the wheel leaves no momentum

    // A sideways scroll over the strip moves the strip.
    wheel(160, 60, 0, 2);
    settle();
    EXPECT_EQ(strip->contentOffset(), CGPointMake(80, 0));
    EXPECT_EQ(outer->contentOffset(), CGPointMake(0, 80));

    // Past the top: the content follows at half speed and springs back when the wheel stops.
    wheel(160, 300, 4);
    EXPECT_LT(outer->contentOffset().y, 0);
    EXPECT_GT(outer->contentOffset().y, -80);
    settle();
    EXPECT_EQ(outer->contentOffset(), CGPointMake(0, 0));

    // Without bounce the top is a wall.
    outer->bounces = false;
    wheel(160, 300, 3);
    EXPECT_EQ(outer->contentOffset(), CGPointMake(0, 0));
    settle();
}

TEST_F(WindowInput, WheelTurnsPagesAndMissesWhatCannotScroll) {
    auto pages = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 200));
    pages->setContentSize(CGSizeMake(320 * 4, 200));
    pages->pagingEnabled = true;
    window->addSubview(pages);

    // One notch sideways turns one page; so does a slow touchpad sweep of a few points.
    wheel(100, 100, 0, 1);
    settle();
    EXPECT_EQ(pages->contentOffset(), CGPointMake(320, 0));
    wheel(100, 100, 0, -1);
    settle();
    EXPECT_EQ(pages->contentOffset(), CGPointMake(0, 0));

    // A vertical wheel over a view that only pages sideways, and one over nothing, do nothing.
    EXPECT_FALSE(yv::WindowInput::scrollWheel(CGPointMake(100, 100), CGPointMake(0, -1)));
    EXPECT_FALSE(yv::WindowInput::scrollWheel(CGPointMake(100, 400), CGPointMake(0, -1)));
    pages->scrollEnabled = false;
    EXPECT_FALSE(yv::WindowInput::scrollWheel(CGPointMake(100, 100), CGPointMake(1, 0)));
}

TEST_F(WindowInput, CompositionShowsInTheFieldUntilCommitted) {
    auto f = field("我想");
    editing("c");
    EXPECT_EQ(f->text(), "我想c");
    editing("chi");
    EXPECT_EQ(f->text(), "我想chi");
    EXPECT_EQ(f->selectedRange(), (NSRange{5, 0}));
    // The committed characters take the composition's place.
    typed("吃");
    editing("");
    EXPECT_EQ(f->text(), "我想吃");
    // A composition dropped leaves nothing behind, also in the middle of the text.
    f->setSelectedRange({2, 0});
    editing("ni");
    EXPECT_EQ(f->text(), "我想ni吃");
    editing("");
    EXPECT_EQ(f->text(), "我想吃");
    EXPECT_EQ(f->selectedRange(), (NSRange{2, 0}));

    // The candidate window opens at the caret, on the field's line.
    const CGRect caret = yv::WindowInput::textInputRect();
    EXPECT_GT(caret.origin.x, 10);
    EXPECT_LT(caret.origin.x, 310);
    EXPECT_GE(caret.origin.y, 100);
    EXPECT_LE(CGRectGetMaxY(caret), 130);
}

TEST_F(WindowInput, CompositionInATextViewAndWithARefusingDelegate) {
    auto view = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 200));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    editing("ma");
    EXPECT_EQ(view->text(), "ma");
    typed("马");
    EXPECT_EQ(view->text(), "马");
    view->resignFirstResponder();

    auto f = field("");
    auto guard = std::make_shared<NoDigits>();
    f->setDelegate(guard);
    editing("1");  // refused: nothing to replace later
    EXPECT_EQ(f->text(), "");
    typed("好");
    EXPECT_EQ(f->text(), "好");
}

TEST_F(WindowInput, CopyCutAndPasteGoThroughThePasteboard) {
    auto f = field("长城很长");
    f->setSelectedRange({0, 2});
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "长城");
    EXPECT_EQ(f->text(), "长城很长");
    f->setSelectedRange({2, 2});
    key(SDLK_x, KMOD_RCTRL);
    EXPECT_EQ(clipboard->contents, "很长");
    EXPECT_EQ(f->text(), "长城");
    key(SDLK_v, KMOD_LCTRL);
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(f->text(), "长城很长很长");
    // A plain "v" is typing, not pasting; nothing selected copies nothing.
    key(SDLK_v);
    EXPECT_EQ(f->text(), "长城很长很长");
    clipboard->contents = "x";
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "x");

    // Pasting obeys the field's delegate; a secure field gives nothing away.
    auto guard = std::make_shared<NoDigits>();
    f->setDelegate(guard);
    clipboard->contents = "110";
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(f->text(), "长城很长很长");
    f->secureTextEntry = true;
    f->setSelectedRange({0, 2});
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "110");

    // A text view copies and pastes the same way.
    auto view = std::make_shared<UITextView>(CGRectMake(10, 200, 300, 100));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText("回答");
    view->setSelectedRange({0, 2});
    key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "回答");
    view->setSelectedRange({2, 0});
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(view->text(), "回答回答");
}

struct PopLog : NSObject, UINavigationBarDelegate {
    int asked = 0;
    bool navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) override {
        ++asked;
        return true;
    }
};

TEST_F(WindowInput, EscapeTapsTheBackItemOfTheFrontBar) {
    auto log = std::make_shared<PopLog>();
    auto behind = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 64));
    behind->setItems({std::make_shared<UINavigationItem>("首页"), std::make_shared<UINavigationItem>("问题")});
    behind->setDelegate(log);
    window->addSubview(behind);
    auto front = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 64));
    front->setItems({std::make_shared<UINavigationItem>("设置")});  // no back item
    window->addSubview(front);

    // The bar in front has no back item: the screen below it is not the one shown.
    key(SDLK_ESCAPE);
    EXPECT_EQ(log->asked, 0);
    EXPECT_EQ(behind->items().size(), 2u);
    front->removeFromSuperview();
    key(SDLK_ESCAPE);
    EXPECT_EQ(log->asked, 1);
    EXPECT_EQ(behind->items().size(), 1u);
    // Now no bar shows a back item: Escape does nothing.
    EXPECT_FALSE(yv::WindowInput::goBack());
    EXPECT_EQ(log->asked, 1);

    // A hidden bar's back item is not the screen's.
    behind->setItems({std::make_shared<UINavigationItem>("首页"), std::make_shared<UINavigationItem>("问题")});
    behind->setHidden(true);
    EXPECT_FALSE(yv::WindowInput::goBack());
}
}  // namespace
