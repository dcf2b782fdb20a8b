// The expandable chooser: sections by their records' flags, opening and closing with their row
// animations, direct and row choices with the record handed to the host, the marks that
// "allDeselect" clears everywhere, the add-keywords and "编辑" roads, offline refusals, and the
// user information answers.
#include <nlohmann/json.hpp>

#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "Yovenaiphone/answertab/YVBoxTableViewCell.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;

namespace {

// All flags start as false, so a record names just the ones that matter to it.
struct Flags {
    bool hasTitle = false, button = false, notKeyWord = false, keyword = false, selected = false;
};

// Builds a record the way the chooser receives it. Entry ids come from the category's name and a
// running number: "数码" with the entries "全部问题" and "手机" gets "数码-0" and "数码-1".
std::shared_ptr<YVCategoryObject> record(const std::string& name, Flags f = {}, std::vector<std::string> entries = {},
                                         const std::string& title = "") {
    auto r = std::make_shared<YVCategoryObject>();
    r->name = name;
    r->hasTitle = f.hasTitle;
    r->ButtonStyle = f.button;
    r->notKeyWord = f.notKeyWord;
    r->ifContentKind = f.keyword;
    r->judgeSelected = f.selected;
    // An empty title leaves the field unset instead of storing an empty string.
    if (!title.empty()) r->title = title;
    int n = 0;
    for (auto& e : entries) {
        auto s = std::make_shared<YVSecondaryCategoryObject>();
        s->name = e;
        // The all-questions entry carries its category's name as its real name, so choosing it can
        // be reported as "数码" although the row reads "全部问题".
        s->realName = e == "全部问题" ? name : e;
        s->dataID = name + "-" + std::to_string(n++);
        r->category2.push_back(s);
    }
    return r;
}

// Stands in for the controller that owns the chooser. It records each choice and counts the other
// two calls, so a test can also prove that a call did not happen.
class Host : public NSObject, public ExpandTableViewControllerDelegate {
public:
    std::vector<nlohmann::json> choices;
    int clears = 0, editors = 0;
    void expandTableViewSelectedWithDic(const nlohmann::json& choice) override { choices.push_back(choice); }
    void gotoSetupKeywordByDelegate() override { ++editors; }
    void expandTableViewClearAllSelectItem() override { ++clears; }
};

class ExpandableChooser : public AnswertabTest {
protected:
    std::shared_ptr<ExpandTableViewController> chooser = ExpandTableViewController::create();
    std::shared_ptr<Host> host = std::make_shared<Host>();

    // May be called again on the same chooser to replace its records. The delegate is set first so
    // that no choice is lost, and the layout pass is needed before headers and cells can be
    // fetched.
    void show(const std::vector<std::shared_ptr<YVCategoryObject>>& records) {
        chooser->delegate = host;
        window->setRootViewController(chooser);
        chooser->reloadWithDataArray(records);
        window->layoutIfNeeded();
        settle();
    }
    // The header is taken from the section's info, which the table fills in when it builds that
    // header. Asking the table first is what makes it exist, though the result of the call is not
    // used.
    SHXSectionHeaderView& header(int64_t section) {
        chooser->tableView->headerViewForSection(section);  // realised while visible
        return *chooser->sectionInfoArray.at(section)->headerView;
    }
    // Calls the header's own toggle in place of a touch, then waits for the row animations, so row
    // counts read afterwards are the final ones.
    void tapHeader(int64_t section) {
        header(section).toggleOpen();
        window->layoutIfNeeded();
        settle(0.4);
    }
    int64_t rows(int64_t section) { return chooser->tableView->numberOfRowsInSection(section); }
    bool markShown(int64_t section) { return !header(section).chooseImg->isHidden(); }
};

}  // namespace

// The rule is a static function, so it is tested without a window or a table. New rows come in
// from the top when no section was open or the new one lies above it; otherwise they come from the
// bottom. The pair 2 and 2 fixes the boundary: an equal index counts as not above.
TEST(ExpandableChooserRules, RowAnimationsFollowTheOrderOfTheSections) {
    struct Case {
        std::optional<int64_t> previous;
        int64_t section;
        UITableViewRowAnimation insert, remove;
    } cases[] = {
        {std::nullopt, 3, UITableViewRowAnimation::Top, UITableViewRowAnimation::Bottom},
        {5, 2, UITableViewRowAnimation::Top, UITableViewRowAnimation::Bottom},
        {2, 5, UITableViewRowAnimation::Bottom, UITableViewRowAnimation::Top},
        {2, 2, UITableViewRowAnimation::Bottom, UITableViewRowAnimation::Top},
    };
    for (const auto& c : cases) {
        auto a = ExpandTableViewController::rowAnimationsForOpening(c.previous, c.section);
        EXPECT_EQ(a.insert, c.insert) << c.section;
        EXPECT_EQ(a.remove, c.remove) << c.section;
    }
}

