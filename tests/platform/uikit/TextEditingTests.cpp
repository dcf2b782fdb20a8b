// Editing text as on the phone, through the window's event path (synthetic SDL events, the way
// a real mouse and keyboard come in): the edit keys, the mouse placing the caret and selecting,
// the edit menu and the pasteboard, the delegate's ranges, composition over a selection and a
// password field, at window zooms 1 and 2.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"

namespace {
using testenv::FakeClipboard;

// Writes down every change the field asks for, and may hold the text to a length.
struct ChangeLog : NSObject, UITextFieldDelegate, UITextViewDelegate {
    std::vector<std::string> changes;  // "location,length:replacement"
    size_t limit = 1000;               // UTF-16 units the text may reach
    int returns = 0;
    bool allow(const std::string& text, NSRange r, const std::string& s) {
        changes.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + ":" + s);
        return yv::Text::utf16Length(text) - r.length + yv::Text::utf16Length(s) <= limit;
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* f, NSRange r,
                                                                 const std::string& s) override {
        return allow(f->text(), r, s);
    }
    bool textViewShouldChangeTextInRangeReplacementText(UITextView* v, NSRange r, const std::string& s) override {
        return allow(v->text(), r, s);
    }
    bool textFieldShouldReturn(UITextField*) override {
        ++returns;
        return true;
    }
};

class TextEditing : public testing::Test {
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
    std::shared_ptr<UITextField> field(const std::string& text, CGRect frame = CGRectMake(10, 100, 300, 30)) {
        auto f = std::make_shared<UITextField>(frame);
        f->setText(text);
        window->addSubview(f);
        return f;
    }
    std::shared_ptr<UITextField> edited(const std::string& text) {
        auto f = field(text);
        EXPECT_TRUE(f->becomeFirstResponder());
        return f;
    }
    // Where the caret before `index` is on screen: its middle.
    static CGPoint caretPoint(UITextInput& input, uint64_t index, double dx = 0) {
        UIView& v = input.textInputView();
        const CGRect r = v.convertRectToView(input.caretRectForIndex(index), nullptr);
        return {r.origin.x + dx, CGRectGetMidY(r)};
    }
    std::vector<std::string> menu() const { return UIMenuController::sharedMenuController().itemTitles(); }
    void tapMenu(const std::string& title) {
        const CGRect f = UIMenuController::sharedMenuController().frameOfItem(title);
        ASSERT_FALSE(CGRectIsEmpty(f)) << title;
        sdl.click({CGRectGetMidX(f), CGRectGetMidY(f)});
        testenv::settle(0.1);
    }

    testenv::SDLInput sdl;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<UIWindow> window;
};

// ---- keys ----

struct KeyPress {
    SDL_Keycode key;
    Uint16 mod = KMOD_NONE;
};
struct KeyCase {
    const char* what;
    NSRange start;
    std::vector<KeyPress> keys;
    NSRange expected;
};

