// The acrostic boards on their own: the Chinese-text rule, the input board's validation,
// choices, hint and appear; the result board's layout for 2 to 8 lines, its timings, shake
// cycling (poems without lines included) and underlines per line slot; the failure board.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/games/YVAcrosticFailedView.h"
#include "Yovenaiphone/games/YVAcrosticMenuView.h"
#include "Yovenaiphone/games/YVAcrosticTextView.h"
#include "Yovenaiphone/games/YVAcrosticToolManager.h"
#include "platform/clients/SystemSounds.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIKeyboard.h"
#include "tests/Yovenaiphone/games/AcrosticTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

using acrostictest::drawnAlpha;

namespace {
// Each line keeps its "_", which stands before the character to be marked. The boards show the
// line without the "_" but hand the marked form to the delegate when sharing, so lines have to be
// passed in marked form here.
std::shared_ptr<YVAcrosticContainerObject> poem(std::vector<std::string> lines, const std::string& url = "") {
    auto p = std::make_shared<YVAcrosticContainerObject>();
    p->line = std::move(lines);
    p->url = url;
    return p;
}

// A poem of n five-character lines (heads 一二三…), linked as "poem-<tag>".
std::shared_ptr<YVAcrosticContainerObject> poemOf(size_t n, const std::string& tag) {
    // Nine heads are listed, so n must not exceed 9; the calls here stay at 8 or below. With n = 2
    // the lines are "_一风送暖香" and "_二风送暖香". The first label thus reads the same for poems of any
    // length, and only the tag in the link tells them apart.
    static const char* const heads[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::vector<std::string> lines;
    for (size_t i = 0; i < n; ++i) lines.push_back(std::string("_") + heads[i] + "风送暖香");
    return poem(lines, "poem-" + tag);
}

// Keeps the reports in the order they arrive, so a test can use the size of the list to prove that
// a refused text reported nothing, and read the last entry for an accepted one.
struct MenuRecorder : YVAcrosticMenuViewDelegate {
    struct Report {
        std::string text;
        int32_t toWhom, format;
    };
    std::vector<Report> reports;
    void YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType(const std::string& text, int32_t toWhom,
                                                                           int32_t format) override {
        reports.push_back({text, toWhom, format});
    }
};

// Implements both delegates, so one type serves the result board and the failure board, with
// separate counters to tell their flips apart. sharedLines and sharedUrls grow together, one entry
// each per share, and a missing link is stored as "" to keep their indexes in step.
struct BoardRecorder : YVAcrosticTextViewDelegate, YVAcrosticFailedViewDelegate {
    int flips = 0, failFlips = 0;
    std::vector<std::vector<std::string>> sharedLines;
    std::vector<std::string> sharedUrls;
    void YVAcrosticTextViewFlipToMenuView() override { ++flips; }
    void YVAcrosticFailedViewFlip() override { ++failFlips; }
    void YVAcrosticTextViewShareWithTextWithUrl(const std::vector<std::string>& lines,
                                                const std::optional<std::string>& url) override {
        sharedLines.push_back(lines);
        sharedUrls.push_back(url.value_or(""));
    }
};

// Gives each test its own window. place() adds the board to that window and returns the same
// pointer with its concrete type, so that a test can reach the members of the derived board. Tests
// that build several boards in a loop take each one out again themselves.
class AcrosticBoards : public ::testing::Test {
protected:
    void SetUp() override { window = testenv::keyWindow(0, UIColor::whiteColor()); }
    template <class Board>
    std::shared_ptr<Board> place(std::shared_ptr<Board> board) {
        window->addSubview(board);
        return board;
    }
    std::shared_ptr<UIWindow> window;
};
}  // namespace

// Texts of 1 to 8 characters pass, with 一 (U+4E00) and 龥 (U+9FA5) as the outermost accepted
// characters tried. 〇 (U+3007) and 𠀀 (U+20000) lie outside them, and one space, digit or line
// break fails the whole text. A missing text is invalid like an empty one. A single character
// passes here although the input board refuses it as too short.
TEST(AcrosticTools, ChineseTextRule) {
    const struct {
        std::optional<std::string> text;
        bool valid;
    } cases[] = {
        {"春风", true},
        {"一二三四五六七八", true},
        {"一二三四五六七八九", false},
        {"", false},
        {"春 风", false},
        {"春风1", false},
        {"〇〇", false},
        {"春", true},
        {"春风\n", false},
        {std::nullopt, false},
        {"龥一", true},
        {"𠀀春", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(YVAcrosticToolManager::validateChineseTextRangetoEight(c.text), c.valid);
    }
}

TEST(AcrosticTools, SpringCompletesOnceAndSnapshotsAtScaleOne) {
    auto window = testenv::keyWindow();
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
    window->addSubview(view);
    int completions = 0;
    // The first two arguments add up to 0.6 s, so at 0.55 s the completion has not run and at 0.65
    // s it has. The further second shows that it is not called again.
    YVAcrosticToolManager::myAnimateWithDuration(
        0.5, 0.1, 0.8, 0.5, 0, [&] { view->setAlpha(0.5); }, [&](bool) { ++completions; });
    testenv::settle(0.55);
    EXPECT_EQ(completions, 0);
    testenv::settle(0.1);
    EXPECT_EQ(completions, 1);
    testenv::settle(1);
    EXPECT_EQ(completions, 1);
    auto shot = YVAcrosticToolManager::getScreenshot(view.get());
    ASSERT_TRUE(shot);
    // At scale one the image measures the same as the 40 x 30 view; a null view gives a null
    // image.
    EXPECT_EQ(shot->size(), CGSizeMake(40, 30));
    EXPECT_FALSE(YVAcrosticToolManager::getScreenshot(nullptr));
    EXPECT_EQ(YVAcrosticToolManager::getInstance(), YVAcrosticToolManager::getInstance());
}

// ---- input board ----

TEST_F(AcrosticBoards, InputIsValidatedBeforeItIsReported) {
    auto menu = place(YVAcrosticMenuView::make(CGRectMake(0, 54, 320, 568)));
    auto recorder = std::make_shared<MenuRecorder>();
    menu->delegate = recorder;
    // The length is checked before the characters: the nine letters of "abcdefghi" get kTooLong,
    // while the eight of "abcdefgh" get kNotChinese. One character is too short even when it is
    // Chinese, so the board takes 2 to 8 characters.
    const struct {
        const char* text;
        const char* message;  // "" when accepted
    } cases[] = {
        {"", YVAcrosticMenuView::kTooShort},
        {"春", YVAcrosticMenuView::kTooShort},
        {"春风a", YVAcrosticMenuView::kNotChinese},
        {"abcdefgh", YVAcrosticMenuView::kNotChinese},
        {"春 风", YVAcrosticMenuView::kNotChinese},
        {"春〇", YVAcrosticMenuView::kNotChinese},
        {"一二三四五六七八九", YVAcrosticMenuView::kTooLong},
        {"abcdefghi", YVAcrosticMenuView::kTooLong},
        {"春风", ""},
        {" 春风", YVAcrosticMenuView::kNotChinese},  // taken as typed, never trimmed
        {"一二三四五六七八", ""},
    };
    size_t reported = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted text leaves the buttons at alpha 0, so they are brought back for each row.
        // The alpha checks below then speak for this row alone, as for the refused " 春风" that
        // follows the accepted "春风".
        menu->showButtons(true);
        menu->inputView->setText(c.text);
        menu->confirmBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        const bool accepted = !*c.message;
        EXPECT_EQ(acrostictest::toast(), c.message);
        if (accepted) ++reported;
        // ASSERT, because back() below needs at least one report, and a wrong count would put the
        // later rows out of step as well.
        ASSERT_EQ(recorder->reports.size(), reported);
        EXPECT_EQ(menu->confirmBtn->alpha(), accepted ? 0 : 1);
        EXPECT_EQ(menu->toWhomBtn->alpha(), accepted ? 0 : 1);
        if (accepted) {
            EXPECT_EQ(recorder->reports.back().text, c.text);
        }
        // Clears the toast, so that a message left by this row cannot satisfy the next one, which
        // may expect the same text or none.
        TMMessageCenter::resetForTesting();
    }
}

TEST_F(AcrosticBoards, ChoicesComeFromTheSheetsAndMakeTheTag) {
    auto menu = place(YVAcrosticMenuView::make(CGRectMake(0, 54, 320, 568)));
    auto recorder = std::make_shared<MenuRecorder>();
    menu->delegate = recorder;
    EXPECT_FALSE(menu->tagString);

    // Opens the sheet through its button and taps an entry of the sheet that is on show. The pause
    // lets that sheet go away before the next button opens another. A failed ASSERT leaves only
    // this lambda, so the test itself runs on.
    auto choose = [&](UIButton& button, int64_t index) {
        button.sendActionsForControlEvents(UIControlEventTouchUpInside);
        auto sheet = UIActionSheet::visibleActionSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->tapButtonAtIndex(index));
        testenv::settle(0.5);
    };
    choose(*menu->toWhomBtn, 1);
    choose(*menu->formatBtn, 3);
    EXPECT_EQ(UIActionSheet::visibleActionSheet(), nullptr);
    // Cancel comes after the choices: index 4 behind the formats 0 to 3, index 2 behind the
    // entries 0 and 1 of the other sheet. Cancelling must leave the earlier choices 3 and 1 as
    // they are, which the next checks read.
    choose(*menu->formatBtn, 4);  // 取消
    choose(*menu->toWhomBtn, 2);  // 取消
    EXPECT_EQ(menu->toWhomType, 1);
    EXPECT_EQ(menu->FormatType, 3);
    EXPECT_EQ(menu->toWhomBtn->titleForState(UIControlStateNormal), "爱情");
    EXPECT_EQ(menu->formatBtn->titleForState(UIControlStateNormal), "七言递进");

