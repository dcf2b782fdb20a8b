// The profile rows and the gender, region and introduction editors: the fixed cell's states, the
// value each row sends, the region tree read from the file (names as attributes and as child
// elements, three levels, check marks, where an accepted change returns, a missing file), the
// introduction's limits, and how every editor ends a change (accepted, refused, transport
// failure).
#include <gtest/gtest.h>

#include <filesystem>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMFixedTableView.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"
#include "Yovenaiphone/usercenter/YVGenderSetupViewController.h"
#include "Yovenaiphone/usercenter/YVIntroductionSetupViewController.h"
#include "Yovenaiphone/usercenter/YVLocationSetupObject.h"
#include "Yovenaiphone/usercenter/YVLocationSetupViewController.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"
#include "tests/support/TestEnvironment.h"

using namespace editortest;
using Reply = testenv::TestServer::Reply;

namespace {

// Counts posts of the profile-update notification in `updates`: an accepted change raises the
// count, a failed one leaves it alone. The navigation stack, the test server and helpers such as
// open, answered and settle come from the editor test support, and the region fixture further down
// extends this class. A typical test opens an editor, triggers a row or button, waits until the
// editor's submitter is answered, then looks at the request sent, the screen on top and the toast.
class Editors : public EditorTest, public ::testing::Test {
protected:
    Editors() {
        // The callback changes this fixture through the captured pointer, so it must not fire once
        // the test object is gone.
        NSNotificationCenter::defaultCenter().addObserver(observer, YVProfileUpdate::kNeedUpdateUserInfoNotification,
                                                          [this](const NSNotification&) { ++updates; });
    }
    std::shared_ptr<NSObject> observer = std::make_shared<NSObject>();
    int updates = 0;
};

// Repeats a whole UTF-8 character, which std::string(n, c) cannot do because it repeats a single
// byte. That lets the length tests hit a limit exactly. An n of zero or less gives an empty
// string.
std::string editorRepeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

TEST_F(Editors, FixedCellCheckMarkPositionAndArrowStates) {
    auto cell = std::make_shared<YVFixedTableViewCell>();
    // A new cell starts at position 1 with its arrow present. The checks further down for a
    // repeated position and a removed arrow rely on this starting state.
    EXPECT_EQ(cell->position(), 1);
    EXPECT_TRUE(cell->accessoryView());
    EXPECT_EQ(cell->firstLabel->frame(), CGRectMake(35, 5, 100, 40));
    EXPECT_EQ(cell->secondLabel->frame(), CGRectMake(95, 5, 170, 40));

    // A NO before any YES makes the check mark hidden; a later YES shows that same view.
    cell->showChooseImageView(false);
    // The pointer is kept so that the later comparison proves the view is reused, not replaced by
    // a second one.
    auto mark = cell->chooseImageView;
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isHidden());
    cell->showChooseImageView(true);
    EXPECT_EQ(cell->chooseImageView, mark);
    EXPECT_FALSE(mark->isHidden());

    // The same position leaves a background alone; another repaints it white.
    cell->setBackgroundColor(UIColor::redColor());
    // 1 is the position the cell was created with, so this is the no-change case. Red is set first
    // because a repaint to white would show against it.
    cell->setPosition(1);
    EXPECT_TRUE(*cell->backgroundColor() == *UIColor::redColor());
    cell->setPosition(2);
    EXPECT_TRUE(*cell->backgroundColor() == *UIColor::whiteColor());

    // YES changes nothing, also after NO took the arrow away.
    cell->setAccessoryEnabled(true);
    EXPECT_TRUE(cell->accessoryView());
    cell->setAccessoryEnabled(false);
    cell->setAccessoryEnabled(true);
    EXPECT_FALSE(cell->accessoryView());

    cell->showDetailPlaceHolder();
    EXPECT_EQ(cell->detailTextLabel()->text(), "点击选择");
}

