/*
 * Drives text fields, a text view and a search bar with simulated taps and keys, and checks which
 * delegate calls, control events and notifications come out and in what order. The fixture puts a
 * field with a recording delegate into the key window; the tests make an input first responder,
 * type through yv::UIKeyboard and compare the recorded logs with expected sequences. The keyboard
 * is shared state and serves the current first responder, so an input has to take that role before
 * keys are sent. Keyboard animations end only when a test moves the main run loop's clock forward.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

namespace {
// Records notifications by name with their user info.
struct NoteLog : NSObject {
    std::vector<std::string> names;
    std::vector<nlohmann::json> infos;
    // The log must already be owned by a shared_ptr, because shared_from_this supplies the
    // observer. Each closure copies the name, since `n` refers into the caller's vector, which may
    // be gone by the time a notification is posted.
    void watch(const std::vector<std::string>& which) {
        auto me = std::static_pointer_cast<NoteLog>(shared_from_this());
        for (auto& n : which)
            NSNotificationCenter::defaultCenter().addObserver(me, n, [this, n](const NSNotification& note) {
                // Both vectors grow together, so names[i] and infos[i] describe the same post.
                // Clear them together too, or the indexes drift apart.
                names.push_back(n);
                infos.push_back(note.userInfo);
            });
    }
};

// This is only the order of registration. The order of posting is what the tests compare.
const std::vector<std::string> kKeyboardNotes = {
    UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,         UIKeyboardWillHideNotification,
    UIKeyboardDidHideNotification,  UIKeyboardWillChangeFrameNotification, UIKeyboardDidChangeFrameNotification};

struct FieldDelegate : NSObject, UITextFieldDelegate {
    std::vector<std::string> calls;
    std::vector<NSRange> ranges;
    // These three switches are the answers the delegate gives. They start permissive, and a test
    // flips one just before the step it should affect.
    bool allowDigits = true;
    bool allowEnd = true;
    bool shouldBeginEditing = true;
    // Runs inside the did-begin callback, so a test can look at the state at exactly that moment.
    std::function<void()> onDidBegin;
    bool textFieldShouldBeginEditing(UITextField*) override {
        calls.push_back("shouldBegin");
        return shouldBeginEditing;
    }
    void textFieldDidBeginEditing(UITextField*) override {
        calls.push_back("didBegin");
        if (onDidBegin) onDidBegin();
    }
    bool textFieldShouldEndEditing(UITextField*) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(UITextField*) override { calls.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField*, NSRange range,
                                                                 const std::string& s) override {
        // The range is recorded before the answer is worked out, so refused edits show up in the
        // log as well.
        ranges.push_back(range);
        // Only the first byte is judged. An empty string is a deletion and passes before s[0] is
        // read. The cast matters because the bytes of a character such as 问 can be negative as
        // char, which std::isdigit does not accept.
        return allowDigits || s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]));
    }
    bool textFieldShouldReturn(UITextField*) override {
        calls.push_back("shouldReturn");
        return true;
    }
};

class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow();
        field = std::make_shared<UITextField>(CGRectMake(20, 100, 280, 30));
        field->borderStyle = UITextBorderStyle::RoundedRect;
        field->setPlaceholder("请输入");
        delegate = std::make_shared<FieldDelegate>();
        field->setDelegate(delegate);
        window->addSubview(field);
        // The log observes nothing until a test calls watch, so the setup above leaves no entries
        // in it.
        notes = std::make_shared<NoteLog>();
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITextField> field;
    std::shared_ptr<FieldDelegate> delegate;
    std::shared_ptr<NoteLog> notes;
};
}  // namespace

TEST_F(TextInputTest, KeyboardNotificationsCarryTheEndFrameWhenAFieldBecomesFirstResponder) {
    notes->watch(kKeyboardNotes);
    // This check runs during the tap below, between the delegate's did-begin and the first
    // keyboard notification.
    delegate->onDidBegin = [&] { EXPECT_TRUE(notes->names.empty()) << "the field begins before the keyboard moves"; };
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin"}));
    ASSERT_EQ(notes->names,
              (std::vector<std::string>{UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification}));
    // Index 1 is the will-show post. The reference points into a vector that grows with later
    // posts, so it must not be used once the run loop moves on.
    const auto& info = notes->infos[1];
    // The keyboard is 216 high and slides up from y 568, just below its final area: 568 - 216 =
    // 352.
    EXPECT_EQ(yv::UIKeyboard::frameFromUserInfo(info, UIKeyboardFrameEndUserInfoKey), CGRectMake(0, 352, 320, 216));
    EXPECT_EQ(yv::UIKeyboard::frameFromUserInfo(info, UIKeyboardFrameBeginUserInfoKey), CGRectMake(0, 568, 320, 216));
    EXPECT_EQ(info[UIKeyboardAnimationDurationUserInfoKey].get<double>(), 0.25);
    EXPECT_EQ(info[UIKeyboardAnimationCurveUserInfoKey].get<int>(), 7);
    EXPECT_TRUE(yv::UIKeyboard::isVisible());
    // Moving the clock by the announced duration of 0.25 ends the animation. That adds the two
    // missing posts, did-show being the last of the four.
    yv::RunLoop::main().fastForwardBy(0.25);
    EXPECT_EQ(notes->names.size(), 4u);
    EXPECT_EQ(notes->names[3], UIKeyboardDidShowNotification);
    EXPECT_EQ(yv::UIKeyboard::window()->frame(), CGRectMake(0, 352, 320, 216));

    // Another field takes over: the keyboard stays up and announces itself again.
    auto second = std::make_shared<UITextField>(CGRectMake(20, 200, 280, 30));
    window->addSubview(second);
    // Emptied so that index 1 below is again the will-show post, this time the second field's.
    notes->names.clear();
    notes->infos.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    // Only the second field was asked to do something, yet the first one's delegate hears that its
    // editing ended.
    EXPECT_EQ(delegate->calls.back(), "didEnd");
    ASSERT_EQ(notes->names,
              (std::vector<std::string>{UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification}));
    // The keyboard was already up, so it starts from its shown place at y 352 and not from 568.
    EXPECT_EQ(yv::UIKeyboard::frameFromUserInfo(notes->infos[1], UIKeyboardFrameBeginUserInfoKey),
              CGRectMake(0, 352, 320, 216));

    // The keyboard takes the touches over its area.
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The button covers y 400 to 500, which lies wholly within the keyboard's 352 to 568. A tap on
    // it therefore meets the keyboard first and `taps` stays 0.
    button->setFrame(CGRectMake(0, 400, 320, 100));
    int taps = 0;
    struct Target : NSObject {
        int* n;
        void hit() { ++*n; }
    };
    auto target = std::make_shared<Target>();
    target->n = &taps;
    button->addTarget(target, &Target::hit, UIControlEventTouchUpInside);
    window->addSubview(button);
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(taps, 0);

    // Resigning hides it.
    notes->names.clear();
    notes->infos.clear();
    ASSERT_TRUE(second->resignFirstResponder());
    ASSERT_EQ(notes->names,
              (std::vector<std::string>{UIKeyboardWillChangeFrameNotification, UIKeyboardWillHideNotification}));
    EXPECT_EQ(yv::UIKeyboard::frameFromUserInfo(notes->infos[1], UIKeyboardFrameEndUserInfoKey),
              CGRectMake(0, 568, 320, 216));
    // Slightly more than the 0.25 animation, so the hide is complete and the keyboard's window is
    // hidden.
    yv::RunLoop::main().fastForwardBy(0.3);
    EXPECT_EQ(notes->names.back(), UIKeyboardDidHideNotification);
    EXPECT_FALSE(yv::UIKeyboard::isVisible());
    EXPECT_TRUE(yv::UIKeyboard::window()->isHidden());
    // The same tap as before now arrives, which shows that the keyboard alone had been in the way.
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(TextInputTest, ShouldChangeCanRefuseAnEdit) {
    auto changes = std::make_shared<NoteLog>();
    changes->watch({UITextFieldTextDidChangeNotification});
    struct Counter : NSObject {
        int n = 0;
        void changed() { ++n; }
    };
    auto counter = std::make_shared<Counter>();
    field->addTarget(counter, &Counter::changed, UIControlEventEditingChanged);
    ASSERT_TRUE(field->becomeFirstResponder());
    delegate->allowDigits = false;
    // Traced key by key: "a" is asked at 0 and accepted, "1" at 1 and refused, "b" again at 1 and
    // accepted, "2" at 2 and refused. That makes four questions, two changes and the text "ab".
    // The call still returns true although two keys were refused.
    EXPECT_TRUE(yv::UIKeyboard::typeText("a1b2"));
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(counter->n, 2);
    EXPECT_EQ(changes->names.size(), 2u);
    EXPECT_EQ(delegate->ranges, (std::vector<NSRange>{{0, 0}, {1, 0}, {1, 0}, {2, 0}}))
        << "each key asks with the caret as the range";

    // Characters outside the basic plane count two units; backspace removes them whole.
    yv::UIKeyboard::typeText("问😀");
    // Two letters, one unit for 问 and two for the emoji put the caret at 2 + 1 + 2 = 5.
    EXPECT_EQ(field->text(), "ab问😀");
    EXPECT_EQ(field->selectedRange(), (NSRange{5, 0}));
    delegate->ranges.clear();
    yv::UIKeyboard::typeBackspace();
    // The deletion is asked as a range of length 2 starting at 5 - 2 = 3. Its replacement is
    // empty, so the delegate lets it pass even with digits refused.
    EXPECT_EQ(delegate->ranges, (std::vector<NSRange>{{3, 2}}));
    EXPECT_EQ(field->text(), "ab问");

    // Code sets text without telling anyone.
    int before = counter->n;
    // Digits are still refused by the delegate here, yet "123" goes in: setText does not ask it,
    // and no editing event is sent.
    field->setText("123");
    EXPECT_EQ(counter->n, before);
    EXPECT_EQ(field->text(), "123");
}

TEST_F(TextInputTest, ReturnAndClearGoThroughTheDelegate) {
    field->clearButtonMode = UITextFieldViewMode::WhileEditing;
    ASSERT_TRUE(field->becomeFirstResponder());
    yv::UIKeyboard::typeText("hello");
    // The button needs both conditions at once: the field is being edited and it holds text.
    ASSERT_TRUE(field->clearButtonShown());
    yv::UIKeyboard::typeReturn();
    EXPECT_EQ(delegate->calls.back(), "shouldReturn");
    EXPECT_TRUE(field->isFirstResponder()) << "nothing listens to did-end-on-exit";

    // The clear button (at the right edge) empties the field.
    window->layoutIfNeeded();
    // The rectangle is in the field's own coordinates, while the tap takes a window point.
    // Converting to a null view gives window coordinates.
    CGRect c = field->clearButtonRectForBounds(field->bounds());
    CGPoint p = field->convertPointToView({CGRectGetMidX(c), CGRectGetMidY(c)}, nullptr);
    yv::UITouchSimulation::tap(p);
    EXPECT_EQ(field->text(), "");

    struct Exit : NSObject {
        // The handler can be empty because the presence of a listener is what makes return end the
        // editing.
        void done() {}
    };
    auto exit = std::make_shared<Exit>();
    field->addTarget(exit, &Exit::done, UIControlEventEditingDidEndOnExit);
    yv::UIKeyboard::typeReturn();
    EXPECT_FALSE(field->isFirstResponder()) << "a did-end-on-exit listener closes the keyboard";

    // A delegate can refuse to begin or to end.
    delegate->calls.clear();
    delegate->shouldBeginEditing = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    delegate->shouldBeginEditing = true;
    ASSERT_TRUE(field->becomeFirstResponder());
    // The refusal stays in force until the end of the test, so the removal from the window below
    // has to override it.
    delegate->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(yv::UIKeyboard::isVisible());
    // ... but not once the field has left the window.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(yv::UIKeyboard::isVisible());
    // The forced end still reports did-end, so a delegate can rely on that call for its cleanup.
    EXPECT_EQ(delegate->calls.back(), "didEnd");
}

TEST_F(TextInputTest, TextViewTypingGoesThroughItsDelegate) {
    struct ViewDelegate : NSObject, UITextViewDelegate {
        int changes = 0;
        int returns = 0;
        bool textViewShouldChangeTextInRangeReplacementText(UITextView*, NSRange, const std::string& t) override {
            // Refusing the newline turns return into a plain signal: it is counted, but the text
            // does not gain a line.
            if (t == "\n") {
                ++returns;
                return false;
            }
            return true;
        }
        void textViewDidChange(UITextView*) override { ++changes; }
    };
    auto view = std::make_shared<UITextView>(CGRectMake(10, 300, 300, 60));
    auto d = std::make_shared<ViewDelegate>();
    view->setDelegate(d);
    window->addSubview(view);
    std::vector<std::string> observed;
    auto observer = std::make_shared<NSObject>();
    view->addTextObserver(observer, [&](const std::string& t) { observed.push_back(t); });

    yv::UITouchSimulation::tapView(*view);
    ASSERT_TRUE(view->isFirstResponder());
    yv::UIKeyboard::typeText("第一行");
    yv::UIKeyboard::typeReturn();
    EXPECT_EQ(view->text(), "第一行");
    EXPECT_EQ(d->returns, 1);
    // One change for each of the three characters, and none for the refused newline.
    EXPECT_EQ(d->changes, 3);
    EXPECT_TRUE(observed.empty()) << "typing is not a change by code";

    double oneLine = view->contentSize().height;
    // Each run of 200 letters is far wider than the 300-point view, so the text has to wrap over
    // many lines. The assignment reaches the text observer once but leaves the delegate's count at
    // 3.
    view->setText(std::string(200, 'x') + " " + std::string(200, 'y'));
    EXPECT_EQ(observed.size(), 1u);
    EXPECT_GT(view->contentSize().height, oneLine * 3);
    EXPECT_EQ(d->changes, 3);
    yv::UIKeyboard::typeText("z");
    // Typing scrolls the view to the bottom, where the offset equals its maximum.
    EXPECT_EQ(view->contentOffset().y, view->maximumContentOffset().y) << "the caret stays in view";
}

TEST_F(TextInputTest, SearchBarSpeaksForItsField) {
    struct BarDelegate : NSObject, UISearchBarDelegate {
        std::vector<std::string> calls;
        void searchBarTextDidBeginEditing(UISearchBar*) override { calls.push_back("begin"); }
        void searchBarTextDidChange(UISearchBar*, const std::string& t) override { calls.push_back("change " + t); }
        bool searchBarShouldChangeTextInRangeReplacementText(UISearchBar*, NSRange, const std::string& t) override {
            // Refusing "!" keeps it out of the bar's text, so no "change" entry for it may appear
            // in the log.
            return t != "!";
        }
        void searchBarSearchButtonClicked(UISearchBar* b) override { calls.push_back("search " + b->text()); }
        void searchBarCancelButtonClicked(UISearchBar*) override { calls.push_back("cancel"); }
        void searchBarTextDidEndEditing(UISearchBar*) override { calls.push_back("end"); }
    };
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 20, 320, 44));
    auto d = std::make_shared<BarDelegate>();
    bar->setDelegate(d);
    bar->setPlaceholder("搜索问题");
    bar->setShowsCancelButton(true);
    window->addSubview(bar);
    // Gives the inner field and the cancel button their frames before they are tapped.
    window->layoutIfNeeded();

    yv::UITouchSimulation::tapView(*bar->searchField());
    EXPECT_TRUE(bar->isFirstResponder());
    yv::UIKeyboard::typeText("猫!");
    yv::UIKeyboard::typeReturn();
    EXPECT_TRUE(bar->isFirstResponder()) << "the search key leaves the keyboard up";
    // Unlike a text field's setText, this one is reported: it is the source of "change 狗" in the
    // expected log.
    bar->setText("狗");
    yv::UITouchSimulation::tapView(*bar->cancelButton());
    bar->resignFirstResponder();
    // "cancel" has to come before "end", and "end" may appear only once, although both a cancel
    // tap and a resign call precede it.
    EXPECT_EQ(d->calls, (std::vector<std::string>{"begin", "change 猫", "search 猫", "change 狗", "cancel", "end"}));
}