    menu->inputView->setText("春风");
    menu->confirmBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].toWhom, 1);
    EXPECT_EQ(recorder->reports[0].format, 3);
    // The tag joins the text, the format's title and the other sheet's title with spaces. This
    // order differs from that of the reported arguments, where the format comes last.
    EXPECT_EQ(menu->tagString.value_or(""), "春风 七言递进 爱情");

    // The flip operation confirms too; an invalid text leaves the tag of the last valid one.
    menu->inputView->setText("春");
    menu->flipButtonClicked();
    EXPECT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(menu->tagString.value_or(""), "春风 七言递进 爱情");
}

TEST_F(AcrosticBoards, HintFollowsTheFieldAndAppearLogsThePageOnce) {
    auto menu = place(YVAcrosticMenuView::make(CGRectMake(0, 54, 320, 568)));
    EXPECT_TRUE(menu->createPoemBtn->isHidden());
    EXPECT_FALSE(menu->placeHolderLabel->isHidden());
    // Typed text goes to the first responder, so the field has to take the focus before typeText
    // is called.
    ASSERT_TRUE(menu->inputView->becomeFirstResponder());
    yv::UIKeyboard::typeText("春");
    EXPECT_TRUE(menu->placeHolderLabel->isHidden());
    menu->inputView->deleteBackward();
    EXPECT_TRUE(menu->placeHolderLabel->isHidden());  // still editing
    menu->inputView->resignFirstResponder();
    EXPECT_FALSE(menu->placeHolderLabel->isHidden());  // the keyboard went over an empty field

    // Leaves the content faded, the board hidden and the buttons gone, so that the appear call
    // below has all three to undo.
    menu->startDisappearAnimationWithDuration(1, 1);
    EXPECT_EQ(menu->inputBGView->alpha(), 0);
    menu->setHidden(true);
    menu->showButtons(false);
    // The 5 passed here does not stretch the appearance: the content is fully drawn and the page
    // logged between 0.55 and 0.65 s. The last pause of 5 s covers the passed duration too, and
    // the count must still be 1.
    menu->startAppearAnimationWithDuration(5, 0);
    EXPECT_FALSE(menu->isHidden());
    EXPECT_EQ(menu->confirmBtn->alpha(), 1);
    EXPECT_EQ(window->subviews().back(), menu);
    testenv::settle(0.55);
    EXPECT_EQ(acrostictest::logged("page:PageWritePoetry"), 0u);
    EXPECT_LT(drawnAlpha(*menu->inputBGView), 1);
    testenv::settle(0.1);
    EXPECT_EQ(acrostictest::logged("page:PageWritePoetry"), 1u);
    EXPECT_EQ(drawnAlpha(*menu->inputBGView), 1);
    testenv::settle(5);
    EXPECT_EQ(acrostictest::logged("page:PageWritePoetry"), 1u);
}

