// A channel's question list: the request of each channel and key, the category pages with their
// reference question and cap, the end of the list, the empty state and its way back, failures,
// late answers of replaced requests, the keywords invitation and a row's question.
#include <nlohmann/json.hpp>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/answertab/YVDadaContentSetKeywordsView.h"
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/answertab/YVDataContentMsgGetFailedView.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;
using Request = testenv::TestServer::Request;
using Fields = testenv::TestServer::Fields;

namespace {

// The server replies, the list and its navigation controller live in this fixture. A test sets the
// size of the category, calls open() for the first page and pull() for later ones, then reads
// rows(), footer() and the recorded requests.
class ChannelList : public AnswertabTest {
protected:
    // The handler reads this at each request, so a test may change it between pulls. Set it before
    // open() when the first page depends on it.
    int categoryTotal = 25;  // questions the category has
    std::shared_ptr<YVDadaQuestionContentViewController> list;
    std::shared_ptr<UINavigationController> nav;

    ChannelList() {
        server.on("/front/catquestions", [this](const Request& r) {
            // A request without an offset counts as the first page.
            const int offset = std::stoi(r.queryValue("offset").value_or("0"));
            // Clamping to zero makes a page past the end an empty answer instead of a negative
            // count. With 25 questions, offset 20 gives 5 and offset 30 gives max(0, min(10, -5))
            // = 0.
            const int count = std::max(0, std::min(10, categoryTotal - offset));
            return Reply::text(answerXML(questionsXML(offset, count)));
        });
        // This reply is fixed: it ignores offset, keyword and limit, so the recommended channel's
        // cases look at what was asked and not at what came back.
        server.on("/front/recquestions", Reply::text(answerXML(questionsXML(0, 6, "r"))));
    }
    // Opening already loads the first page, which is why tests clear the recorded requests before
    // counting their own. The kind has to be set before the controller enters the window, because
    // that first request depends on it.
    void open(int64_t kind) {
        list = std::make_shared<YVDadaQuestionContentViewController>();
        list->contentKind = kind;
        nav = std::make_shared<UINavigationController>(list);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        settle(0.3);
    }
    int64_t rows() { return list->tableView->numberOfRowsInSection(0); }
    // Tells three states apart: "none" when there is no footer or it is not in a view tree, "end"
    // when its judgeStatic flag is set, "more" otherwise.
    std::string footer() {
        auto f = list->refreshFooterView();
        if (!f || !f->superview()) return "none";
        return f->judgeStatic ? "end" : "more";
    }
    // Position 0 refreshes from the start and 1 asks for the next page. The wait lets the answer
    // arrive, so rows and cursor can be checked right after the call.
    void pull(int64_t position) {
        list->beginToReloadData(position);
        settle(0.1);
    }
    std::vector<Request> sent(const std::string& path) { return server.requestsTo("/front/" + path); }
};

}  // namespace

TEST_F(ChannelList, EachChannelAndKeySendsItsRequest) {
    struct Case {
        const char* what;
        int64_t kind;
        std::vector<std::string> keywords;
        std::optional<std::string> key;  // fed after loading; none: the first request
        std::string path;
        Fields query;
    };
    // The queries are compared whole, so a superfluous parameter fails a case just as a missing
    // one does. An empty value such as refqid is sent and has to be listed.
    const Case cases[] = {
        {"recommended, no keywords", 1, {}, std::nullopt, "recquestions", {{"uid", "1001"}, {"auto", "true"}}},
        // The data layer ends a request's list at its first absent value, here the keyword.
        {"recommended, all keywords", 1, {"摄影"}, std::nullopt, "recquestions", {{"uid", "1001"}}},
        {"one keyword",
         1,
         {"摄影"},
         "摄影",
         "recquestions",
         {{"uid", "1001"}, {"keyword", "摄影"}, {"offset", "0"}, {"limit", "10"}}},
        {"guessed", 1, {"摄影"}, "猜你喜欢", "recquestions", {{"uid", "1001"}, {"auto", "true"}}},
        {"all questions",
         2,
         {},
         std::nullopt,
         "catquestions",
         {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}}},
        {"one category",
         2,
         {},
         "101",
         "catquestions",
         {{"category", "101"}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}}},
    };
    // Each round signs in again and opens a fresh list, so no key or cursor carries over from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        signIn(2, c.keywords);
        open(c.kind);
        // Opening has sent a request of its own; without this the count of one below would fail.
        server.clearRequests();
        // A key goes in through the call that switches the channel, which sends the request by
        // itself. Without a key, a refresh repeats the list's first request.
        if (c.key) {
            list->automaticRefreshWithKey(c.key);
            settle(0.1);
        } else {
            pull(0);
        }
        auto requests = sent(c.path);
        // This has to stop the test on failure, since the next line reads the first element.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].query, c.query);
    }
}