// The choice's contentKind is "2" for all questions and "1" for the recommended row, keywords and
// "猜你喜欢". The channelId stays empty where no particular channel is meant; for a keyword it is the
// keyword itself.
TEST_F(ExpandableChooser, SectionsChooseDirectlyByFlagsAndFixedTexts_AndHandOverTheirRecord) {
    // A keyword named like a fixed row stays a keyword; a plain record named "全部问题" is all
    // questions; the recommended row is known by its flag, whatever it is called.
    struct Case {
        std::shared_ptr<YVCategoryObject> rec;
        bool canExpand;
        nlohmann::json choice;  // null: no choice handed over
    } cases[] = {
        {record("推荐", {.hasTitle = true, .notKeyWord = true}, {}, "我的擅长"),
         false,
         {{"title", "推荐"}, {"channelId", ""}, {"direct", "true"}, {"contentKind", "1"}}},
        {record("全部问题"),
         false,
         {{"title", "全部问题"}, {"channelId", ""}, {"direct", "true"}, {"contentKind", "2"}}},
        {record("全部问题", {.keyword = true}),
         false,
         {{"title", "全部问题"}, {"channelId", "全部问题"}, {"direct", "true"}, {"contentKind", "1"}}},
        {record("推荐", {.keyword = true}),
         false,
         {{"title", "推荐"}, {"channelId", "推荐"}, {"direct", "true"}, {"contentKind", "1"}}},
        {record("摄影", {.keyword = true}),
         false,
         {{"title", "摄影"}, {"channelId", "摄影"}, {"direct", "true"}, {"contentKind", "1"}}},
        {record("猜你喜欢"),
         false,
         {{"title", "猜你喜欢"}, {"channelId", "猜你喜欢"}, {"direct", "true"}, {"contentKind", "1"}}},
        {record("数码", {}, {"全部问题", "手机"}), true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.rec->name);
        // One host serves every case, so choices left from the previous one would break the count.
        host->choices.clear();
        show({c.rec});
        EXPECT_EQ(header(0).judgeCouldExpand, c.canExpand);
        tapHeader(0);
        // A category with entries only opens when its header is tapped. Its two rows prove that
        // the tap arrived, so the empty list of choices is not just a missed tap.
        if (c.choice.is_null()) {
            EXPECT_TRUE(host->choices.empty());
            EXPECT_EQ(rows(0), 2);
        } else {
            ASSERT_EQ(host->choices.size(), 1u);
            EXPECT_EQ(host->choices[0], c.choice);
            // A direct choice marks its own section in the data and on screen. Both are checked
            // because the header is a separate view that has to follow the flag.
            EXPECT_TRUE(chooser->sectionInfoArray[0]->judgeSelected);
            EXPECT_TRUE(markShown(0));
            EXPECT_TRUE(header(0).arrowImg->isHidden());
        }
    }
}

// openSectionIndex holds the one section opened by a tap. Opening another closes that one and
// moves the index; tapping the open one closes it and clears the index. A section opened by the
// reload never enters it.
TEST_F(ExpandableChooser, AllKeywordsStartsOpen_OpeningAnotherClosesTheTrackedOne) {
    show({record("全部擅长", {}, {"a", "b"}), record("数码", {}, {"全部问题", "手机", "电脑"}),
          record("生活", {}, {"全部问题", "美食"}), record("空", {}, {})});
    // Two rows without a tap: the record named "全部擅长" is opened by the reload itself.
    EXPECT_EQ(rows(0), 2);
    EXPECT_FALSE(chooser->openSectionIndex);

    tapHeader(1);
    EXPECT_EQ(rows(1), 3);
    EXPECT_EQ(chooser->openSectionIndex, 1);
    EXPECT_EQ(rows(0), 2) << "the section opened by the reload is not tracked and stays open";

    tapHeader(2);
    EXPECT_EQ(rows(2), 2);
    EXPECT_EQ(rows(1), 0);
    // The b component of a rotation is the sine of its angle, so its sign tells which way the
    // arrow is turned without fixing the exact angle.
    EXPECT_TRUE(header(1).arrowImg->transform().b > 0) << "the previous header's arrow is back to closed";

    tapHeader(3);  // no entries: opens without rows and without scrolling
    EXPECT_EQ(rows(3), 0);
    EXPECT_EQ(chooser->openSectionIndex, 3);

    tapHeader(3);
    EXPECT_FALSE(chooser->openSectionIndex);
    // This section was closed by the opening of another and not by its own tap, and its button
    // must have followed.
    EXPECT_EQ(header(1).disclosureButton->isSelected(), false);
}