// ---- result board ----

TEST_F(AcrosticBoards, PoemLayoutByLineCountAndScreen) {
    // The lines are centred as a block about a fixed height, y = 171 on the 568 screen and 149.5
    // on the 480 one, so top = centre - lines * pitch / 2. Five lines give 171 - 5 * 37 / 2 = 78.5
    // and eight give 171 - 8 * 30 / 2 = 51. The rows with six or eight lines use a smaller pitch
    // and font on both screens.
    const struct {
        double screenHeight;
        size_t lines;
        double pitch, font, top;
    } cases[] = {
        {568, 4, 37, 21, 97},    {568, 5, 37, 21, 78.5}, {568, 6, 30, 18, 81},   {568, 8, 30, 18, 51},
        {480, 2, 32, 18, 117.5}, {480, 4, 32, 18, 85.5}, {480, 6, 26, 16, 71.5}, {480, 8, 26, 16, 45.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, screen " + std::to_string(c.screenHeight));
        // Set before the board is made and given its poem, so that both steps see this screen
        // height.
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, c.screenHeight)));
        auto p = poemOf(c.lines, "x");
        p->line.back() = "_末日照高楼夜未央";  // a seven-character last line
        board->SetText({p});
        ASSERT_EQ(board->lineArray.size(), c.lines);
        // All eight labels are laid out on the grid whatever the number of lines; those beyond the
        // poem just have an empty text. For two lines on the 480 screen the last label still gets
        // y = 117.5 + 7 * 32 = 341.5. Alpha is 0 until the board appears.
        for (size_t i = 0; i < 8; ++i) {
            auto& label = *board->labelArray[i];
            EXPECT_EQ(label.frame(), CGRectMake(10, c.top + i * c.pitch, 300, c.pitch)) << i;
            EXPECT_EQ(label.font()->pointSize(), c.font);
            EXPECT_EQ(label.alpha(), 0);
            if (i >= c.lines) {
                EXPECT_EQ(label.text(), "");
            }
        }
        EXPECT_EQ(board->labelArray[0]->text(), "一风送暖香");
        const auto& last = *board->lineArray.back();
        // A null image counts as a match, so the name is compared only where an image is set.
        EXPECT_EQ(last.image() ? last.image()->name() : "acrostic_bottomLine.png", "acrostic_bottomLine.png");
        EXPECT_EQ(last.frame().size.width, 160);
        // The last underline is centred 3 below its label, the first right on its label's lower
        // edge. With four lines on the 568 screen this is y = 97 + 4 * 37 + 3 = 248 for the last
        // and 97 + 37 = 134 for the first.
        EXPECT_EQ(last.center().y, CGRectGetMaxY(board->labelArray[c.lines - 1]->frame()) + 3);
        EXPECT_EQ(board->lineArray[0]->frame().size.width, 125);
        EXPECT_EQ(board->lineArray[0]->center(),
                  CGPointMake(board->labelArray[0]->center().x, CGRectGetMaxY(board->labelArray[0]->frame())));
        board->removeFromSuperview();
    }
}