// Walks 25 questions in pages of ten: offsets 0, 10 and 20 give 10, 20 and 25 rows, and offset 30
// comes back empty. The cursor then returns from 30 to 20.
TEST_F(ChannelList, CategoryPagesMergeUpToTheEnd) {
    categoryTotal = 25;
    open(2);
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(footer(), "more");
    server.clearRequests();
    pull(1);
    ASSERT_EQ(sent("catquestions").size(), 1u);
    EXPECT_EQ(sent("catquestions")[0].queryValue("offset"), "10");
    EXPECT_EQ(sent("catquestions")[0].queryValue("refqid"), "q9") << "the last question listed";
    EXPECT_EQ(rows(), 20);
    pull(1);
    EXPECT_EQ(rows(), 25);
    // An empty page ends the list: the rows stay, the pull-up ends, nothing is said.
    pull(1);
    EXPECT_EQ(rows(), 25);
    EXPECT_EQ(footer(), "end");
    EXPECT_FALSE(list->isReloading());
    EXPECT_EQ(list->pageCursor.offset(), 20) << "back to the last page received";
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(list->tableView->isHidden());

    // A refresh starts again from no reference question.
    server.clearRequests();
    pull(0);
    EXPECT_EQ(sent("catquestions")[0].queryValue("refqid"), "");
    // Ten rows and not 35: a refresh replaces the list where a pull-up adds to it.
    EXPECT_EQ(rows(), 10);
}

TEST_F(ChannelList, QuestionsAlreadyListedAreNotRepeated) {
    open(2);
    // The replacement handler answers q5 to q14 whatever offset is asked, as if the server's order
    // had shifted between pages. Ten listed plus ten received, less the five shared, gives 15.
    server.on("/front/catquestions", Reply::text(answerXML(questionsXML(5, 10))));
    pull(1);
    EXPECT_EQ(rows(), 15) << "q5 to q9 were listed";
    EXPECT_EQ(*list->dataArray.back()->dataID, "q14");
}

TEST_F(ChannelList, PagingStopsAtOffsetFiveHundred) {
    categoryTotal = 1000;
    open(2);
    // The first page is at offset 0, so 49 pulls end at offset 490 with 50 pages, or 500 rows. One
    // more would ask for offset 500, which the list refuses without a request.
    for (int step = 1; step <= 49; ++step) pull(1);
    EXPECT_EQ(list->pageCursor.offset(), 490);
    EXPECT_EQ(rows(), 500);
    server.clearRequests();
    pull(1);
    EXPECT_TRUE(sent("catquestions").empty()) << "the 50th step sends nothing";
    EXPECT_FALSE(list->isReloading());
    EXPECT_EQ(footer(), "end");
    EXPECT_EQ(list->pageCursor.offset(), 490);
}

TEST_F(ChannelList, AnAnswerWithoutQuestionsShowsTheEmptyStateUntilRowsCome) {
    // Set before opening, because the first request is sent while the list opens.
    categoryTotal = 0;
    open(2);
    EXPECT_EQ(toast(), "数据错误，请稍后重试.");
    EXPECT_TRUE(list->tableView->isHidden());
    EXPECT_FALSE(list->getMsgFailedView->isHidden());
    EXPECT_EQ(list->getMsgFailedView->infoLabel->text(), "暂无相关问题");
    EXPECT_FALSE(list->isReloading());

    // The same handler now returns three questions, so this refresh checks that the empty state
    // can be left again.
    categoryTotal = 3;
    pull(0);
    EXPECT_EQ(rows(), 3);
    EXPECT_FALSE(list->tableView->isHidden()) << "the table hides only while there is nothing to show";
    EXPECT_TRUE(list->getMsgFailedView->isHidden());
}

TEST_F(ChannelList, TheEmptyStateAsLaidOut) {
    // The view is built alone, without a window or a list. Its children use its own coordinates,
    // so the 64 of the origin does not show in them: 99 is (320 - 122) / 2, and the label starts
    // 20 below the image, at 50 + 122 + 20 = 192.
    YVDataContentMsgGetFailedView view(CGRectMake(0, 64, 320, 568));
    EXPECT_EQ(view.imageView->frame(), CGRectMake(99, 50, 122, 122));
    EXPECT_EQ(view.infoLabel->frame(), CGRectMake(99, 192, 122, 15));
    EXPECT_EQ(view.infoLabel->textAlignment(), NSTextAlignment::Center);
    view.initInfoLabelWith("别的");
    EXPECT_EQ(view.infoLabel->text(), "别的");
}

