// The composer's text box (voice results at the cursor, the audit notice, the framed looks) and
// the search screen's bar with its speaker.
#include <gtest/gtest.h>

#include "Yovenaiphone/answertab/YVSearchBar.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"

using namespace publishtest;

namespace {
// Checks the composer's text box and the search bar on the fixture's bare screen. Voice results
// reach the boxes as a broadcast notification, while typed text comes through the simulated
// keyboard and goes to the first responder. Small delegates count or record what the views report
// back. Views added to the screen stay there until removed, and a box that is still alive keeps
// receiving voice results.
class BoxDelegate : public YVNewPublishTextViewDelegate {
public:
    void onTextViewChange(YVNewPublishTextView*) override { ++changes; }
    int changes = 0;
};

class TextBox : public PublishTest {
protected:
    std::shared_ptr<YVNewPublishTextView> addBox() {
        auto box = YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, 64, 320, 175));
        composer->view()->addSubview(box);
        return box;
    }
    // Names no receiver: the text goes to every box that listens for the notification, which is
    // how the case with two composers can work.
    static void voice(const std::string& text) {
        NSNotificationCenter::defaultCenter().postNotificationName(YVNewPublishTextView::kVoiceResultNotification,
                                                                   std::make_shared<yv::TextObject>(text));
    }
};
}  // namespace

// In the emoji case 问题 takes units 0 and 1 and the emoji units 2 and 3, so cursor 4 is the end of
// the text. Counted in whole characters the text would have only three.
TEST_F(TextBox, VoiceResultsGoInAtTheCursorInOneStep) {
    struct Case {
        std::string text;
        uint64_t cursor;
        std::string result;
        std::string expected;
    } cases[] = {
        {"", 0, "今天天气", "今天天气"},
        {"hello", 2, "abc", "heabcllo"},
        {"hello", 5, "!", "hello!"},
        {"问题😀", 4, "吗", "问题😀吗"},  // the cursor counts UTF-16 units
    };
    auto box = addBox();
    auto delegate = std::make_shared<BoxDelegate>();
    box->setDelegate(delegate);
    for (const auto& c : cases) {
        box->textView->setText(c.text);
        // Comes after setText because the position refers to the new text.
        box->textView->setSelectedRange(NSMakeRange(c.cursor, 0));
        voice(c.result);
        EXPECT_EQ(box->textView->text(), c.expected) << c.text;
    }
    // Neither setting the text nor inserting a voice result counts as a change by the user, so the
    // delegate has heard nothing so far.
    EXPECT_EQ(delegate->changes, 0);
    // Typing is reported; the box itself limits nothing.
    box->doBecomeFirstResponser();
    // Typed text goes to the first responder, hence the call before it. The text of the last case
    // is still in the box, so the total is 613 bytes, and the check asks for at least 600.
    yv::UIKeyboard::typeText(std::string(600, 'x'));
    EXPECT_GT(delegate->changes, 0);
    EXPECT_GE(box->textView->text().size(), 600u);
    // Two composers alive at once both take the result; a box made in code takes none.
    auto second = addBox();
    auto plain = std::make_shared<YVNewPublishTextView>(CGRectMake(0, 0, 320, 95));
    box->textView->setText("");
    voice("同一句");
    EXPECT_EQ(box->textView->text(), "同一句");
    EXPECT_EQ(second->textView->text(), "同一句");
    EXPECT_FALSE(plain->textView);
}

// Style 2 brings the notice, a label 30 points high across the text view, and a text offset of 40.
// Style 1 leaves both out.
TEST_F(TextBox, TheAuditNoticeShowsOnlyInTheRepairModes) {
    struct Case {
        int64_t style;
        bool notice;
        int32_t offset;
    } cases[] = {{1, false, 0}, {2, true, 40}};
    for (const auto& c : cases) {
        auto box = addBox();
        box->showPlaceHolderWithStyle(c.style);
        EXPECT_EQ(static_cast<bool>(box->placeHolderLabel), c.notice) << c.style;
        EXPECT_EQ(box->textOffset, c.offset) << c.style;
        if (c.notice) {
            EXPECT_EQ(box->placeHolderLabel->frame(), CGRectMake(0, 0, box->textView->frame().size.width, 30));
            EXPECT_NE(box->recursiveDescription().find("悠维审核规则"), std::string::npos);
        }
        box->removeFromSuperview();
    }
    // The answer composer's framed looks.
    auto answer = addBox();
    // A fresh box for each look, since the transformation changes the frame in place. The two
    // looks differ only in height, 52 against 77.
    answer->doTransformStyle();
    EXPECT_EQ(answer->textView->frame(), CGRectMake(15, 7, 280, 52));
    auto comment = addBox();
    comment->doTransformStyleForComment();
    EXPECT_EQ(comment->textView->frame(), CGRectMake(15, 7, 280, 77));
}

// ---- the search bar ----

namespace {
// Takes both roles, the speaker tap and the ordinary search events, so one object sees everything
// the bar reports.
class SpeakerListener : public YVSearchBarDelegate, public UISearchBarDelegate {
public:
    void searchBarAudioBtnClick() override { ++speaker; }
    void searchBarTextDidChange(UISearchBar*, const std::string& text) override { texts.push_back(text); }
    void searchBarSearchButtonClicked(UISearchBar*) override { ++searches; }
    int speaker = 0, searches = 0;
    std::vector<std::string> texts;
};
using SearchBar = PublishTest;
}  // namespace

// The bar makes its text field first responder by itself, so the typing needs no tap before it.
TEST_F(SearchBar, TheSpeakerShowsExactlyWhileTheTextIsEmpty) {
    auto bar = YVSearchBar::create(CGRectMake(0, 100, 280, 44), YVSearchBar::kTypeWithSpeaker);
    auto listener = std::make_shared<SpeakerListener>();
    bar->setBarDelegate(listener);
    composer->view()->addSubview(bar);
    bar->layoutIfNeeded();
    ASSERT_TRUE(bar->audioBtn);
    EXPECT_FALSE(bar->audioBtn->isHidden());
    EXPECT_TRUE(bar->textField->isFirstResponder());
    yv::UIKeyboard::typeText("天气");
    EXPECT_TRUE(bar->audioBtn->isHidden());
    EXPECT_EQ(listener->texts.back(), "天气");
    bar->textField->setText("");
    // Emptying the field from code is not typing and reports nothing, so the test calls the change
    // handler itself to bring the speaker back.
    bar->searchBarTextDidChange(bar.get(), "");
    EXPECT_FALSE(bar->audioBtn->isHidden());
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*bar->audioBtn));
    EXPECT_EQ(listener->speaker, 1);
    // Without the speaker type there is no button.
    auto plain = YVSearchBar::create(CGRectMake(0, 160, 280, 44), 0);
    composer->view()->addSubview(plain);
    plain->layoutIfNeeded();
    EXPECT_FALSE(plain->audioBtn);
}