TEST_F(ExpandableChooser, RowChoiceClearsEveryMark_AllQuestionsEntryNamesItsCategory) {
    auto other = ExpandTableViewController::create();  // a second live chooser hears "allDeselect" too
    other->reloadWithDataArray({record("生活", {.selected = true})});
    // This header belongs to no table. It can lose its mark only by hearing the notification
    // itself, which shows that clearing does not depend on the chooser's own list of sections.
    auto otherHeader = SHXSectionHeaderView::loadFromInterfaceFile();
    otherHeader->showChooseImg(true);

    show({record("推荐", {.hasTitle = true, .notKeyWord = true, .selected = true}, {}, "我的擅长"),
          record("数码", {}, {"全部问题", "手机"})});
    // The mark comes from the record's judgeSelected at reload. It is checked first, as its
    // removal below would otherwise prove nothing.
    EXPECT_TRUE(markShown(0));
    tapHeader(1);
    auto cell = chooser->tableView->cellForRowAtIndexPath(NSIndexPath{1, 0});
    ASSERT_TRUE(cell);
    // A simulated touch takes the table's whole selection path, including the step that may refuse
    // a row, which a direct delegate call would skip.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell));
    settle();

    ASSERT_EQ(host->choices.size(), 1u);
    // The title is the entry's real name, "数码", and not its visible text. Entries are reported
    // with direct "false", unlike sections chosen by their header.
    EXPECT_EQ(host->choices[0],
              (nlohmann::json{{"title", "数码"}, {"channelId", "数码-0"}, {"direct", "false"}, {"contentKind", "2"}}));
    EXPECT_EQ(host->clears, 1);
    // The old section and the new entry are checked in the data first, then in the views that show
    // them.
    EXPECT_FALSE(chooser->sectionInfoArray[0]->judgeSelected);
    EXPECT_TRUE(chooser->sectionInfoArray[1]->dataArray[0]->judgeSelected);
    EXPECT_FALSE(markShown(0));
    EXPECT_TRUE(otherHeader->chooseImg->isHidden());
    EXPECT_FALSE(std::static_pointer_cast<YVBoxTableViewCell>(cell)->chooseImg->isHidden());
}

TEST_F(ExpandableChooser, OfflineChoicesAreRefused_OpeningStillWorks) {
    show({record("推荐", {.notKeyWord = true, .selected = true}), record("数码", {}, {"全部问题", "手机"})});
    // The network goes away after the chooser is shown, so the first mark is already in place when
    // the choices are refused.
    setOnline(false);
    tapHeader(0);
    EXPECT_EQ(toast(), "网络不给力");
    EXPECT_TRUE(host->choices.empty());

    // Opening a section needs no request, so it has to work offline; it is also what makes the row
    // below reachable.
    tapHeader(1);
    EXPECT_EQ(rows(1), 2);
    auto cell =
        std::static_pointer_cast<YVBoxTableViewCell>(chooser->tableView->cellForRowAtIndexPath(NSIndexPath{1, 1}));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell));
    settle();
    EXPECT_TRUE(host->choices.empty());
    EXPECT_TRUE(cell->chooseImg->isHidden()) << "a refused row is not selected";
    // The table must not keep the refused row selected either, since the choice in force is still
    // the recommended one.
    EXPECT_FALSE(chooser->tableView->indexPathForSelectedRow());
    EXPECT_TRUE(markShown(0)) << "the current choice keeps its mark";
    EXPECT_TRUE(chooser->sectionInfoArray[0]->judgeSelected);
}

TEST_F(ExpandableChooser, AddKeywordsOpensTheEditorOrTheLogin_AndChangesNoMark) {
    // Records carry state such as judgeSelected, so each showing gets newly built ones and the
    // second half does not inherit changes from the first.
    auto records = [] {
        return std::vector{record("推荐", {.hasTitle = true, .notKeyWord = true, .selected = true}, {}, "我的擅长"),
                           record("添加擅长关键词", {.button = true})};
    };
    show(records());
    // The button's text is fixed and does not come from the record, whose name here is "添加擅长关键词".
    EXPECT_EQ(header(1).titleLabel->text(), "+ 添加擅长");
    EXPECT_TRUE(header(1).chooseImg->isHidden() && header(1).arrowImg->isHidden());
    tapHeader(1);
    EXPECT_EQ(host->editors, 0);
    // Nobody is signed in yet, so the tap presents the login inside a navigation controller and
    // the host is not asked for the editor.
    auto nav = std::dynamic_pointer_cast<UINavigationController>(chooser->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(nav->viewControllers().front()));
    EXPECT_TRUE(markShown(0));
    // The login has to be gone before the second half, because the chooser is still presenting it.
    chooser->dismissViewControllerAnimated(false);
    settle(0.5);

    signIn(2, {"摄影"});
    show(records());
    tapHeader(1);
    EXPECT_EQ(host->editors, 1);
    // The button is an action and not a choice: nothing is handed over and no mark is cleared, so
    // the list behind the chooser stays as it was.
    EXPECT_TRUE(host->choices.empty());
    EXPECT_TRUE(markShown(0));
    EXPECT_EQ(host->clears, 0);
}

