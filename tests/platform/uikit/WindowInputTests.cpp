// The window mode's mouse wheel and keyboard, driven by synthetic SDL events on the manual
// clock: the wheel scrolls the scroll view under the pointer with the drag's rules, the input
// method's composition shows in the field, Ctrl+C / Ctrl+X / Ctrl+V go through the pasteboard,
// a number pad's field takes digits only, Tab moves between a screen's inputs, Return presses an
// alert's default button or the screen's own command, Escape takes the screen's back action.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyCommand.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
using testenv::FakeClipboard;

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

    void wheel(double x, double y, float notchesY, float notchesX = 0) { sdl.wheel({x, y}, notchesY, notchesX); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { sdl.key(sym, mod); }
    void editing(const std::string& text) { sdl.editing(text); }
    void typed(const std::string& text) { sdl.typed(text); }
    std::shared_ptr<UITextField> field(const std::string& text) {
        auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
        window->addSubview(f);
        EXPECT_TRUE(f->becomeFirstResponder());
        f->setText(text);
        return f;
    }
    void settle(double seconds = 2) { testenv::settle(seconds); }

    testenv::SDLInput sdl;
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

// A screen with a bar of its own (as the application's screens draw theirs), whose controls log
// their taps.
struct Screen : UIViewController {
    std::vector<std::string> taps;
    std::shared_ptr<UIView> bar;
    std::shared_ptr<UIButton> button(const std::string& title, const CGRect& frame, UIView* in = nullptr) {
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        b->setTitle(title, UIControlStateNormal);
        b->setFrame(frame);
        b->addTarget(self<Screen>(), &Screen::tapped, UIControlEventTouchUpInside);
        (in ? in : bar.get())->addSubview(b);
        return b;
    }
    void tapped(UIButton* b) { taps.push_back(b->currentTitle().empty() ? "picture" : b->currentTitle()); }
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 64));
        view()->addSubview(bar);
    }
};