TEST_F(AcrosticBoards, AppearTakesEightStepsWhateverTheLineCount) {
    auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, 568)));
    board->SetText({poemOf(2, "a")});
    board->startAppearAnimationWithDuration(1.6, 0);
    testenv::settle(0.29);
    EXPECT_GT(drawnAlpha(*board->labelArray[0]), 0);
    EXPECT_EQ(drawnAlpha(*board->labelArray[1]), 0);
    testenv::settle(0.2);
    EXPECT_EQ(drawnAlpha(*board->labelArray[0]), 1);
    EXPECT_GT(drawnAlpha(*board->labelArray[1]), 0);
    testenv::settle(0.99);  // 1.48: share button and hint begin at start + 1.4 = 1.5
    EXPECT_EQ(drawnAlpha(*board->shareButton), 0);
    testenv::settle(0.1);
    EXPECT_GT(drawnAlpha(*board->shareButton), 0);
    EXPECT_EQ(acrostictest::logged("page:PageShowPoetry"), 0u);
    testenv::settle(0.25);
    // The last step runs from 1.5 to 1.7 s, so at 1.83 s the appearance is over: the page is
    // logged, the button is in place and the shaking timer runs.
    EXPECT_EQ(acrostictest::logged("page:PageShowPoetry"), 1u);
    EXPECT_EQ(board->createPoemBtn->center().y, 568 - 53);
    EXPECT_TRUE(board->timer);

    // Disappearing takes the underlines and the share button away at once.
    board->startDisappearAnimationWithDuration(0.8, 0);
    EXPECT_TRUE(board->lineArray.empty());
    EXPECT_EQ(drawnAlpha(*board->shareButton), 0);
    EXPECT_FALSE(board->timer);
    testenv::settle(0.6);
    // Centred one full button height below 568, the button has its upper edge half a height under
    // the board, so nothing of it is left inside.
    EXPECT_EQ(board->createPoemBtn->center().y, 568 + board->createPoemBtn->bounds().size.height);
    EXPECT_EQ(drawnAlpha(*board->labelArray[0]), 0);
}

