// The question box in its two modes, and the two screens that show a channel's list: the
// category screen sliding its list aside to uncover the box and reloading with the box's choice,
// the keyword screen with its title, picker and keyword editor, their notifications while
// visible, their bars and their gesture rule.
#include <nlohmann/json.hpp>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "Yovenaiphone/answertab/YVAdeptQuestionViewController.h"
#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/answertab/YVDadaSelectQuestionTypeViewController.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// Fixture that serves canned answers for the categories and both question lists. They are
// registered in the constructor because the screens send their requests as soon as they are shown;
// a test that needs a different answer replaces it before pushing.
class QuestionBox : public AnswertabTest {
protected:
    std::shared_ptr<UINavigationController> nav;

    QuestionBox() {
        server.on("/front/categories", Reply::text(answerXML(categoriesXML())));
        server.on("/front/catquestions", Reply::text(answerXML(questionsXML(0, 10))));
        server.on("/front/recquestions", Reply::text(answerXML(questionsXML(0, 6, "r"))));
    }
    // The screen pushed over a root page, as the hub pushes it.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        // Every call starts a new stack with an empty root page, so cases in a loop do not pile
        // up. The pushed screen is the second controller, which the stack counts below rely on.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        nav->pushViewController(screen, false);
        settle(0.5);
        return screen;
    }
    // Opens the box in keyword mode (1) or category mode (2). The kind is set before the push,
    // since that is when the box loads its content.
    std::shared_ptr<YVDadaQuestionBoxViewController> box(int64_t kind) {
        auto b = std::make_shared<YVDadaQuestionBoxViewController>();
        b->contentKind = kind;
        return push(b);
    }
    // Delivers the text the way the screens receive it, as the notification's object wrapped in a
    // TextObject.
    static void post(const char* name, const std::string& text) {
        NSNotificationCenter::defaultCenter().postNotificationName(name, std::make_shared<yv::TextObject>(text));
    }
};

// Each section as "title[rows]" ("+" after the title when it starts open).
std::vector<std::string> sections(const ExpandTableViewController& chooser) {
    std::vector<std::string> out;
    for (const auto& info : chooser.sectionInfoArray) {
        std::string s = info->sectionTitle + (info->open ? "+" : "") + "[";
        // A section without rows ends as "[]", and a row without a name adds an empty text but
        // keeps its comma, so the number of rows can still be read off the result.
        for (size_t i = 0; i < info->dataArray.size(); ++i) s += (i ? "," : "") + info->dataArray[i]->name.value_or("");
        out.push_back(s + "]");
    }
    return out;
}

}  // namespace