class Escape : public WindowInput {
protected:
    void SetUp() override {
        WindowInput::SetUp();
        root = std::make_shared<Screen>();
        nav = std::make_shared<UINavigationController>(root);
        window->setRootViewController(nav);
        settle();
    }
    std::shared_ptr<Screen> push() {
        auto top = std::make_shared<Screen>();
        nav->pushViewController(top, false);
        settle();
        return top;
    }
    bool escape() {
        key(SDLK_ESCAPE);
        settle();
        return true;
    }
    std::shared_ptr<Screen> root;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(Escape, PopsAPushedScreenByItsBackButton) {
    push();
    push();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    escape();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    escape();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The root has no back action: Escape leaves it.
    EXPECT_FALSE(yv::WindowInput::goBack());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Escape, TapsTheScreensOwnBackCloseOrCancelButton) {
    nav->setNavigationBarHidden(true, false);
    auto top = push();
    // A bar drawn by the screen: "返回" at the left beside "关闭" at the right, as the in-application
    // web page has; other titles are not back actions.
    top->button("编辑", CGRectMake(120, 27, 60, 30));
    top->button("关闭", CGRectMake(265, 27, 46, 30));
    top->button("返回", CGRectMake(2, 27, 62, 30));
    escape();
    EXPECT_EQ(top->taps, std::vector<std::string>{"返回"});
    // Without it, "关闭"; then "取消".
    top->bar->subviews().back()->removeFromSuperview();
    escape();
    EXPECT_EQ(top->taps.back(), "关闭");
    auto close = top->bar->subviews().back();
    close->removeFromSuperview();
    top->button("取消", CGRectMake(2, 27, 62, 30));
    escape();
    EXPECT_EQ(top->taps.back(), "取消");
    // A disabled or hidden one is not there for a finger either.
    std::static_pointer_cast<UIButton>(top->bar->subviews().back())->setEnabled(false);
    EXPECT_FALSE(yv::WindowInput::goBack());
    EXPECT_EQ(top->taps.size(), 3u);
}

TEST_F(Escape, APictureAtTheTopLeftCountsOnlyWhereTheScreenCanGoBack) {
    nav->setNavigationBarHidden(true, false);
    root->button("", CGRectMake(7, 30, 30, 30));
    EXPECT_FALSE(yv::WindowInput::goBack());
    EXPECT_TRUE(root->taps.empty());
    auto top = push();
    top->button("", CGRectMake(7, 30, 30, 30));
    top->button("", CGRectMake(280, 30, 30, 30));  // at the right: a share button, say
    escape();
    EXPECT_EQ(top->taps, std::vector<std::string>{"picture"});
}

TEST_F(Escape, AModalsCloseAndWhatLiesInFront) {
    auto modal = std::make_shared<Screen>();
    root->presentViewController(modal, false);
    settle();
    modal->button("关闭", CGRectMake(3, 27, 46, 30));
    // The screen below is not what Escape acts on, even with a back button of its own.
    root->button("返回", CGRectMake(2, 27, 62, 30));
    escape();
    EXPECT_EQ(modal->taps, std::vector<std::string>{"关闭"});
    EXPECT_TRUE(root->taps.empty());

    // A panel laid over a pushed screen (a share panel on its dimmed cover): its "取消" is in front
    // of the screen's back button.
    root->dismissViewControllerAnimated(false);
    settle();
    auto top = push();
    auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    cover->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    window->addSubview(cover);
    top->button("取消", CGRectMake(10, 500, 300, 44), cover.get());
    escape();
    EXPECT_EQ(top->taps, std::vector<std::string>{"取消"});
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    cover->removeFromSuperview();
    escape();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Escape, FirstPutsAwayTheMenuThenTheKeyboardThenGoesBack) {
    auto top = push();
    auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    top->view()->addSubview(f);
    ASSERT_TRUE(f->becomeFirstResponder());
    f->setText("长城");
    settle();
    ASSERT_TRUE(yv::WindowInput::secondaryClick(CGPointMake(20, 115)));
    ASSERT_TRUE(UIMenuController::sharedMenuController().isMenuVisible());
    escape();
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
    EXPECT_TRUE(f->isFirstResponder());
    escape();
    EXPECT_FALSE(f->isFirstResponder());
    EXPECT_FALSE(yv::UIKeyboard::isVisible());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    escape();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

struct EscapeAlertLog : NSObject, UIAlertViewDelegate {
    std::vector<int64_t> clicked;
    void alertViewClickedButtonAtIndex(UIAlertView*, int64_t index) override { clicked.push_back(index); }
};

TEST_F(Escape, CancelsAnAlertThatHasACancelButton) {
    push();
    auto log = std::make_shared<EscapeAlertLog>();
    auto alert = std::make_shared<UIAlertView>("提示", "确定要离开吗？", log, "取消", std::vector<std::string>{"确定"});
    alert->show();
    settle();
    escape();
    EXPECT_EQ(log->clicked, std::vector<int64_t>{alert->cancelButtonIndex()});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // the screen stays
}

// ---- number pads ----

// The number and phone pads type digits only: a letter typed, composed or pasted into such a field
// is refused whole, as the phone's keypad could not type it; other keyboards take anything.
TEST_F(WindowInput, ANumberPadsFieldTakesDigitsOnly) {
    struct Case {
        UIKeyboardType keyboard;
        bool digitsOnly;
    } cases[] = {{UIKeyboardType::NumberPad, true},
                 {UIKeyboardType::PhonePad, true},
                 {UIKeyboardType::Default, false},
                 {UIKeyboardType::NumbersAndPunctuation, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keyboard));
        auto f = field("");
        f->keyboardType = c.keyboard;
        typed("10001");
        typed("a");
        typed("9九");
        editing("ni");
        editing("");
        clipboard->contents = "88x";
        key(SDLK_v, KMOD_CTRL);
        clipboard->contents = "77";
        key(SDLK_v, KMOD_CTRL);
        EXPECT_EQ(f->text(), c.digitsOnly ? "1000177" : "10001a9九88x77");
        f->removeFromSuperview();
    }
}

// ---- Tab ----

// Logs the inputs that begin editing; refuses the one it is told to.
struct BeginLog : NSObject, UITextFieldDelegate {
    std::vector<std::string> began;
    const UITextField* refused = nullptr;
    bool textFieldShouldBeginEditing(UITextField* f) override { return f != refused; }
    void textFieldDidBeginEditing(UITextField* f) override { began.push_back(f->placeholder()); }
};

// Tab goes to the next input of the screen in front in reading order (rows from the top, each
// from the left), wrapping; Shift+Tab back. Inputs hidden, disabled, read only, out of a tap's
// reach or refused by their delegate are passed over.
TEST_F(WindowInput, TabMovesThroughTheScreensInputsInReadingOrder) {
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(screen);
    settle();
    auto log = std::make_shared<BeginLog>();
    auto add = [&](const std::string& name, CGRect frame) {
        auto f = std::make_shared<UITextField>(frame);
        f->setPlaceholder(name);
        f->setDelegate(log);
        screen->view()->addSubview(f);
        return f;
    };
    // Added out of order: the order is where they are. "右" sits a point lower than "左" in the
    // same row.
    add("下", CGRectMake(10, 300, 300, 30));
    add("右", CGRectMake(170, 101, 140, 30));
    add("左", CGRectMake(10, 100, 150, 30));
    add("中", CGRectMake(10, 200, 300, 30));
    add("藏", CGRectMake(10, 250, 300, 30))->setHidden(true);
    add("停", CGRectMake(10, 350, 300, 30))->setEnabled(false);
    log->refused = add("拒", CGRectMake(10, 400, 300, 30)).get();
    auto covered = add("盖", CGRectMake(10, 450, 300, 30));
    auto cover = std::make_shared<UIView>(CGRectMake(0, 440, 320, 60));
    screen->view()->addSubview(cover);
    auto readOnly = std::make_shared<UITextView>(CGRectMake(10, 500, 300, 40));
    readOnly->editable = false;
    readOnly->setText("只读的字");
    screen->view()->addSubview(readOnly);
    settle();

    for (int i = 0; i < 5; ++i) key(SDLK_TAB);
    EXPECT_EQ(log->began, (std::vector<std::string>{"左", "右", "中", "下", "左"}));
    key(SDLK_TAB, KMOD_LSHIFT);
    key(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(log->began.back(), "中");
    EXPECT_EQ(log->began.size(), 7u);
    // The keyboard stays up from one input to the next.
    EXPECT_TRUE(yv::UIKeyboard::isVisible());
    // From nothing edited, Shift+Tab starts at the last.
    UIResponder::currentFirstResponder()->resignFirstResponder();
    key(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_EQ(log->began.back(), "下");
    // An alert takes the keys while it shows.
    auto alert = std::make_shared<UIAlertView>("提示", "", nullptr, "好");
    alert->show();
    settle();
    key(SDLK_TAB);
    EXPECT_EQ(log->began.back(), "下");
}

// ---- Return ----

struct ReturnLog : NSObject, UIAlertViewDelegate, UITextFieldDelegate {
    std::vector<int64_t> clicked;
    int returns = 0;
    void alertViewClickedButtonAtIndex(UIAlertView*, int64_t index) override { clicked.push_back(index); }
    bool textFieldShouldReturn(UITextField*) override {
        ++returns;
        return true;
    }
};

// Return presses an alert's default button: a lone button, or of a pair the one beside the cancel
// button (which sits on the left). Stacked buttons, or a pair without a cancel button, have no
// default: Return does nothing there. The text being edited under an alert never hears the key.
TEST_F(WindowInput, ReturnPressesAnAlertsDefaultButton) {
    struct Case {
        const char* cancel;
        std::vector<std::string> others;
        int64_t pressed;  // -1: none
    } cases[] = {
        {"取消", {"确定"}, 1},
        {"", {"我知道了"}, 0},
        {"知道了", {}, 0},
        {"不了,谢谢", {"去评价", "下次提醒我"}, -1},
        {"", {"了解规则", "为我申诉"}, -1},
    };
    auto log = std::make_shared<ReturnLog>();
    auto f = field("长城");
    f->setDelegate(log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        log->clicked.clear();
        auto alert = std::make_shared<UIAlertView>("提示", "", log, c.cancel, c.others);
        alert->show();
        settle();
        key(SDLK_RETURN);
        settle();
        if (c.pressed >= 0) {
            EXPECT_EQ(log->clicked, std::vector<int64_t>{c.pressed});
            EXPECT_FALSE(alert->isVisible());
        } else {
            EXPECT_TRUE(log->clicked.empty());
            EXPECT_TRUE(alert->isVisible());
            alert->dismissWithClickedButtonIndex(0, false);
            settle();
        }
    }
    EXPECT_EQ(log->returns, 0);
    key(SDLK_RETURN);
    EXPECT_EQ(log->returns, 1) << "with no alert up the field takes Return";
}

// A screen's own command for Return (a form's submit) runs before the edited field hears the key;
// without one, the field's return goes to its delegate as the keyboard's return key does.
struct FormScreen : UIViewController {
    int submits = 0;
    std::vector<UIKeyCommand> keyCommands() override {
        return {{UIKeyInputReturn, 0, [this] { ++submits; }}, {UIKeyInputEscape, UIKeyModifierShift, [] {}}};
    }
};

TEST_F(WindowInput, ReturnRunsTheScreensOwnCommandFirst) {
    auto form = std::make_shared<FormScreen>();
    window->setRootViewController(form);
    settle();
    auto log = std::make_shared<ReturnLog>();
    auto f = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    f->setDelegate(log);
    form->view()->addSubview(f);
    ASSERT_TRUE(f->becomeFirstResponder());
    key(SDLK_RETURN);
    EXPECT_EQ(form->submits, 1);
    EXPECT_EQ(log->returns, 0);
    // With nothing edited, the screen in front still takes it; a modifier makes another key.
    f->resignFirstResponder();
    key(SDLK_KP_ENTER);
    EXPECT_EQ(form->submits, 2);
    key(SDLK_RETURN, KMOD_LCTRL);
    EXPECT_EQ(form->submits, 2);
    // A screen without one: the field's return.
    auto plain = std::make_shared<UIViewController>();
    window->setRootViewController(plain);
    settle();
    plain->view()->addSubview(f);
    ASSERT_TRUE(f->becomeFirstResponder());
    key(SDLK_RETURN);
    EXPECT_EQ(log->returns, 1);
}

// ---- Escape: ways back that are not a back button ----

// A picture whose name says it closes or goes back ("idiomCloseButton.png", the games' (x) at
// the top right), anywhere on a screen that can go back; a word inside another ("Feedback",
// "closet") does not count, nor a picture on a screen that cannot go back.
TEST_F(Escape, APictureNamedForClosingOrGoingBackAnywhere) {
    const std::string previous = yv::Resources::folder();
    const std::string folder = testenv::sandbox() + "/pictures";
    std::filesystem::create_directories(folder);
    yv::Resources::setFolder(folder);
    UIImage::clearNamedCache();
    nav->setNavigationBarHidden(true, false);
    struct Case {
        const char* picture;
        bool tapped;
    } cases[] = {{"idiomCloseButton.png", true}, {"riddleGame_result_closeBtn.png", true},
                 {"topWorldBackBG.png", true},   {"acrostic_close.png", true},
                 {"myInfoFeedback.png", false},  {"closetDoor.png", false},
                 {"shareIcon.png", false}};
    const auto png = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFF808080), 2)->pngData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        std::ofstream(folder + "/" + c.picture, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        auto onRoot = root->button("", CGRectMake(270, 400, 44, 44), root->view().get());
        onRoot->setImage(UIImage::imageNamed(c.picture), UIControlStateNormal);
        EXPECT_FALSE(yv::WindowInput::goBack()) << "the root cannot go back";
        onRoot->removeFromSuperview();
        auto top = push();
        auto b = top->button("", CGRectMake(270, 20, 50, 50), top->view().get());
        b->setImage(UIImage::imageNamed(c.picture), UIControlStateNormal);
        escape();
        EXPECT_EQ(top->taps, c.tapped ? std::vector<std::string>{"picture"} : std::vector<std::string>{});
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
    yv::Resources::setFolder(previous);
    UIImage::clearNamedCache();
}

// The search screen's way back ("取消") shows only while its search is empty ("搜索" with text):
// Escape clears the search, as its clear button would, and then takes the way back.
struct SearchScreen : Screen, UISearchBarDelegate {
    std::shared_ptr<UISearchBar> search;
    std::shared_ptr<UIButton> right;
    void viewDidLoad() override {
        Screen::viewDidLoad();
        search = std::make_shared<UISearchBar>(CGRectMake(0, 20, 260, 44));
        search->setDelegate(self<SearchScreen>());
        bar->addSubview(search);
        right = button("取消", CGRectMake(265, 27, 50, 30));
    }
    void searchBarTextDidChange(UISearchBar*, const std::string& text) override {
        right->setTitle(text.empty() ? "取消" : "搜索", UIControlStateNormal);
    }
};

TEST_F(Escape, ASearchWithTextIsClearedOnTheWayBack) {
    nav->setNavigationBarHidden(true, false);
    auto screen = std::make_shared<SearchScreen>();
    nav->pushViewController(screen, false);
    settle();
    ASSERT_TRUE(screen->search->becomeFirstResponder());
    typed("长城");
    EXPECT_EQ(screen->right->currentTitle(), "搜索");
    escape();
    EXPECT_FALSE(yv::UIKeyboard::isVisible()) << "the keyboard goes first";
    EXPECT_EQ(yv::WindowInput::goBackTarget(), "clearing the search \"长城\"");
    escape();
    EXPECT_EQ(screen->search->text(), "");
    EXPECT_EQ(screen->taps, std::vector<std::string>{"取消"});
}

// A web page whose own link goes back (the account library's login page, whose bar is hidden):
// its "返回" is clicked as a finger would.
TEST_F(Escape, APagesBackLinkIsFollowed) {
    nav->setNavigationBarHidden(true, false);
    auto top = push();
    auto page = std::make_shared<UIWebView>(top->view()->bounds());
    auto log = std::make_shared<webtest::RecordingDelegate>("http://127.0.0.1:9/");
    log->decide = [](const NSURLRequest& r) { return r.URL == "http://127.0.0.1:9/"; };
    page->setDelegate(log);
    top->view()->addSubview(page);
    page->loadHTMLStringBaseURL(R"(<p><a href="/help">登录帮助</a> · <a href="kzpassportscheme://back">返回</a></p>)",
                                "http://127.0.0.1:9/");
    settle();
    EXPECT_EQ(yv::WindowInput::goBackTarget(), "the page's link \"返回\"");
    escape();
    ASSERT_FALSE(log->asked.empty());
    EXPECT_EQ(log->asked.back().URL, "kzpassportscheme://back");
}

// A guide laid over the whole screen that goes on a tap (shown on a first visit) goes on Escape;
// a cover with a control where the tap would land is left alone.
struct Guide : UIView {
    using UIView::UIView;
    void tapped() { removeFromSuperview(); }
};

TEST_F(Escape, AGuideLaidOverTheScreenIsTappedAway) {
    auto guide = std::make_shared<Guide>(UIScreen::mainScreen()->bounds());
    guide->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(guide, &Guide::tapped));
    root->view()->addSubview(guide);
    settle();
    escape();
    EXPECT_FALSE(guide->superviewPointer());

    auto cover = std::make_shared<Guide>(UIScreen::mainScreen()->bounds());
    cover->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(cover, &Guide::tapped));
    root->view()->addSubview(cover);
    root->button("开始", CGRectMake(60, 264, 200, 40), cover.get());
    settle();
    EXPECT_FALSE(yv::WindowInput::goBack());
    EXPECT_TRUE(cover->superviewPointer());
    EXPECT_TRUE(root->taps.empty());
}
}  // namespace