TEST_F(TextEditing, KeysMoveTheCaretAndSelect) {
    // 我 想 吃 苹果 。 hello ␠ world: 17 units.
    const std::string text = "我想吃苹果。hello world";
    const Uint16 ctrl = KMOD_LCTRL, shift = KMOD_LSHIFT;
    const KeyCase cases[] = {
        {"left", {17, 0}, {{SDLK_LEFT}}, {16, 0}},
        {"right at the end stays", {17, 0}, {{SDLK_RIGHT}}, {17, 0}},
        {"ctrl+left to the word's start", {17, 0}, {{SDLK_LEFT, ctrl}}, {12, 0}},
        {"ctrl+left again", {12, 0}, {{SDLK_LEFT, ctrl}}, {6, 0}},
        {"ctrl+left over the full stop into Chinese words", {6, 0}, {{SDLK_LEFT, ctrl}}, {3, 0}},
        {"ctrl+right by a Chinese word", {3, 0}, {{SDLK_RIGHT, ctrl}}, {5, 0}},
        {"and over the full stop to the end of the next", {5, 0}, {{SDLK_RIGHT, ctrl}}, {11, 0}},
        {"home and end", {7, 0}, {{SDLK_HOME}}, {0, 0}},
        {"end", {7, 0}, {{SDLK_END}}, {17, 0}},
        {"up and down go to the ends of a field", {7, 0}, {{SDLK_UP}}, {0, 0}},
        {"down", {7, 0}, {{SDLK_DOWN}}, {17, 0}},
        {"shift+left three times", {17, 0}, {{SDLK_LEFT, shift}, {SDLK_LEFT, shift}, {SDLK_LEFT, shift}}, {14, 3}},
        {"and back by one", {17, 0}, {{SDLK_LEFT, shift}, {SDLK_LEFT, shift}, {SDLK_RIGHT, shift}}, {16, 1}},
        {"shift+right past the fixed end",
         {5, 0},
         {{SDLK_LEFT, shift}, {SDLK_RIGHT, shift}, {SDLK_RIGHT, shift}},
         {5, 1}},
        {"an arrow collapses a selection to its side", {3, 2}, {{SDLK_LEFT}}, {3, 0}},
        {"right", {3, 2}, {{SDLK_RIGHT}}, {5, 0}},
        {"shift+home", {5, 0}, {{SDLK_HOME, shift}}, {0, 5}},
        {"shift+end", {5, 0}, {{SDLK_END, shift}}, {5, 12}},
        {"ctrl+shift+left", {17, 0}, {{SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT}}, {12, 5}},
        {"ctrl+a", {4, 0}, {{SDLK_a, ctrl}}, {0, 17}},
    };
    auto f = edited(text);
    for (const auto& c : cases) {
        f->setSelectedRange(c.start);
        for (const auto& k : c.keys) sdl.key(k.key, k.mod);
        EXPECT_EQ(f->selectedRange(), c.expected) << c.what;
        EXPECT_EQ(f->text(), text) << c.what;
    }
}

TEST_F(TextEditing, UpDownHomeAndEndFollowTheLinesOfATextView) {
    auto view = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 200));
    view->setFont(UIFont::systemFontOfSize(17));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setText("第一行文字\n第二行\n第三行文字很长");
    view->setSelectedRange({4, 0});  // before 字 on the first line
    sdl.key(SDLK_DOWN);
    EXPECT_EQ(view->selectedRange(), (NSRange{9, 0})) << "the second line is shorter: its end";
    sdl.key(SDLK_DOWN);
    EXPECT_EQ(view->selectedRange(), (NSRange{14, 0})) << "the column kept from the first line";
    sdl.key(SDLK_DOWN);
    EXPECT_EQ(view->selectedRange(), (NSRange{17, 0})) << "down on the last line: the end";
    sdl.key(SDLK_UP, KMOD_LSHIFT);
    EXPECT_EQ(view->selectedRange(), (NSRange{9, 8}));
    view->setSelectedRange({12, 0});
    sdl.key(SDLK_HOME);
    EXPECT_EQ(view->selectedRange(), (NSRange{10, 0})) << "the line's start";
    sdl.key(SDLK_END);
    EXPECT_EQ(view->selectedRange(), (NSRange{17, 0}));
    sdl.key(SDLK_HOME, KMOD_LCTRL);
    EXPECT_EQ(view->selectedRange(), (NSRange{0, 0})) << "ctrl+home: the text's start";
    sdl.key(SDLK_UP);
    EXPECT_EQ(view->selectedRange(), (NSRange{0, 0}));
}

TEST_F(TextEditing, EveryChangeAsksTheDelegateWithItsRange) {
    auto f = edited("长城很长");
    auto log = std::make_shared<ChangeLog>();
    f->setDelegate(log);
    sdl.typed("好");
    sdl.key(SDLK_BACKSPACE);
    f->setSelectedRange({1, 0});
    sdl.key(SDLK_DELETE);
    EXPECT_EQ(f->text(), "长很长");
    f->setSelectedRange({1, 2});
    sdl.key(SDLK_DELETE);
    clipboard->contents = "城墙";
    sdl.key(SDLK_v, KMOD_LCTRL);
    f->setSelectedRange({0, 1});
    sdl.key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(f->text(), "城墙");
    EXPECT_EQ(clipboard->contents, "长");
    // Composition replaces the selection, then itself: each update and the commit asked about as
    // a change from the text without the composition.
    f->setSelectedRange({0, 2});
    sdl.editing("chang");
    sdl.editing("chan");
    sdl.typed("蝉");
    sdl.editing("");
    EXPECT_EQ(f->text(), "蝉");
    EXPECT_EQ(log->changes, (std::vector<std::string>{"4,0:好", "4,1:", "1,1:", "1,2:", "1,0:城墙", "0,1:", "0,2:chang",
                                                      "0,0:chan", "0,0:蝉"}));

    // A field held to four characters refuses a paste or composition that would pass it.
    log->limit = 4;
    f->setText("一二三");
    clipboard->contents = "四五";
    sdl.key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(f->text(), "一二三");
    sdl.typed("四");
    sdl.typed("五");
    EXPECT_EQ(f->text(), "一二三四");
    // Selected text makes room: typing over it is a replacement.
    sdl.key(SDLK_a, KMOD_LCTRL);
    sdl.typed("好");
    EXPECT_EQ(f->text(), "好");
}