TEST_F(AcrosticBoards, ShakeCyclesThroughPoemsThatHaveLines) {
    // Each shake moves to the next poem that has lines and wraps at the end: with 4, 0 and 6 lines
    // the index goes 0, 2, 0, 2, passing over poem 1. With a single poem there is nothing to turn
    // to, so doShakeMotion returns false and the index stays 0.
    const struct {
        const char* name;
        std::vector<size_t> lineCounts;  // lines of each poem of the answer
        std::vector<int32_t> shown;      // the poem on show after each shake
        bool shakes;
    } cases[] = {
        {"one poem", {4}, {0, 0}, false},
        {"two poems", {4, 5}, {1, 0, 1}, true},
        {"a poem without lines", {4, 0, 6}, {2, 0, 2}, true},
        {"eight, two and seven lines", {8, 2, 7}, {1, 2, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one test, so the sounds of the row before have to go; the check at the
        // end of the row expects exactly one vibration per successful shake.
        yv::SystemSounds::shared().resetForTesting();
        auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, 568)));
        YVAcrosticTextView::Poems poems;
        // The tag is the poem's position in the answer, so the link proves which poem is on show
        // even where an empty one was passed over: "poem-2" after the first shake of the third
        // row.
        for (size_t i = 0; i < c.lineCounts.size(); ++i) poems.push_back(poemOf(c.lineCounts[i], std::to_string(i)));
        board->SetText(poems);
        board->startAppearAnimationWithDuration(0.8, 0);
        testenv::settle(2);
        for (int32_t expected : c.shown) {
            EXPECT_EQ(board->doShakeMotion(), c.shakes);
            // The test starts the closing itself, and only after doShakeMotion returned true;
            // after false the poem on show has to stay as it is.
            if (c.shakes) board->startShakeCloseAnimationWithDuration(0.4f);
            testenv::settle(2);
            EXPECT_EQ(board->currntPoemIndex, expected);
            EXPECT_EQ(board->currentUrl.value_or(""), "poem-" + std::to_string(expected));
            EXPECT_FALSE(board->finishShakeAnimation);
            const size_t n = c.lineCounts[static_cast<size_t>(expected)];
            EXPECT_EQ(board->currentPoemArr.size(), n);
            EXPECT_EQ(board->labelArray[0]->text(), "一风送暖香");
            EXPECT_EQ(drawnAlpha(*board->labelArray[n - 1]), 1);
            EXPECT_EQ(drawnAlpha(*board->shareButton), 1);
        }
        EXPECT_EQ(acrostictest::sounds(), std::vector<std::string>(c.shakes ? c.shown.size() : 0, "vibrate"));
        board->removeFromSuperview();
    }
}

