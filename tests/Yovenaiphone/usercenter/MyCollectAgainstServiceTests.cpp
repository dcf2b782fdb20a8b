// The user's own lists against the in-process demo service, signed in as the demo user through
// the "login" exchange: the collections page by the step the service pages by (19) to their end,
// a swipe-delete reaches the service, the own questions include the one the audit held back, and
// every row of the message box names the one who did what it says, with their own picture.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/data/YVCookieManager.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStringObject.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMsgCell.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/usercenter/MyCollectListSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {

class MyListsExchange : public NSObject, public TMFormDataSubmiterDelegate {
public:
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter*, const std::shared_ptr<TMSerializable>& result) override {
        answer = std::dynamic_pointer_cast<YVExchangeTicketContainerObject>(result);
        done = true;
    }
    void submitterDidFinishLoadWithError(TMFormDataSubmiter*, const NSError&) override { done = true; }
    std::shared_ptr<YVExchangeTicketContainerObject> answer;
    bool done = false;
};

class MyListsAgainstService : public usertest::UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<DemoService>(testenv::sandbox() + "/demo-service");
        const int port = service->start();
        ASSERT_GT(port, 0);
        yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(port);
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        ASSERT_TRUE(signInDemoUser());
    }
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
        if (service) service->stop();
    }
    bool signInDemoUser() {
        auto exchange = std::make_shared<TMFormDataSubmiter>("login", std::nullopt, std::vector<std::string>{},
                                                             &YVExchangeTicketContainerObject::classInfo());
        exchange->setParams({{"type", "kazel"}, {"kzid", "kz_demo_10001"}});
        auto listener = std::make_shared<MyListsExchange>();
        exchange->setDelegate(listener);
        exchange->startRefresh();
        if (!testenv::settle(0, [&] { return listener->done; })) return false;
        if (!listener->answer || !listener->answer->ticket) return false;
        auto login = YVLoginManager::sharedLoginManager();
        login->uin = listener->answer->ticket->uid;
        login->ticket = listener->answer->ticket->secret;
        login->loginType = 3;
        YVCookieManager::share()->buildCookie();
        return YVCookieManager::share()->cookieAvailible();
    }
    void push(const std::shared_ptr<YVPullTableViewController>& screen) {
        shown = screen;
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(settle());
    }
    bool settle() { return mylists::settle(*shown); }
    std::string footerText() { return mylists::footerText(*shown); }

    std::unique_ptr<DemoService> service;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVPullTableViewController> shown;
};

}  // namespace

TEST_F(MyListsAgainstService, TheCollectionsPageByTheServicesStepToTheirEnd) {
    auto screen = std::make_shared<YVMyCollectViewController>();
    push(screen);
    ASSERT_EQ(screen->dataArray.size(), 19u);
    EXPECT_EQ(footerText(), "");
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(settle());
    const size_t all = screen->dataArray.size();
    EXPECT_GT(all, 19u);
    EXPECT_LT(all, 38u);
    EXPECT_EQ(footerText(), "已加载全部");
    std::set<std::string> ids, types;
    for (const auto& item : screen->dataArray) {
        ids.insert(item->dataID.value_or(""));
        types.insert(item->type.value_or(""));
    }
    EXPECT_EQ(ids.size(), all);  // no item twice across the pages
    EXPECT_EQ(types, (std::set<std::string>{"ARTICLE", "POEM", "QUESTION"}));

    // A swipe-delete reaches the service; the list comes back from its start without the item.
    const std::string removed = screen->dataArray[2]->dataID.value_or("");
    const auto pageBefore = screen->provider;
    screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView.get(), UITableViewCellEditingStyle::Delete,
                                                         NSIndexPath::indexPathForRowInSection(2, 0));
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    // The delete's answer asks for the list from its start (a new page request), which may come
    // and go within one wait: wait for the new request's answer, not for the loading state.
    ASSERT_TRUE(testenv::settle(0, [&] {
        return screen->provider != pageBefore && !screen->isReloading() && yv::HTTPClient::operationsInFlight() == 0;
    }));
    EXPECT_EQ(screen->dataArray.size(), 19u);  // the first page again
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->dataArray.size(), all - 1);
    for (const auto& item : screen->dataArray) EXPECT_NE(item->dataID.value_or(""), removed);
}

TEST_F(MyListsAgainstService, MyQuestionsIncludeTheOneTheAuditHeldBack) {
    auto screen = std::make_shared<YVUserQuestionsViewController>();
    push(screen);
    ASSERT_FALSE(screen->questionsData.empty());
    size_t held = 0;
    for (const auto& q : screen->questionsData) held += !q->passedAudit();
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(usertest::toast(), "");
}

// Each row of the demo user's message box, as the row lays it out, is consistent with itself:
// somebody else did it (or the service tells it), the text it quotes was written by the one it
// names (except where it quotes the user's own answer: an adoption or an agreement), and it shows
// that person's own picture.
TEST_F(MyListsAgainstService, EveryMessageNamesWhoDidWhatItQuotes) {
    auto screen = std::make_shared<YVMsgViewController>();
    push(screen);
    ASSERT_GT(screen->listArray.size(), 15u);
    for (const auto& message : screen->listArray) {
        auto cell = YVMsgCell::loadFromInterfaceFile();
        cell->updateCellWithDataIndexPath(message, NSIndexPath::indexPathForRowInSection(0, 0));
        const std::string row = message->type.value_or("?") + " " + cell->userName + " " + cell->msgTypeLabel->text() +
                                ": " + cell->labelText;
        const int64_t number = cell->msgType;
        // The service's own notices (audits, deletions, the campaigns) name the service, whoever
        // the record is of; an anonymous person has no id.
        if ((number >= 7 && number <= 12) || number >= 21) continue;
        EXPECT_NE(cell->userID, "10001") << row;
        if (cell->userID.empty()) continue;
        bool quotesTheActor = false, picturesTheActor = number == 13;  // an agreement brings its photo
        auto judge = [&](const TMSerializable* record, const std::shared_ptr<YVUserCenterUserObject>& user) {
            if (!user || user->dataID != cell->userID) return;
            auto text = YVMsgCell::getContentTextFromObjectWithLength(record, std::numeric_limits<int64_t>::max());
            if (text && text->string == cell->labelText) quotesTheActor = true;
            if (user->photo.value_or("") == cell->ptoURL) picturesTheActor = true;
        };
        for (const auto& q : message->question) judge(q.get(), q->user);
        for (const auto& a : message->answer) judge(a.get(), a->user);
        if (number != 3 && number != 13) {
            EXPECT_TRUE(quotesTheActor) << row;
        }
        EXPECT_TRUE(picturesTheActor) << row << " shows " << cell->ptoURL;
    }
}