TEST_F(TextEditing, APasswordFieldGivesNothingAway) {
    auto f = edited("secret");
    f->secureTextEntry = true;
    clipboard->contents = "before";
    sdl.key(SDLK_a, KMOD_LCTRL);
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 6}));
    sdl.key(SDLK_c, KMOD_LCTRL);
    sdl.key(SDLK_x, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "before");
    EXPECT_EQ(f->text(), "secret");
    EXPECT_TRUE(yv::WindowInput::secondaryClick(caretPoint(*f, 2)));
    EXPECT_EQ(menu(), std::vector<std::string>{"粘贴"}) << "a selection in a password field: only pasting";
    // Words are not told apart in bullets: a double click and Ctrl+arrows take the whole text.
    f->setSelectedRange({3, 0});
    sdl.key(SDLK_LEFT, KMOD_LCTRL);
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 0}));
    sdl.key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(f->text(), "beforesecret");
    EXPECT_NE(f->recursiveDescription().find("••••"), std::string::npos);
    EXPECT_EQ(f->recursiveDescription().find("secret"), std::string::npos);
}

// ---- the mouse, at zoom 1 and 2 ----

class TextEditingMouse : public TextEditing, public testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        TextEditing::SetUp();
        sdl = testenv::SDLInput(GetParam());
    }
};

TEST_P(TextEditingMouse, ClickPlacesTheCaretDragAndDoubleClickSelect) {
    auto f = field("我想吃苹果。hello world");
    // A click on a field not being edited begins editing with the caret where it was.
    sdl.click(caretPoint(*f, 3, 2));
    ASSERT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 0}));
    testenv::settle(1);
    sdl.click(caretPoint(*f, 1, -2));
    EXPECT_EQ(f->selectedRange(), (NSRange{1, 0}));
    testenv::settle(1);
    // A drag from one place to another selects between them, either way.
    sdl.press(caretPoint(*f, 1));
    sdl.moveTo(caretPoint(*f, 2));
    sdl.moveTo(caretPoint(*f, 4));
    EXPECT_EQ(f->selectedRange(), (NSRange{1, 3}));
    sdl.moveTo(caretPoint(*f, 0));
    sdl.release(caretPoint(*f, 0));
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 1}));
    testenv::settle(1);
    sdl.press(caretPoint(*f, 4));
    sdl.moveTo(caretPoint(*f, 2));
    sdl.moveTo(caretPoint(*f, 1));
    sdl.release(caretPoint(*f, 1));
    EXPECT_EQ(f->selectedRange(), (NSRange{1, 3}));
    // Shift+arrows go on from the drag's fixed end.
    sdl.key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 4}));
    sdl.key(SDLK_RIGHT, KMOD_LSHIFT);
    sdl.key(SDLK_RIGHT, KMOD_LSHIFT);
    EXPECT_EQ(f->selectedRange(), (NSRange{2, 2}));
    testenv::settle(1);
    // A double click selects the word under it: 苹果, then "hello".
    sdl.click(caretPoint(*f, 3, 3));
    sdl.click(caretPoint(*f, 3, 3));
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 2}));
    testenv::settle(1);
    sdl.click(caretPoint(*f, 8, 2));
    sdl.click(caretPoint(*f, 8, 2));
    EXPECT_EQ(f->selectedRange(), (NSRange{6, 5}));
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
}

struct SelectsAllOnBegin : NSObject, UITextFieldDelegate {
    void textFieldDidBeginEditing(UITextField* f) override {
        f->setSelectedRange({0, yv::Text::utf16Length(f->text())});
    }
};