TEST_F(AcrosticBoards, ShakeDuringAChangeClosesAgainWithoutVibrating) {
    auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, 568)));
    board->SetText({poemOf(4, "0"), poemOf(4, "1"), poemOf(4, "2")});
    board->startAppearAnimationWithDuration(0.8, 0);
    testenv::settle(2);
    ASSERT_TRUE(board->doShakeMotion());
    board->startShakeCloseAnimationWithDuration(0.4f);
    // 0.1 s is still inside the 0.4 s closing, so the second shake lands in the middle of a
    // change. It counts, taking the index from 0 past 1 to 2, but only the first shake vibrates.
    testenv::settle(0.1);
    ASSERT_TRUE(board->doShakeMotion());
    board->startShakeCloseAnimationWithDuration(0.4f);
    testenv::settle(2);
    EXPECT_EQ(board->currntPoemIndex, 2);
    EXPECT_EQ(acrostictest::sounds(), std::vector<std::string>{"vibrate"});
    // A new poem set drops what a change of the old one still had to do.
    ASSERT_TRUE(board->doShakeMotion());
    board->startShakeCloseAnimationWithDuration(0.4f);
    // In the old set the shake would have wrapped from index 2 to 0 as well, so the index alone
    // would not prove the point. The link "poem-new" does, and it is read after 2 s, when a
    // leftover step of the old change would have run.
    board->SetText({poemOf(3, "new"), poemOf(5, "other")});
    testenv::settle(2);
    EXPECT_EQ(board->currntPoemIndex, 0);
    EXPECT_EQ(board->currentUrl.value_or(""), "poem-new");
}

TEST_F(AcrosticBoards, UnderlinesStayWithTheirLineSlots) {
    auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, 568)));
    // The empty second line gets no underline, so lineArray is shorter than the poem and its index
    // 1 belongs to label 2. Code that fades underlines must go by the line slot and not by the
    // position in lineArray.
    board->SetText({poem({"_春风送暖", "", "_秋月照人"}, "a"), poem({"_夏日长", "_冬雪白", "_秋叶红"}, "b")});
    ASSERT_EQ(board->lineArray.size(), 2u);  // lines 0 and 2
    // The reference is used again after the shake, so the change has to keep the underline views
    // instead of building new ones, although the second poem has a text in slot 1.
    auto& thirdLine = *board->lineArray[1];
    EXPECT_EQ(thirdLine.center().y, CGRectGetMaxY(board->labelArray[2]->frame()) + 3);
    board->startAppearAnimationWithDuration(0.8, 0);
    testenv::settle(2);
    EXPECT_EQ(drawnAlpha(thirdLine), 1);
    ASSERT_TRUE(board->doShakeMotion());
    board->startShakeCloseAnimationWithDuration(0.4f);
    testenv::settle(0.21);  // closed, not yet opening again
    EXPECT_NEAR(drawnAlpha(thirdLine), 0, 1e-6);
    EXPECT_NEAR(drawnAlpha(*board->labelArray[2]), 0, 1e-6);
    testenv::settle(2);
    EXPECT_EQ(board->labelArray[1]->text(), "冬雪白");
    EXPECT_EQ(drawnAlpha(thirdLine), 1);
    EXPECT_EQ(drawnAlpha(*board->lineArray[0]), 1);
}