TEST(ProfileUpdate, OutcomeOfAnAnswer) {
    // Builds an answer with both levels filled, container and result. The "no result record" case
    // skips this helper and passes a bare container instead. The message is optional so that an
    // absent one and an empty one can be tried apart.
    auto status = [](int code, std::optional<std::string> message) {
        auto answer = std::make_shared<YVStatusContainerObject>();
        answer->result = std::make_shared<YVStatusObject>();
        answer->result->status = code;
        answer->result->message = std::move(message);
        return answer;
    };
    // A `failure` of nullopt means the change was accepted. There are two fallback texts: one for
    // an answer that has no result record or is missing altogether, the other for a non-zero
    // status whose message is absent or empty. Status 7 with a message gives that message
    // unchanged.
    struct Case {
        const char* what;
        std::shared_ptr<TMSerializable> answer;
        std::optional<std::string> failure;
    } cases[] = {
        {"no answer", nullptr, "服务器数据不可用"},
        {"no result record", std::make_shared<YVStatusContainerObject>(), "服务器数据不可用"},
        {"status 0", status(0, std::nullopt), std::nullopt},
        {"a refusal with a message", status(7, "简介含有不允许的内容"), "简介含有不允许的内容"},
        {"a refusal without one", status(3, std::nullopt), "服务器数据错误"},
        {"an empty message", status(3, ""), "服务器数据错误"},
        {"a signed-out status is a failure too", status(101, "请登录"), "请登录"},
    };
    for (const auto& c : cases) EXPECT_EQ(YVProfileUpdate::failureText(c.answer), c.failure) << c.what;
}