TEST_P(TextEditingMouse, ADelegateMaySelectOtherwiseWhenATapBeginsEditing) {
    auto f = field("上一个问题");
    auto d = std::make_shared<SelectsAllOnBegin>();
    f->setDelegate(d);
    sdl.click(caretPoint(*f, 2));
    ASSERT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 5})) << "the tap's caret comes before the delegate hears of it";
    sdl.typed("新");
    EXPECT_EQ(f->text(), "新");
}

TEST_P(TextEditingMouse, ALongPressOrARightClickShowsTheEditMenu) {
    auto f = field("我想吃苹果");
    // Held still on a field not being edited: it begins editing, with the menu for a caret.
    sdl.press(caretPoint(*f, 3, 2));
    testenv::settle(0.6);
    ASSERT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 0}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"选择", "全选"}));
    sdl.release(caretPoint(*f, 3, 2));
    EXPECT_EQ(menu(), (std::vector<std::string>{"选择", "全选"})) << "lifting the finger keeps it";
    // "选择" selects the word there and asks again, now with what acts on a selection.
    clipboard->contents = "万里";
    tapMenu("选择");
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 2}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"剪切", "拷贝", "粘贴"}));
    tapMenu("拷贝");
    EXPECT_EQ(clipboard->contents, "苹果");
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
    // A right click on the selection keeps it.
    sdl.click(caretPoint(*f, 4), SDL_BUTTON_RIGHT);
    EXPECT_EQ(f->selectedRange(), (NSRange{3, 2}));
    tapMenu("剪切");
    EXPECT_EQ(f->text(), "我想吃");
    // A right click elsewhere moves the caret there first.
    sdl.click(caretPoint(*f, 1), SDL_BUTTON_RIGHT);
    EXPECT_EQ(f->selectedRange(), (NSRange{1, 0}));
    tapMenu("粘贴");
    EXPECT_EQ(f->text(), "我苹果想吃");
    sdl.click(caretPoint(*f, 0), SDL_BUTTON_RIGHT);
    tapMenu("全选");
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 5}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"剪切", "拷贝", "粘贴"}));
    // A touch elsewhere puts the menu away; so does typing.
    sdl.click({160, 400});
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
    sdl.click(caretPoint(*f, 0), SDL_BUTTON_RIGHT);
    ASSERT_TRUE(UIMenuController::sharedMenuController().isMenuVisible());
    sdl.typed("x");
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
}

TEST_P(TextEditingMouse, ADragInAnEditedTextViewSelectsAndDoesNotScroll) {
    auto scroller = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 568));
    scroller->setContentSize(CGSizeMake(320, 2000));
    window->addSubview(scroller);
    auto view = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 100));
    view->setFont(UIFont::systemFontOfSize(17));
    view->setText("第一行文字\n第二行");
    scroller->addSubview(view);
    // Not being edited, a drag scrolls as before; a tap then edits with the caret there.
    sdl.press({100, 300});
    sdl.moveTo({100, 250});
    sdl.moveTo({100, 200});
    sdl.release({100, 200});
    EXPECT_GT(scroller->contentOffset().y, 0);
    scroller->setContentOffset({0, 0}, false);
    testenv::settle(2);
    sdl.click(caretPoint(*view, 2, 2));
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange(), (NSRange{2, 0}));
    testenv::settle(1);
    sdl.press(caretPoint(*view, 1));
    sdl.moveTo(caretPoint(*view, 4));
    sdl.moveTo(caretPoint(*view, 8));
    sdl.release(caretPoint(*view, 8));
    EXPECT_EQ(view->selectedRange(), (NSRange{1, 7}));
    EXPECT_EQ(scroller->contentOffset(), CGPointMake(0, 0));
    EXPECT_NE(view->recursiveDescription().find("selected=1,7"), std::string::npos);
}

struct PanLog : NSObject {
    int began = 0;
    void panned(UIGestureRecognizer* g) {
        if (g->state() == UIGestureRecognizerState::Began) ++began;
    }
};

TEST_P(TextEditingMouse, TheApplicationsOwnDragRecognisersStillSeeAnEditedInputsTouches) {
    // A box around a text view that closes the keyboard when dragged, as the question composer's.
    auto box = std::make_shared<UIView>(CGRectMake(0, 80, 320, 200));
    window->addSubview(box);
    auto view = std::make_shared<UITextView>(CGRectMake(10, 20, 300, 100));
    view->setText("第一行文字");
    box->addSubview(view);
    auto log = std::make_shared<PanLog>();
    box->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>(log, &PanLog::panned));
    ASSERT_TRUE(view->becomeFirstResponder());
    sdl.press({100, 110});
    sdl.moveTo({100, 140});
    sdl.moveTo({100, 180});
    sdl.release({100, 180});
    EXPECT_EQ(log->began, 1);
}