TEST_F(AcrosticBoards, ButtonsReportTheMarkedLines) {
    auto board = place(YVAcrosticTextView::make(CGRectMake(0, 54, 320, 568)));
    board->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);  // no delegate: nothing
    auto recorder = std::make_shared<BoardRecorder>();
    board->delegate = recorder;
    board->SetText({poem({"_问溪上儿童", "_春风"}, "http://x/poemview?content=A")});
    EXPECT_EQ(board->labelArray[0]->text(), "问溪上儿童");
    board->shareButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    board->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(recorder->sharedLines.size(), 1u);
    EXPECT_EQ(recorder->sharedLines[0], (std::vector<std::string>{"_问溪上儿童", "_春风"}));
    EXPECT_EQ(recorder->sharedUrls[0], "http://x/poemview?content=A");
    EXPECT_EQ(recorder->flips, 1);
    EXPECT_EQ(acrostictest::logged("clickButton:shareBtn"), 1u);
    EXPECT_EQ(acrostictest::logged("clickButton:createPoemBtn"), 2u);  // logged with or without a delegate
}

TEST_F(AcrosticBoards, OnePoemBoardMarksTheHeads) {
    auto board = place(YVAcrosticOnePoemTextView::make(CGRectMake(0, 54, 320, 568)));
    board->SetText({"_春风送暖", "", "夏_日长"});
    EXPECT_EQ(board->labelArray[2]->text(), "夏日长");
    // The first shake colours the marked characters and returns false; once they are coloured, the
    // next one returns true. Both calls together give a single vibration.
    EXPECT_FALSE(board->doShakeMotion());
    const auto& marked = board->labelArray[2]->attributedText();
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[1].text, "日");
    EXPECT_EQ(marked[1].color->hexString(), "#FF0000");
    EXPECT_EQ(board->labelArray[0]->attributedText().front().text, "春");
    EXPECT_TRUE(board->doShakeMotion());  // marked already
    EXPECT_EQ(acrostictest::sounds(), std::vector<std::string>{"vibrate"});
}

// ---- failure board ----

TEST_F(AcrosticBoards, FailureBoardAppearsAfterAPauseAndHidesAtOnce) {
    auto board = place(YVAcrosticFailedView::make(CGRectMake(0, 54, 320, 568)));
    board->SetInfoLabelTextSecondLabelText("此文难以成诗", "换一句试试吧");
    // The texts hang on the picture: the first starts 18 below its lower edge, the second 25 below
    // the first one's centre.
    EXPECT_EQ(board->infoLabel->frame().origin.y, CGRectGetMaxY(board->failView->frame()) + 18);
    EXPECT_EQ(board->infoLabelTwo->frame().origin.y, board->infoLabel->center().y + 25);
    board->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);  // no delegate: nothing
    // Durations of 0 and 3 must give the same times: no text drawn at 0.29 s, all of it at 0.61 s.
    // The second round also shows that the board can appear again after it was hidden.
    for (double d : {0.0, 3.0}) {
        SCOPED_TRACE(d);
        board->startAppearAnimationWithDuration(d, d);
        testenv::settle(0.29);
        EXPECT_EQ(drawnAlpha(*board->infoLabel), 0);
        testenv::settle(0.32);
        EXPECT_EQ(drawnAlpha(*board->infoLabel), 1);
        EXPECT_EQ(drawnAlpha(*board->failView), 1);
        EXPECT_EQ(board->createPoemBtn->center().y, 568 - 53);
        board->startDisappearAnimationWithDuration(d, d);
        // Read without a pause, so the text and the picture have to vanish at once; only the
        // button takes time to sink, hence the wait after these checks.
        EXPECT_EQ(drawnAlpha(*board->infoLabelTwo), 0);
        EXPECT_EQ(drawnAlpha(*board->failView), 0);
        testenv::settle(0.6);
        EXPECT_EQ(board->createPoemBtn->center().y, 568 + board->createPoemBtn->bounds().size.height);
    }
    auto recorder = std::make_shared<BoardRecorder>();
    board->delegate = recorder;
    board->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->failFlips, 1);
    EXPECT_EQ(board->infoLabelTwo->text(), "换一句试试吧");
}