TEST_F(Editors, GenderRowsFollowTheGivenGender) {
    // Three kinds of input are told apart. A known gender checks its row, an unset one leaves the
    // texts in the cell's own textLabel beside the arrow, and a set but unknown one, even an empty
    // string, moves the texts to firstLabel without checking either row.
    struct Case {
        std::optional<std::string> given;
        bool textOnTheLeft;  // in firstLabel, arrows removed
        int checked;         // -1: none
    } cases[] = {
        {"男", true, 0}, {"女", true, 1}, {std::nullopt, false, -1}, {"", true, -1}, {"保密", true, -1},
    };
    for (const auto& c : cases) {
        auto editor = std::make_shared<YVGenderSetupViewController>();
        editor->selectedGender = c.given;
        open(editor);
        EXPECT_EQ(editor->title(), "性别");
        for (int row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<YVFixedTableViewCell>(editor->fixedTableView->fixedCellAt(0, row));
            ASSERT_TRUE(cell);
            const std::string text = row == 0 ? "男" : "女";
            EXPECT_EQ(cell->firstLabel->text(), c.textOnTheLeft ? text : "") << text;
            EXPECT_EQ(cell->textLabel()->isHidden(), c.textOnTheLeft) << text;
            EXPECT_EQ(!cell->accessoryView(), c.textOnTheLeft) << text;
            // A mark view that was never created counts as unchecked, just as a hidden one does,
            // so the test accepts either way of showing no mark.
            const bool checked = cell->chooseImageView && !cell->chooseImageView->isHidden();
            EXPECT_EQ(checked, c.checked == row) << text << " given " << c.given.value_or("(none)");
        }
        // Each case pushes its own editor, so the previous one is taken off the stack first.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(Editors, GenderSendsTheTappedChoiceAndPopsWhenAccepted) {
    // The editor opens with "男" given, so the first and third passes tap the row that is already
    // checked. They must still send a request: choosing the current value is not skipped.
    for (const auto& [row, value] : {std::pair{0, "male"}, std::pair{1, "female"}, std::pair{0, "male"}}) {
        auto editor = std::make_shared<YVGenderSetupViewController>();
        editor->selectedGender = "男";
        open(editor);
        ASSERT_TRUE(editor->fixedTableView->fixedCellAt(0, row)->performSelectingAction());
        // Checked before the answer is awaited: the loading state has to be up as soon as the tap
        // returns.
        EXPECT_TRUE(TMMessageCenter::defaultCenter()->isShowLoading());
        ASSERT_TRUE(answered(editor->submitter));
        settle();
        // The whole field list is compared, so an additional field in the request would fail the
        // test as well as a wrong value.
        EXPECT_EQ(lastFields(), (std::vector<std::pair<std::string, std::string>>{{"gender", value}}));
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_FALSE(TMMessageCenter::defaultCenter()->isShowLoading());
    }
    // One notification for each accepted change, three taps in all.
    EXPECT_EQ(updates, 3);
}

// Runs the failing answers through the gender editor. Status 102 without a message ends in the
// same text as status 2, so a signed-out status gets no separate treatment here.
TEST_F(Editors, EveryEditorKeepsItsScreenOnAFailure) {
    struct Case {
        const char* what;
        Reply reply;
        std::string text;
    } cases[] = {
        {"refused with a message", Reply::text(usertest::statusXML(4, "修改太频繁")), "修改太频繁"},
        {"refused without one", Reply::text(usertest::statusXML(2)), "服务器数据错误"},
        {"signed-out status", Reply::text(usertest::statusXML(102)), "服务器数据错误"},
        {"no result record", Reply::text("<?xml version=\"1.0\"?><yovena></yovena>"), "服务器数据不可用"},
    };
    for (const auto& c : cases) {
        // Registering the path again replaces its reply, so the next request gets the answer of
        // this case.
        server.on(kSetUserPath, c.reply);
        auto editor = std::make_shared<YVGenderSetupViewController>();
        open(editor);
        editor->fixedTableView->fixedCellAt(0, 1)->performSelectingAction();
        ASSERT_TRUE(answered(editor->submitter)) << c.what;
        // The toast is read after only a short settle. The longer settle that closes the loop
        // keeps this case's toast apart from the next one's.
        settle(0.1);
        EXPECT_EQ(usertest::toast(), c.text) << c.what;
        EXPECT_EQ(nav->topViewController(), editor) << c.what;
        EXPECT_FALSE(TMMessageCenter::defaultCenter()->isShowLoading()) << c.what;
        nav->popToRootViewControllerAnimated(false);
        settle(3);
    }
    EXPECT_EQ(updates, 0);
}

// A second tap replaces the editor's submitter while the first request is unanswered. The delegate
// method must therefore compare its sender with the current submitter, and only the current one
// may end the change.
TEST_F(Editors, AnAnswerToAReplacedRequestIsIgnored) {
    auto editor = std::make_shared<YVGenderSetupViewController>();
    open(editor);
    editor->fixedTableView->fixedCellAt(0, 0)->performSelectingAction();
    // Holding the first submitter keeps it alive after the editor replaces it. Its address then
    // cannot be reused by the second one, which makes the inequality below meaningful and
    // `first.get()` valid for the late call.
    auto first = editor->submitter;
    editor->fixedTableView->fixedCellAt(0, 1)->performSelectingAction();
    ASSERT_NE(first, editor->submitter);
    // Delivers a timeout by hand in the name of the replaced request. The editor has to stay on
    // screen and still accept the second answer, which pops it.
    editor->submitterDidFinishLoadWithError(first.get(), NSError{"NSURLErrorDomain", -1001, "请求超时"});
    EXPECT_EQ(nav->topViewController(), editor);
    ASSERT_TRUE(answered(editor->submitter));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

// ---- region ----

namespace {

// Mixes both ways of naming a place. The location inside `comment` must not turn up as a sub-place
// of "A". "New York" contains a space itself, although spaces also join the parts of a path, and
// "香港" is a leaf on the first level.
constexpr const char* kRegionTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<places>
  <location name="A">
    <comment>skipped with its content<location name="X"/></comment>
    <location><name>B</name>
      <location name="C"/>
      <location name="New York"/>
    </location>
    <location name="B2"/>
  </location>
  <location><name>香港</name></location>
</places>
)";

// Points the resource folder at a sandbox copy holding the small tree above, and restores it in
// the destructor because the setting is static and would otherwise reach later tests. The helpers
// act on whichever region level is on top of the stack, so a test walks down the tree by repeated
// taps.
class RegionEditor : public Editors {
protected:
    RegionEditor() {
        const std::string folder = testenv::sandbox() + "/regions";
        std::filesystem::create_directories(folder);
        // The file has to be written before a test opens the first level, whose rows are read from
        // it.
        yv::Files::writeAtomically(folder + "/locations.xml", kRegionTree);
        yv::Resources::setFolder(folder);
    }
    ~RegionEditor() override { yv::Resources::setFolder(original); }

    // Null when the top screen is not a region level, for example after an accepted change has
    // returned to the screen below.
    std::shared_ptr<YVLocationSetupViewController> level() const {
        return std::dynamic_pointer_cast<YVLocationSetupViewController>(nav->topViewController());
    }
    // Asks the level for the cell directly, as its table would, with the row in section 0. A
    // region level must be on top, since the result of level() is used unchecked.
    std::shared_ptr<YVLocationSetupViewCell> cell(int row) const {
        auto l = level();
        return std::dynamic_pointer_cast<YVLocationSetupViewCell>(
            l->tableViewCellForRowAtIndexPath(l->fixedTableView.get(), NSIndexPath::indexPathForRowInSection(row, 0)));
    }
    // No cell, no mark view and a hidden mark view all count as unchecked.
    bool checked(int row) const {
        auto c = cell(row);
        return c && c->chooseImageView && !c->chooseImageView->isHidden();
    }
    // Selects the row through the table's delegate method and settles. A place with sub-places has
    // then pushed the next level, so the following level() call returns that one, while a leaf has
    // started its request.
    void tap(int row) {
        auto l = level();
        l->tableViewDidSelectRowAtIndexPath(l->fixedTableView.get(), NSIndexPath::indexPathForRowInSection(row, 0));
        settle();
    }
    // The region is set before the editor is shown, so the rows can be marked from the start.
    // nullopt stands for a user without a region.
    std::shared_ptr<YVLocationSetupViewController> openFirstLevel(std::optional<std::string> region) {
        auto first = std::make_shared<YVLocationSetupViewController>();
        first->selectedLocation = std::move(region);
        open(first);
        return first;
    }

    // Member initialisers run before the constructor body, so this holds the folder as it was
    // before the fixture switches it.
    std::string original = yv::Resources::folder();
};

}  // namespace

TEST_F(RegionEditor, ReadsNamesFromAttributesAndChildElements) {
    // Parses the text directly, without the file. This local `root` hides the fixture's root view
    // controller of the same name; its `location` list is the first level.
    auto root = YVLocationSetupObject::readTree(kRegionTree);
    ASSERT_EQ(root->location.size(), 2u);
    EXPECT_EQ(root->location[0]->name, "A");
    EXPECT_EQ(root->location[1]->name, "香港");
    ASSERT_EQ(root->location[0]->location.size(), 2u);  // the comment's place is skipped
    EXPECT_EQ(root->location[0]->location[0]->name, "B");
    EXPECT_EQ(root->location[0]->location[0]->location.size(), 2u);
    EXPECT_TRUE(root->location[1]->location.empty());
}

TEST_F(RegionEditor, CheckMarksFollowTheWholePath) {
    // A leaf is checked only when the region equals its whole path joined by single spaces. "C"
    // alone lacks the upper levels, "A B" stops at a place that has sub-places, and "A  B C"
    // differs by one extra space, so none of them checks a row.
    struct Case {
        std::optional<std::string> region;
        bool hongKong;  // first-level leaf
        bool c;         // third-level leaf "A B C"
    } cases[] = {
        {"香港", true, false},    {"A B C", false, true}, {"C", false, false},
        {"A  B C", false, false}, {"A B", false, false},  {std::nullopt, false, false},
    };
    for (const auto& k : cases) {
        openFirstLevel(k.region);
        // Row 0 is "A", which stays unmarked even when the region lies beneath it, as with "A B
        // C".
        EXPECT_FALSE(checked(0));
        EXPECT_FALSE(cell(0)->accessoryView()->isHidden());  // a place with sub-places shows its arrow
        EXPECT_EQ(checked(1), k.hongKong) << k.region.value_or("(none)");
        EXPECT_TRUE(cell(1)->accessoryView()->isHidden());
        // Two taps on row 0 lead through "A" to "B", so the rows checked next are "C" and "New
        // York".
        tap(0);
        tap(0);
        ASSERT_EQ(level()->currentSelection, "A B");
        EXPECT_EQ(checked(0), k.c) << k.region.value_or("(none)");
        EXPECT_FALSE(checked(1));
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(RegionEditor, SendsTheJoinedPathAndReturnsBelowEveryLevel) {
    // `taps` holds one row for each successive level: {0, 0, 1} picks "A", then "B", then "New
    // York", and sends "A B New York".
    struct Case {
        std::vector<int> taps;
        std::string sent;
    } cases[] = {
        {{1}, "香港"},
        {{0, 0, 0}, "A B C"},
        {{0, 0, 1}, "A B New York"},
        {{0, 1}, "A B2"},
    };
    for (const auto& c : cases) {
        // A plain screen between the root and the first level. Without it, returning to the root
        // and returning to the screen beneath the levels would look the same.
        auto below = std::make_shared<UIViewController>();
        nav->pushViewController(below, false);
        openFirstLevel("北京 海淀");
        std::shared_ptr<YVLocationSetupViewController> last;
        for (int row : c.taps) {
            // Taken before the tap, because the tapped level owns the submitter and may already be
            // off the stack when the tap has settled.
            last = level();
            ASSERT_TRUE(last);
            tap(row);
        }
        ASSERT_TRUE(answered(last->submitter));
        settle();
        EXPECT_EQ(lastFields(), (std::vector<std::pair<std::string, std::string>>{{"location", c.sent}}));
        EXPECT_EQ(nav->topViewController(), below) << c.sent;
        nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_EQ(updates, 4);
}

TEST_F(RegionEditor, ARefusalKeepsTheLevel) {
    server.on(kSetUserPath, Reply::text(usertest::statusXML(5, "地区太长了")));
    openFirstLevel(std::nullopt);
    // Row 0 opens "A", and row 1 there is the leaf "B2", so the second tap sends the request that
    // is refused.
    tap(0);
    tap(1);
    auto second = level();
    ASSERT_TRUE(answered(second->submitter));
    settle(0.1);
    EXPECT_EQ(usertest::toast(), "地区太长了");
    EXPECT_EQ(nav->topViewController(), second);
    // Root, first level and second level: the refusal popped none of them.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(RegionEditor, AMissingFileGivesAnEmptyTable) {
    // The test never creates this folder. The editor must still end up with a list that exists and
    // is empty, which gives a table of 0 rows.
    yv::Resources::setFolder(testenv::sandbox() + "/nowhere");
    auto first = openFirstLevel("北京 海淀");
    ASSERT_TRUE(first->locations);
    EXPECT_TRUE(first->locations->empty());
    EXPECT_EQ(first->tableViewNumberOfRowsInSection(first->fixedTableView.get(), 0), 0);
}

TEST_F(RegionEditor, TheBundledFileHoldsTheDemoUsersRegion) {
    // Undoes the fixture's switch so that the bundled tree is read in place of the sandbox copy.
    yv::Resources::setFolder(original);
    openFirstLevel("北京 海淀");
    ASSERT_TRUE(level()->locations);
    EXPECT_GT(level()->locations->size(), 10u);
    EXPECT_EQ(level()->locations->front()->name, "北京");
    tap(0);
    bool found = false;
    // Looks for a mark on any row, so the test does not depend on where the district stands in the
    // bundled list.
    for (size_t row = 0; row < level()->locations->size(); ++row) found = found || checked(static_cast<int>(row));
    EXPECT_TRUE(found);
}

// ---- introduction ----

TEST(IntroductionEditor, OpeningTextIsCutAtACharacterBoundary) {
    // The limit is 40 UTF-16 units: "字" takes one, "😀" two. 39 characters plus a picture make 41,
    // and since the pair may not be split the whole picture goes, leaving 39. 25 pictures make 50
    // units and are cut to 20 pictures, exactly 40.
    struct Case {
        const char* what;
        std::string stored;
        size_t units;
    } cases[] = {
        {"short", "有问必答", 4},
        {"exactly 40", editorRepeat("字", 40), 40},
        {"45 characters", editorRepeat("字", 45), 40},
        {"a pair across the limit", editorRepeat("字", 39) + "😀", 39},
        {"pairs only", editorRepeat("😀", 25), 40},
    };
    for (const auto& c : cases) {
        const std::string text = YVIntroductionSetupViewController::openingText(c.stored);
        EXPECT_EQ(yv::Text::utf16Length(text), c.units) << c.what;
        // rfind with start 0 can match only at the very beginning, so this is a starts-with check.
        EXPECT_EQ(c.stored.rfind(text, 0), 0u) << c.what;  // a prefix, whole characters only
    }
}

TEST_F(Editors, IntroductionLengthDecidesWhetherItIsSent) {
    // Typed text is not cut the way the opening text is: over the limit it is refused as a whole
    // and stays in the field. An empty text is a valid change and is sent.
    struct Case {
        const char* what;
        std::string typed;
        bool sent;
    } cases[] = {
        {"empty", "", true},
        {"40 units", editorRepeat("字", 40), true},
        {"41 units", editorRepeat("字", 41), false},
        {"20 pictures are 40 units", editorRepeat("😀", 20), true},
        {"21 pictures", editorRepeat("😀", 21), false},
    };
    for (const auto& c : cases) {
        auto editor = std::make_shared<YVIntroductionSetupViewController>();
        editor->introduction = editorRepeat("旧", 45);
        open(editor);
        EXPECT_EQ(editor->inputView->textView->text(), editorRepeat("旧", 40));
        editor->inputView->textView->setText(c.typed);
        // Setting the text from code stands in for typing, so the count is refreshed explicitly
        // before the label is read.
        editor->inputView->updateCountLabel();
        editor->saveButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
        if (c.sent) {
            ASSERT_TRUE(answered(editor->submitter)) << c.what;
            settle();
            EXPECT_EQ(lastFieldValue("introduction"), c.typed) << c.what;
            EXPECT_EQ(nav->topViewController(), root) << c.what;
        } else {
            // No submitter may exist at all, which shows that the length is checked before any
            // request is made.
            EXPECT_FALSE(editor->submitter) << c.what;
            auto alert = UIAlertView::visibleAlertView();
            ASSERT_TRUE(alert) << c.what;
            EXPECT_EQ(alert->message(), "您所编辑的内容长度超过字数限制。");
            // The label goes below zero past the limit: 41 units show -1, and 21 pictures, 42
            // units, show -2. The cast to a signed type keeps the expected value from wrapping
            // round.
            EXPECT_EQ(editor->inputView->countLabel->text(),
                      std::to_string(40 - static_cast<int64_t>(yv::Text::utf16Length(c.typed))));
            ASSERT_TRUE(alert->tapButtonAtIndex(0));  // "知道了" changes nothing
            settle();
            EXPECT_FALSE(editor->submitter) << c.what;
            EXPECT_EQ(nav->topViewController(), editor) << c.what;
            EXPECT_EQ(editor->inputView->textView->text(), c.typed) << c.what;
            // A refused text leaves the editor open, so it is removed by hand; after an accepted
            // one the stack is already back at the root.
            nav->popToRootViewControllerAnimated(false);
        }
    }
}

// The first half leaves through the editor's own back method, which asks before dropping the text.
// The second half answers the navigation bar's question whether it may pop, and that path says yes
// without an alert although the text was changed too.
TEST_F(Editors, IntroductionLeavesByTheBarWithoutAskingAndAsksOtherwise) {
    auto editor = std::make_shared<YVIntroductionSetupViewController>();
    open(editor);
    editor->inputView->textView->setText("新的简介");
    editor->onBackButtonClicked();
    auto alert = UIAlertView::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "是否要保存修改？");
    ASSERT_TRUE(alert->tapButtonAtIndex(0));  // "不保存"
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    // Declining to save must not send anything.
    EXPECT_EQ(server.requestCountTo(kSetUserPath), 0u);

    auto again = std::make_shared<YVIntroductionSetupViewController>();
    open(again);
    again->inputView->textView->setText("改过了");
    // The call gets neither a bar nor an item, so the method has to decide without them.
    EXPECT_TRUE(again->navigationBarShouldPopItem(nullptr, nullptr));
    settle();
    EXPECT_FALSE(UIAlertView::visibleAlertView());
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Editors, IntroductionRefusedKeepsTheTypedText) {
    server.on(kSetUserPath, Reply::text(usertest::statusXML(7, "简介含有不允许的内容")));
    auto editor = std::make_shared<YVIntroductionSetupViewController>();
    // An unset introduction must open as an empty field, not as some prompt text the user would
    // have to delete.
    editor->introduction = std::nullopt;
    open(editor);
    EXPECT_EQ(editor->inputView->textView->text(), "");
    editor->inputView->textView->setText("不合适的话");
    // Calls the submit method directly; the length test above goes through the save button.
    editor->onSubmit();
    ASSERT_TRUE(answered(editor->submitter));
    settle(0.1);
    EXPECT_EQ(usertest::toast(), "简介含有不允许的内容");
    EXPECT_EQ(editor->inputView->textView->text(), "不合适的话");
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(updates, 0);
}