// A table whose rows hold text that can only be read (answers), and logs the rows chosen.
struct ReadOnlyRow : NSObject, UITableViewDataSource, UITableViewDelegate {
    std::shared_ptr<UITextView> text;  // the first row's
    int chosen = 0;
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return 5; }
    double tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) override { return 200; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const NSIndexPath& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
        auto answer = std::make_shared<UITextView>(CGRectMake(10, 10, 300, 100));
        answer->editable = false;
        answer->scrollEnabled = false;
        answer->setFont(UIFont::systemFontOfSize(17));
        answer->setText("长城有两万多公里长。");
        cell->contentView()->addSubview(answer);
        if (path.row == 0) text = answer;
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) override {
        ++chosen;
        table->deselectRowAtIndexPath(path, false);
    }
};

// Text that can only be read is selected and copied as on the phone: a long press selects the
// word there and offers "拷贝", without a keyboard or a caret; a drag on it then selects anew and
// Ctrl+C copies; a tap puts the selection away. While nothing is selected a tap on it is the
// row's tap, and a drag scrolls the table.
TEST_P(TextEditingMouse, ReadOnlyTextIsSelectedAndCopiedAndItsRowStillOpens) {
    auto rows = std::make_shared<ReadOnlyRow>();
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 568));
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    ASSERT_TRUE(rows->text);
    auto& text = *rows->text;
    sdl.click(caretPoint(text, 1, 2));
    testenv::settle(1);
    EXPECT_EQ(rows->chosen, 1) << "a tap on the text opens the row";
    EXPECT_FALSE(text.isFirstResponder());

    sdl.press(caretPoint(text, 1, 2));
    testenv::settle(0.6);
    sdl.release(caretPoint(text, 1, 2));
    ASSERT_TRUE(text.isFirstResponder());
    EXPECT_EQ(text.selectedRange(), (NSRange{0, 2})) << "长城";
    EXPECT_EQ(menu(), std::vector<std::string>{"拷贝"});
    EXPECT_FALSE(yv::UIKeyboard::isVisible());
    EXPECT_EQ(rows->chosen, 1);
    tapMenu("拷贝");
    EXPECT_EQ(clipboard->contents, "长城");
    // A drag on the selected text selects anew, and the table stays.
    testenv::settle(1);
    sdl.press(caretPoint(text, 2));
    sdl.moveTo(caretPoint(text, 4));
    sdl.moveTo(caretPoint(text, 6));
    sdl.release(caretPoint(text, 6));
    EXPECT_EQ(text.selectedRange(), (NSRange{2, 4}));
    EXPECT_EQ(table->contentOffset(), CGPointMake(0, 0));
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "有两万多");
    // Keys that type change nothing.
    sdl.typed("x");
    sdl.key(SDLK_BACKSPACE);
    EXPECT_EQ(text.text(), "长城有两万多公里长。");
    sdl.key(SDLK_a, KMOD_LCTRL);
    EXPECT_EQ(text.selectedRange(), (NSRange{0, 10}));
    // A tap puts the selection away without opening the row; the next one opens it.
    testenv::settle(1);
    sdl.click(caretPoint(text, 3));
    EXPECT_FALSE(text.isFirstResponder());
    EXPECT_EQ(rows->chosen, 1);
    testenv::settle(1);
    sdl.click(caretPoint(text, 3));
    testenv::settle(1);
    EXPECT_EQ(rows->chosen, 2);
    // Not selected, a drag on it scrolls the table.
    sdl.press({160, 100});
    sdl.moveTo({160, 60});
    sdl.moveTo({160, 10});
    sdl.release({160, 10});
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_FALSE(text.isFirstResponder());
    // Text that is not selectable takes no press at all.
    table->setContentOffset({0, 0}, false);
    testenv::settle(1);
    text.selectable = false;
    sdl.press(caretPoint(text, 1, 2));
    testenv::settle(0.6);
    sdl.release(caretPoint(text, 1, 2));
    EXPECT_FALSE(text.isFirstResponder());
    EXPECT_FALSE(UIMenuController::sharedMenuController().isMenuVisible());
}