TEST_F(ChannelList, FailuresKeepTheRowsAndTheNextPullAsksAgain) {
    open(2);
    // The connection is closed without an answer, a failure of transport and not of content. The
    // first page was loaded before, so there are rows to keep.
    server.on("/front/catquestions", Reply::closing());
    pull(1);
    EXPECT_EQ(rows(), 10);
    EXPECT_NE(toast(), "");
    // The cursor is still at the first page, so the page that failed is not skipped by the next
    // pull.
    EXPECT_EQ(list->pageCursor.offset(), 0);
    EXPECT_FALSE(list->isReloading());
}

TEST_F(ChannelList, OnlyTheRequestHeldForTheChannelChangesTheList) {
    open(2);
    // Holding the replaced provider keeps it alive after the list has moved on, so the calls below
    // pass a valid pointer that differs from the provider now held.
    auto replaced = list->categoryQuestionProvider;
    list->automaticRefreshWithKey(std::string("102"));
    auto late = std::make_shared<YVNearlyQuestionContainerObject>();
    late->question.push_back(std::make_shared<YVNearlyQuestionObject>());
    // The late answer is delivered by hand, before the new request has been given time to finish.
    // It carries one question, so accepting it would change the ten rows.
    list->modelDidFinishLoadWithResult(replaced.get(), late);
    list->modelDidFinishLoadWithError(replaced.get(), NSError{"x", 1, "失败", {}});
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(toast(), "");
    settle(0.1);
    // These are the rows of the new request; the handler ignores the category, so it again returns
    // ten.
    EXPECT_EQ(rows(), 10);
}

TEST_F(ChannelList, TheKeywordsInvitationShowsUntilKeywordsExist) {
    signIn(2, {});
    open(1);
    ASSERT_TRUE(list->setKeywordsView);
    // The header lies directly above the first row, from -140 to 0, and an equal top inset makes
    // room for it. The two numbers have to change together, or the header is cut off or leaves a
    // gap.
    EXPECT_EQ(list->headerView->frame(), CGRectMake(0, -140, 320, 140));
    EXPECT_EQ(list->headerView->superview().get(), list->tableView.get());
    EXPECT_EQ(list->tableView->contentInset().top, 140);
    EXPECT_FALSE(list->keyWord) << "the service's choice";

    struct Watcher : NSObject {
        std::vector<std::string> objects;
    };
    auto watcher = std::make_shared<Watcher>();
    NSNotificationCenter::defaultCenter().addObserver(watcher, "gotoAddKeyWordsNoti", [&](const NSNotification& n) {
        // A notification whose object is not text is recorded as an empty string, so a wrong post
        // fails the comparison below instead of going unnoticed.
        const std::string* text = yv::TextObject::textOf(n.object.get());
        watcher->objects.push_back(text ? *text : "");
    });
    list->setKeywordsView->addKeyWordsButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(watcher->objects, std::vector<std::string>{"猜你喜欢"});

    list->RefreshSetKeywordsView();
    EXPECT_TRUE(list->setKeywordsView) << "still no keywords";
    // The list drops its own pointer once keywords exist; this one is kept to check that the view
    // has also left the view tree.
    auto invitation = list->setKeywordsView;
    // The shared user object is changed directly and no notification is posted, so it is the
    // appearance of the list that has to notice the keyword.
    YVLoginManager::sharedLoginManager()->userObject->keyword = {"摄影"};
    list->viewDidAppear(false);
    EXPECT_FALSE(list->setKeywordsView);
    EXPECT_FALSE(invitation->superview());
    EXPECT_EQ(list->tableView->contentInset().top, 0);
    EXPECT_FALSE(list->keyWord) << "the key does not change";
}

TEST_F(ChannelList, ARowOpensItsQuestionInMiddleMode) {
    open(2);
    // Question ids count from zero, so row 3 of the first page is q3. The selection is passed
    // straight to the delegate method, without a touch.
    list->tableViewDidSelectRowAtIndexPath(list->tableView.get(), NSIndexPath{0, 3});
    // Gives the push time to finish before the top controller is read.
    settle(0.5);
    auto detail = std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->questionID, "q3");
    EXPECT_FALSE(detail->answerID);
    EXPECT_TRUE(detail->middle);
}