TEST_F(QuestionBox, RowsOfEachMode) {
    struct Case {
        const char* what;
        int64_t kind;
        bool signedIn;
        std::vector<std::string> keywords;
        std::vector<std::string> rows;
        bool haveKeys;
    };
    // Signed out gives the same rows as signed in without keywords. In category mode every channel
    // ends with its own "全部问题" row, besides the section of that name at the top, which has no
    // rows.
    const Case cases[] = {
        {"keywords", 1, true, {"摄影", "旅行"}, {"全部擅长+[摄影,旅行]", "猜你喜欢[]"}, true},
        {"no keywords", 1, true, {}, {"猜你喜欢[]", "添加擅长关键词[]"}, false},
        {"signed out", 1, false, {}, {"猜你喜欢[]", "添加擅长关键词[]"}, false},
        {"categories", 2, false, {}, {"全部问题[]", "数码[手机,电脑,全部问题]", "生活[美食,全部问题]"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.signedIn)
            signIn(2, c.keywords);
        else
            signOut();
        // Drops the requests of earlier cases, so the count below covers this box only.
        server.clearRequests();
        auto b = box(c.kind);
        EXPECT_EQ(sections(*b->expandTableView), c.rows);
        EXPECT_EQ(b->expandTableView->haveKeys, c.haveKeys);
        EXPECT_EQ(b->expandTableView->view()->frame().origin.x, 40);
        EXPECT_FALSE(b->failureLabel && !b->failureLabel->isHidden());
        // Keyword mode builds its rows from the signed-in user and must not ask the server for
        // categories; category mode asks exactly once.
        EXPECT_EQ(server.requestsTo("/front/categories").size(), c.kind == 1 ? 0u : 1u);
        if (c.kind == 2) {
            // The closing row of a channel shows "全部问题" but keeps the channel's own name and ID
            // beside it, which tells it apart from the same row in other channels.
            auto& all = *b->expandTableView->sectionInfoArray[1]->dataArray.back();
            EXPECT_EQ(all.realName, "数码");
            EXPECT_EQ(all.dataID, "101");
        }
    }
}

// Four ways for the category request to go wrong. Only a readable answer without categories has a
// fixed message; for the other three any toast will do, since its wording depends on the failure.
TEST_F(QuestionBox, CategoryFailuresAreShownAndTheChooserStays) {
    struct Case {
        const char* what;
        Reply reply;
        bool dataError;
    };
    const std::string whole = answerXML(categoriesXML());
    const Case cases[] = {
        {"no categories", Reply::text(answerXML("")), true},
        {"no answer", Reply::closing(), false},
        {"random bytes", Reply::text("\x8f<\xfe garbage"), false},
        {"answer cut in half", Reply::text(whole.substr(0, whole.size() / 2)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the fixture's good answer, and has to come before the box is pushed.
        server.on("/front/categories", c.reply);
        auto b = box(2);
        if (c.dataError) {
            EXPECT_EQ(toast(), "数据错误，请稍候重试.");
        } else {
            EXPECT_NE(toast(), "");
        }
        EXPECT_TRUE(b->expandTableView->sectionInfoArray.empty());
        // The box, empty, says why after the toast has gone, right of the slid list's strip.
        settle(5);
        EXPECT_EQ(toast(), "");
        // The toast is gone by now, so this label is what still explains the empty box.
        ASSERT_TRUE(b->failureLabel);
        EXPECT_EQ(b->failureLabel->text(), YVDadaQuestionBoxViewController::kLoadFailed);
        EXPECT_FALSE(b->failureLabel->isHidden());
        // The last subview is drawn on top, so the chooser cannot cover the label.
        EXPECT_EQ(b->view()->subviews().back(), b->failureLabel) << "over the chooser";
        // Converting to a null view gives window coordinates, which can be compared with the
        // 46-point strip that the slid list leaves on the left.
        const CGRect seen = b->failureLabel->convertRectToView(b->failureLabel->bounds(), nullptr);
        EXPECT_GE(seen.origin.x, 46);
        EXPECT_TRUE(CGRectContainsRect(window->bounds(), seen));
    }
}

// Follows the list out and back by its three routes: the button, the same button at its moved
// position, and the swipe handler. While the list is aside it takes no touches and a swipe
// recogniser exists; both are undone on return.
TEST_F(QuestionBox, TheSlideButtonTogglesTheListAside) {
    auto screen = push(std::make_shared<YVCategoryQuestionViewController>());
    EXPECT_EQ(screen->navigationBar->customItem->title(), "全部问题");
    ASSERT_EQ(screen->navigationBar->items().size(), 2u);
    EXPECT_EQ(screen->navigationBar->items()[0]->title(), "答答");
    EXPECT_EQ(screen->rightButton->frame(), CGRectMake(275, 27, 46, 30));
    EXPECT_EQ(screen->boxView->view()->superview().get(), screen->view().get());
    // The first subview is drawn lowest, so the list hides the box until it slides away.
    EXPECT_EQ(screen->view()->subviews().front(), screen->boxView->view()) << "the box lies underneath";
    auto table = screen->contentView->tableView;

    screen->rightButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle(0.4);
    // Slid aside but for 46 points: the box shows, and so does the slide button.
    EXPECT_EQ(screen->contentView->view()->transform().tx, -(320 - 46));
    EXPECT_EQ(screen->navigationBar->transform().tx, -(320 - 46));
    EXPECT_FALSE(table->isUserInteractionEnabled());
    ASSERT_TRUE(screen->swipe);
    EXPECT_TRUE(screen->isSlid());
    const CGRect chooser = screen->boxView->expandTableView->view()->frame();
    EXPECT_LE(chooser.origin.x, 46) << "the box's chooser starts under the list's strip";
    // Measured on screen, with the slide included: the button's centre at 275 + 23 = 298 moves by
    // -(320 - 46) = -274 and ends at 24, inside the strip that stays visible.
    const CGPoint button = yv::UITouchSimulation::screenCenterOf(*screen->rightButton);
    EXPECT_GT(button.x, 0);
    EXPECT_LT(button.x, 46);

    // The button, still in reach, slides the list back.
    yv::UITouchSimulation::tap(button);
    settle(0.4);
    EXPECT_EQ(screen->contentView->view()->transform(), CGAffineTransformIdentity);
    EXPECT_EQ(screen->navigationBar->transform(), CGAffineTransformIdentity);
    EXPECT_TRUE(table->isUserInteractionEnabled());
    EXPECT_FALSE(screen->swipe);

    // A swipe brings it back as well.
    screen->moveToLeft();
    settle(0.4);
    screen->doSwipe();
    settle(0.4);
    EXPECT_FALSE(screen->isSlid());
}

TEST_F(QuestionBox, ABoxChoiceRetitlesAndReloadsOnlyWhileSlid) {
    auto screen = push(std::make_shared<YVCategoryQuestionViewController>());
    // Pushing the screen has already loaded the list once; that request must not be mistaken for a
    // reload.
    server.clearRequests();
    post("refreshDataByNoti", "102");
    settle(0.5);
    EXPECT_TRUE(server.requestsTo("/front/catquestions").empty()) << "not slid: not even a reload";

    screen->moveToLeft();
    settle(0.4);
    // The row "手机" under "数码", chosen in the box.
    auto chooser = screen->boxView->expandTableView;
    // Section 1 is opened first, so its rows are there when row 0 is chosen.
    chooser->sectionHeaderViewSectionOpened(nullptr, 1);
    chooser->tableViewDidSelectRowAtIndexPath(chooser->tableView.get(), NSIndexPath{1, 0});
    settle(0.5);
    EXPECT_EQ(screen->navigationBar->customItem->title(), "手机");
    // A choice also brings the list back, so the test has to slide it aside again before the next
    // one.
    EXPECT_FALSE(screen->isSlid());
    EXPECT_TRUE(screen->contentView->tableView->isUserInteractionEnabled());
    auto requests = server.requestsTo("/front/catquestions");
    // Exactly one request: the retitling and the reload started by one choice must not each fetch
    // the list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("category"), "10101");

    // "全部问题" of the box: all questions again.
    screen->moveToLeft();
    settle(0.4);
    server.clearRequests();
    // The top section has no rows, so its header makes the choice itself. The category goes out
    // empty, where a row sends its own ID.
    chooser->sectionHeaderViewSectionDirectly(nullptr, 0);
    settle(0.5);
    EXPECT_EQ(screen->navigationBar->customItem->title(), "全部问题");
    ASSERT_EQ(server.requestsTo("/front/catquestions").size(), 1u);
    EXPECT_EQ(server.requestsTo("/front/catquestions")[0].queryValue("category"), "");
}

TEST_F(QuestionBox, TheScreensHearTheirNotificationsOnlyWhileVisible) {
    auto screen = push(std::make_shared<YVCategoryQuestionViewController>());
    // The screen is on top here, so the new title must arrive at once.
    post("changeTitleName", "新标题");
    EXPECT_EQ(screen->navigationBar->customItem->title(), "新标题");
    post("gotoGuestStatue", "2002");
    settle(0.5);
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // Covered by the user's page: the screen hears nothing and its request was let go.
    EXPECT_FALSE(screen->contentView->categoryQuestionProvider->delegate());
    post("changeTitleName", "又一个");
    post("gotoGuestStatue", "2003");
    settle(0.5);
    EXPECT_EQ(screen->navigationBar->customItem->title(), "新标题");
    // Root, screen and the first user's page. A screen still listening while covered would have
    // pushed a fourth.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Back on top: once each again.
    nav->popViewControllerAnimated(false);
    settle(0.2);
    // A registration left over from the first appearance would make the screen hear this twice and
    // push two pages, giving four controllers instead of three.
    post("gotoGuestStatue", "2004");
    settle(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(QuestionBox, TheBackArrowPopsTheScreen) {
    auto screen = push(std::make_shared<YVCategoryQuestionViewController>());
    EXPECT_TRUE(screen->navigationBarShouldPopItem(screen->navigationBar.get(), nullptr));
    settle(0.5);
    // Only the root page is left.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(QuestionBox, GesturesBeginOnlyOnAStackOfTwoOutsideTransitions) {
    auto screen = push(std::make_shared<YVCategoryQuestionViewController>());
    EXPECT_TRUE(screen->gestureRecognizerShouldBegin(nullptr));
    // Pushed with animation and checked without any wait, so the transition is still under way.
    nav->pushViewController(std::make_shared<UIViewController>(), true);
    EXPECT_FALSE(screen->gestureRecognizerShouldBegin(nullptr)) << "during the transition";
    settle(0.5);
    // Leaves the screen as the only controller, with no page beneath it to go back to.
    nav->setViewControllers({screen}, false);
    settle(0.1);
    EXPECT_FALSE(screen->gestureRecognizerShouldBegin(nullptr)) << "alone on the stack";
}

// The title is chosen once, when the screen loads: "猜你喜欢" without keywords, "全部擅长" with some.
TEST_F(QuestionBox, TheKeywordScreenTitleFollowsTheKeywordsAtLoading) {
    struct Case {
        std::vector<std::string> keywords;
        const char* title;
        const char* path;
    };
    const Case cases[] = {{{}, "猜你喜欢", "auto"}, {{"摄影"}, "全部擅长", "uid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        signIn(2, c.keywords);
        auto screen = push(std::make_shared<YVAdeptQuestionViewController>());
        EXPECT_EQ(screen->navigationBar->customItem->title(), c.title);
        EXPECT_EQ(screen->contentView->contentKind, 1);
        // The user now has keywords in both cases, and the screen is told that it appears again.
        // The title must stay as loaded, even for the case that began with none.
        YVLoginManager::sharedLoginManager()->userObject->keyword = {"摄影", "旅行"};
        screen->viewWillAppear(false);
        EXPECT_EQ(screen->navigationBar->customItem->title(), c.title) << "not updated later";
    }
}

// The same button that slides the list on the category screen pushes the type picker here.
TEST_F(QuestionBox, TheKeywordScreenOpensThePickerAndTheKeywordEditor) {
    signIn(2, {"摄影"});
    auto screen = push(std::make_shared<YVAdeptQuestionViewController>());
    screen->rightButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVDadaSelectQuestionTypeViewController>(nav->topViewController()));
    EXPECT_FALSE(screen->isSlid()) << "its list never slides";
    // The screen has to be on top again before the next notification is posted, because it listens
    // only while visible.
    nav->popViewControllerAnimated(false);
    settle(0.2);

    post("gotoAddKeyWordsNoti", "猜你喜欢");
    settle(0.5);
    auto editor = std::dynamic_pointer_cast<YVKeywordSetupViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    // The editor starts with the signed-in user's keywords; the text sent with the notification
    // does not end up among them.
    EXPECT_EQ(editor->keywords, std::vector<std::string>{"摄影"});
}