INSTANTIATE_TEST_SUITE_P(Zoom, TextEditingMouse, testing::Values(1.0, 2.0));

TEST_F(TextEditing, TheMenuOffersWhatApplies) {
    struct MenuCase {
        const char* what;
        const char* text;
        NSRange selection;
        bool secure;
        std::optional<std::string> clipboard;
        std::vector<std::string> items;
    };
    const MenuCase cases[] = {
        {"empty, nothing to paste", "", {0, 0}, false, std::nullopt, {}},
        {"empty, text to paste", "", {0, 0}, false, "x", {"粘贴"}},
        {"a caret in text", "长城", {1, 0}, false, std::nullopt, {"选择", "全选"}},
        {"a selection", "长城", {0, 1}, false, "x", {"剪切", "拷贝", "粘贴"}},
        {"an empty pasteboard text pastes nothing", "长城", {0, 1}, false, "", {"剪切", "拷贝"}},
        {"a password's caret", "abc", {1, 0}, true, std::nullopt, {"选择", "全选"}},
        {"a password's selection", "abc", {0, 3}, true, std::nullopt, {}},
    };
    auto f = edited("");
    for (const auto& c : cases) {
        f->secureTextEntry = c.secure;
        f->setText(c.text);
        f->setSelectedRange(c.selection);
        clipboard->contents = c.clipboard;
        EXPECT_EQ(yv::TextEditing::menuItemTitles(*f), c.items) << c.what;
        EXPECT_EQ(yv::TextEditing::showMenu(*f), !c.items.empty()) << c.what;
        EXPECT_EQ(menu(), c.items) << c.what;
        UIMenuController::sharedMenuController().hideMenu();
    }
    // A password's "选择" takes it all: there are no words to see.
    f->secureTextEntry = true;
    f->setText("abc def");
    f->setSelectedRange({1, 0});
    yv::TextEditing::showMenu(*f);
    tapMenu("选择");
    EXPECT_EQ(f->selectedRange(), (NSRange{0, 7}));
}

TEST_F(TextEditing, ALongLineScrollsToKeepTheCaretInView) {
    auto f = field("", CGRectMake(10, 100, 100, 30));
    ASSERT_TRUE(f->becomeFirstResponder());
    sdl.typed("这是一行比输入框");
    sdl.typed("宽得多的文字");
    const CGRect box = f->editingRectForBounds(f->bounds());
    const uint64_t n = yv::Text::utf16Length(f->text());
    EXPECT_LE(CGRectGetMaxX(f->caretRectForIndex(n)), CGRectGetMaxX(box) + 0.01) << "the end in view while typing";
    sdl.key(SDLK_HOME);
    EXPECT_NEAR(f->caretRectForIndex(0).origin.x, box.origin.x, 0.01) << "the start in view";
    // A click at the right edge finds a character in view, not the text's end.
    sdl.click({10 + box.size.width - 2, 115});
    EXPECT_LT(f->selectedRange().location, n);
    EXPECT_GT(f->selectedRange().location, 3u);
    sdl.key(SDLK_END);
    EXPECT_LE(CGRectGetMaxX(f->caretRectForIndex(n)), CGRectGetMaxX(box) + 0.01);
}

TEST_F(TextEditing, TheSelectionIsDrawnAsATintedBand) {
    auto f = edited("长城很长");
    f->setBackgroundColor(UIColor::whiteColor());
    f->setSelectedRange({1, 2});
    const CGRect band = f->selectionRectsForRange({1, 2}).front();
    auto canvas = yv::UIRender::renderView(*f, 2);
    // Between two characters' strokes, inside the band and outside it.
    const auto tinted =
        testenv::pixelAt(*canvas, static_cast<int>(2 * (band.origin.x + 1)), static_cast<int>(2 * (band.origin.y + 1)));
    const auto plain = testenv::pixelAt(*canvas, static_cast<int>(2 * (CGRectGetMaxX(band) + 40)),
                                        static_cast<int>(2 * (band.origin.y + 1)));
    EXPECT_EQ(plain, 0xFFFFFFFFu);
    EXPECT_NE(tinted, 0xFFFFFFFFu);
    EXPECT_GT(tinted & 0xFF, (tinted >> 16) & 0xFF) << "bluer than red: the tint";
}
}  // namespace