TEST_F(ExpandableChooser, EditButtonOnlyAboveMyKeywordsForAUserWithKeywords) {
    // Counts buttons by their text among the container's direct subviews, so a doubled button
    // fails as well as a missing one.
    auto editButtons = [&](int64_t section) {
        int n = 0;
        auto container = chooser->tableView->headerViewForSection(section);
        for (auto& v : container->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->titleLabel()->text() == "编辑") ++n;
        return n;
    };
    // Two conditions have to hold together: the section is titled "我的擅长" and the signed-in user
    // has keywords. The last case meets the second condition but not the first.
    struct Case {
        std::optional<std::vector<std::string>> keywords;  // none: signed out
        std::string title;
        int expected;
    } cases[] = {{std::vector<std::string>{"摄影"}, "我的擅长", 1},
                 {std::vector<std::string>{}, "我的擅长", 0},
                 {std::nullopt, "我的擅长", 0},
                 {std::vector<std::string>{"摄影"}, "分类频道", 0}};
    // The user's state is set before show(), because the header is built from it during the
    // reload.
    for (const auto& c : cases) {
        if (c.keywords)
            signIn(2, *c.keywords);
        else
            signOut();
        show({record("推荐", {.hasTitle = true, .notKeyWord = true}, {}, c.title)});
        // A titled header has the same height with and without the button, so the rows below do
        // not shift when the user changes.
        EXPECT_EQ(chooser->tableView->rectForHeaderInSection(0).size.height, 81);
        EXPECT_EQ(editButtons(0), c.expected) << c.title;
    }
}

TEST_F(ExpandableChooser, ExpiredSessionInTheUserAnswerSignsOutOnce) {
    signIn(2, {"摄影"});
    show({record("推荐", {.notKeyWord = true})});
    auto log = PostLog::start();
    // Only the result is filled in; the answer carries no user. That matters in the last step,
    // where the status alone reports success.
    auto answer = std::make_shared<YVUserContainerObject>();
    answer->result = std::make_shared<YVStatusObject>();
    answer->result->status = 150;
    answer->result->message = "登录已过期";
    chooser->getUserInfoDone(answer);
    settle(0.2);
    EXPECT_EQ(log->logouts, 1);
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->userObject);
    // The message follows the sign-out with a delay: not there after 0.2 seconds, shown after 0.4.
    // Both checks are needed to fix that order.
    EXPECT_EQ(toast(), "");
    settle(0.2);
    EXPECT_EQ(toast(), "登录已过期");

    // Another failing status with an empty message falls back to a general text instead of showing
    // an empty toast.
    answer->result->status = 7;
    answer->result->message = "";
    chooser->getUserInfoDone(answer);
    EXPECT_EQ(toast(), "服务器数据错误");
    // Status 0 without a user is still treated as an error in the data.
    answer->result->status = 0;
    chooser->getUserInfoDone(answer);
    EXPECT_EQ(toast(), "数据错误，请稍候重试.");
}

TEST_F(ExpandableChooser, HeaderLayouts) {
    // The titled keyword header with "编辑", the add-keywords button with its hint, a plain
    // category header.
    signIn(2, {"摄影"});
    show({record("推荐", {.hasTitle = true, .notKeyWord = true, .selected = true}, {}, "我的擅长"),
          record("+ 添加擅长", {.button = true}), record("数码", {}, {"全部问题", "手机"})});
    // Each section is compared with its own stored dump, numbered by section, so the order of the
    // records above has to stay. The comparison returns an empty string on a match; otherwise the
    // failure prints what it returned.
    for (int64_t section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        auto container = chooser->tableView->headerViewForSection(section);
        ASSERT_TRUE(container);
        EXPECT_EQ(testenv::compareWithDump(container->recursiveDescription(), "Yovenaiphone/answertab",
                                           "chooser-header-" + std::to_string(section)),
                  "");
    }
}
