// "我的收藏" against the loopback test server: paging by 19 up to 500 items and the end of it,
// the empty state, failures (an expired session, refusals with and without items, a transport
// failure), opening an item by its type, the edit mode's selection across a load-more, deleting
// by the bottom button and by a swipe, the asker's page, and the stored list offline.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVDailyWebViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/MyCollectListSupport.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/SharedReply.h"

using namespace usertest;
using Reply = testenv::TestServer::Reply;

namespace {

// One collected item "f<n>" of the type (n picks the type when none is given: questions,
// articles and poems in turn).
std::string collectItemXML(int n, std::string type = "") {
    // The number runs through the whole item, so a test can tell rows apart: n = 3 gives item f3,
    // question q3 and asker 20003. In turn, f0 is a question, f1 an article and f2 a poem.
    const std::string id = std::to_string(n);
    if (type.empty()) type = n % 3 == 0 ? "QUESTION" : n % 3 == 1 ? "ARTICLE" : "POEM";
    std::string xml = "<fitem id=\"f" + id + "\"><time>2026-12-14 08:00:00</time><type>" + type + "</type>";
    if (type == "QUESTION")
        xml += "<question id=\"q" + id + "\"><user id=\"2000" + id + "\"><nickname>网友" + id +
               "</nickname></user><title>收藏的问题" + id + "</title><content>描述" + id +
               "</content><anonymous>false</anonymous></question>";
    else if (type == "ARTICLE")
        xml += "<article><uri>http://127.0.0.1/front/view/article?id=" + id + "</uri><title>日刊文章" + id +
               "</title></article>";
    else if (type == "POEM")
        xml += "<poem><url>http://127.0.0.1/poem?" + id +
               "</url><tags>五言</tags><line>悠然见南山</line><line>维舟待月明</line></poem>";
    return xml + "</fitem>";
}

// The items are written whatever the status is, which allows a refusal that still carries rows:
// (60, 2, 1, ...) gives status 1 with f60 and f61. A count of 0 leaves just the result, and a null
// message leaves out its element.
std::string collectPageXML(int first, int count, int status = 0, const char* message = nullptr) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) + "</status>";
    if (message) xml += std::string("<message>") + message + "</message>";
    xml += "</result>";
    for (int i = first; i < first + count; ++i) xml += collectItemXML(i);
    return xml + "</yovena>";
}

// Joins a signed-in user, a local server and the real screen. A test sets total or listReply,
// drives the screen through open, pull and tapRow, and then reads the screen's state and the
// requests the server recorded.
class MyCollections : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        signIn();
        useServer(server);
        server.on("/front/favorite", [this](const testenv::TestServer::Request& r) {
            // A fixed reply wins over paging for each list request until it is reset, so a test
            // that goes back to normal pages has to call listReply.reset().
            if (auto fixed = listReply.get()) return *fixed;
            const int offset = std::stoi(r.queryValue("offset").value_or("0"));
            // Cuts the page out of total: with 22 items, offset 0 gives 19, offset 19 gives 3, and
            // offset 38 gives none, because max stops the count from going negative.
            return Reply::text(collectPageXML(offset, std::max(0, std::min(19, total - offset))));
        });
        server.on("/front/deletefavorite", Reply::text(statusXML(0)));
    }
    void open(bool wait = true) {
        // The plain controller at the bottom makes the list a pushed screen, as in use, and gives
        // later pushes and pops a stack to work on.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        if (wait) {
            // ASSERT_TRUE in a helper leaves only the helper: a time-out marks the test as failed,
            // but the test body goes on after open().
            ASSERT_TRUE(settle());
        }
    }
    bool settle() { return mylists::settle(*screen); }
    // Starts the load directly on the screen, without a drag. The position, header or footer,
    // decides between a reload from the start and the next page.
    bool pull(int64_t position) {
        screen->beginToReloadData(position);
        return settle();
    }
    std::string footerText() { return mylists::footerText(*screen); }
    bool pullUpOffered() { return mylists::pullUpOffered(*screen); }
    // Lists the offsets in the order of arrival. A request without one shows as "-", although the
    // server answers it as offset 0, so a missing parameter is not mistaken for "0".
    std::vector<std::string> offsetsSent() {
        std::vector<std::string> out;
        for (const auto& r : server.requestsTo("/front/favorite")) out.push_back(r.queryValue("offset").value_or("-"));
        return out;
    }
    void tapRow(int64_t row) {
        auto path = NSIndexPath::indexPathForRowInSection(row, 0);
        // In UIKit a selection made from code does not notify the delegate, so a tap needs both
        // steps: the table's own selection first, then the delegate call that reacts to it.
        screen->tableView->selectRowAtIndexPath(path, false, UITableViewScrollPosition::None);
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView.get(), path);
    }
    // Returns false when no sheet is up, so asserting on the result also proves that the screen
    // asked for confirmation.
    bool confirmSheet(bool destroy) {
        auto sheet = UIActionSheet::visibleActionSheet();
        if (!sheet) return false;
        return sheet->tapButtonAtIndex(destroy ? sheet->destructiveButtonIndex() : sheet->cancelButtonIndex());
    }
    // Reads the ids in the order they were sent in the delete request with this index, counted
    // from 0. The at() call throws when there was no such request, so a test waits for it first.
    std::vector<std::string> idsDeleted(size_t index = 0) {
        std::vector<std::string> ids;
        for (const auto& p : server.requestsTo("/front/deletefavorite").at(index).partsNamed("id"))
            ids.push_back(p.data);
        return ids;
    }
    // A confirmed delete that succeeds: its answer reloads the list from the start.
    bool settleAfterDelete() {
        // Call this right after confirming. The count is taken before the main loop runs again, so
        // the reload is seen as a new request; settle alone could end in the gap between the
        // delete's answer and that reload.
        const size_t lists = server.requestsTo("/front/favorite").size();
        return testenv::settle(0, [&] { return server.requestsTo("/front/favorite").size() > lists; }) && settle();
    }
    bool emptyStateShown() {
        // Both halves are needed: the empty view must be visible and the table hidden, so that the
        // two never cover each other.
        return screen->emptyView && !screen->emptyView->isHidden() && screen->tableView->isHidden();
    }

    testenv::TestServer server;
    std::atomic<int> total{22};  // read by the test server's thread
    testenv::SharedReply listReply;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVMyCollectViewController> screen = std::make_shared<YVMyCollectViewController>();
};

}  // namespace

// The end is known only from a page with fewer than 19 items. With exactly 19 the first page is
// full, so the pull-up stays; the next request, at offset 19, brings nothing and ends the list.
// With 40, the pages hold 19, 19 and 2.
TEST_F(MyCollections, PagesStepByNineteenUntilAShortPage) {
    struct Case {
        int total;
        int pulls;
        size_t rows;
        bool pullUp;
        std::vector<std::string> offsets;
    } cases[] = {
        {18, 0, 18, false, {"0"}},
        {19, 0, 19, true, {"0"}},
        {19, 1, 19, false, {"0", "19"}},
        {40, 2, 40, false, {"0", "19", "38"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total * 10 + c.pulls);
        // The recorded requests are cleared and a new screen is made for each case, so the offsets
        // and rows belong to that case alone.
        server.clearRequests();
        total = c.total;
        screen = std::make_shared<YVMyCollectViewController>();
        open();
        for (int i = 0; i < c.pulls; ++i) ASSERT_TRUE(pull(PTRRefreshFooter));
        EXPECT_EQ(screen->dataArray.size(), c.rows);
        EXPECT_EQ(pullUpOffered(), c.pullUp);
        EXPECT_EQ(footerText(), c.pullUp ? "" : "已加载全部");
        EXPECT_EQ(offsetsSent(), c.offsets);
        // The page size is the server's choice: the request names an offset but no limit.
        EXPECT_FALSE(server.requestsTo("/front/favorite").back().queryValue("limit"));
    }
}

TEST_F(MyCollections, TheListStopsAtFiveHundredItems) {
    // Far more items than the cap, so the server never sends a short page and only the cap can end
    // the list.
    total = 100000;
    open();
    while (screen->pageCursor.offset() < 494) ASSERT_TRUE(pull(PTRRefreshFooter));
    // The requests go out at 0, 19, ... 494, and 494 = 26 * 19, which makes 27 of them. Full pages
    // would add up to 27 * 19 = 513 rows, so the last one is cut to end at 500.
    EXPECT_EQ(server.requestsTo("/front/favorite").size(), 27u);
    EXPECT_EQ(screen->dataArray.size(), 500u);
    EXPECT_EQ(screen->pageCursor.offset(), 500);
    EXPECT_EQ(footerText(), "已加载全部");
    // A pull-up at the cap asks for nothing and ends its indicator.
    screen->beginToReloadData(PTRRefreshFooter);
    // Checked without settling: no request is started, so the reloading state has to end within
    // the call itself.
    EXPECT_FALSE(screen->isReloading());
    EXPECT_EQ(server.requestsTo("/front/favorite").size(), 27u);
    EXPECT_EQ(footerText(), "已加载全部");
}

TEST_F(MyCollections, AnEmptyCollectionShowsTheEmptyStateWithoutEdit) {
    total = 0;
    open();
    EXPECT_TRUE(emptyStateShown());
    EXPECT_TRUE(screen->rightBtn->isHidden());
    // The texts are looked for in the dump of the whole view tree, so the test does not depend on
    // which view holds them.
    const std::string dump = screen->view()->recursiveDescription();
    EXPECT_NE(dump.find("您暂时没有收藏的内容哦"), std::string::npos);
    EXPECT_NE(dump.find("去别的地方逛逛吧"), std::string::npos);
    // Items that appear later have to undo the empty state on the same screen, bringing back both
    // the table and the edit button.
    total = 3;
    ASSERT_TRUE(pull(PTRRefreshHeader));
    EXPECT_FALSE(emptyStateShown());
    EXPECT_FALSE(screen->rightBtn->isHidden());
}

TEST_F(MyCollections, AnExpiredSessionSignsOutAndKeepsTheList) {
    open();
    int logouts = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "logout", [&](const NSNotification&) { ++logouts; });
    // The refusal has status 150 and no items, unlike the status 1 refusals tested below; this one
    // must also sign the user out.
    listReply = Reply::text(collectPageXML(0, 0, 150, "登录已失效"));
    ASSERT_TRUE(pull(PTRRefreshFooter));
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->loginType, 4);
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(screen->dataArray.size(), 19u);
    EXPECT_EQ(screen->pageCursor.offset(), 0);  // the refused page is asked for again next time
    // The message is shown with a delay: nothing is there once the load has settled, and it
    // appears after the loop's clock has moved on by 0.3 seconds.
    EXPECT_EQ(toast(), "");
    yv::RunLoop::main().fastForwardBy(0.3);
    EXPECT_EQ(toast(), "登录已失效");
}

// The cases share one screen, so each starts from the rows the last one left. The refusal with
// items replaces the 19 rows by its own 2, and the two failures after it must keep those 2.
TEST_F(MyCollections, RefusalsAndFailuresKeepWhatIsShown) {
    open();
    struct Case {
        const char* what;
        Reply reply;
        const char* toast;  // null: any text
        size_t rows;
    } cases[] = {
        {"refused without items", Reply::text(collectPageXML(0, 0, 1, "请稍后再试")), "请稍后再试", 19},
        {"refused without message", Reply::text(collectPageXML(0, 0, 1)), "服务器数据错误", 19},
        {"refused with items", Reply::text(collectPageXML(60, 2, 1, "部分数据")), "部分数据", 2},
        {"transport failure", Reply::closing(), nullptr, 2},
        {"not XML", Reply::text("<yovena><fitem>"), "服务器数据错误", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the message of the case before; without this, a case that showed nothing could
        // pass on the old text, as two cases expect the same words.
        TMMessageCenter::resetForTesting();
        listReply = c.reply;
        ASSERT_TRUE(pull(PTRRefreshHeader));
        EXPECT_EQ(screen->dataArray.size(), c.rows);
        EXPECT_FALSE(emptyStateShown());
        if (c.toast) {
            EXPECT_EQ(toast(), c.toast);
        } else {
            EXPECT_NE(toast(), "");
        }
    }
    // A failed further page keeps the offset, so the next pull-up asks for the same page.
    listReply.reset();
    // A normal reload first restores the full first page, since the cases above left two rows and
    // no known next page.
    ASSERT_TRUE(pull(PTRRefreshHeader));
    listReply = Reply::closing();
    ASSERT_TRUE(pull(PTRRefreshFooter));
    // The cursor holds the start of the last page that loaded, here 0, so the next request is at 0
    // + 19. Had the failed page moved it to 19, the last pull would ask for 38.
    EXPECT_EQ(screen->pageCursor.offset(), 0);
    listReply.reset();
    ASSERT_TRUE(pull(PTRRefreshFooter));
    EXPECT_EQ(offsetsSent().back(), "19");
}

TEST_F(MyCollections, ATapOpensTheItemByItsType) {
    open();
    struct Case {
        int row;  // item f<row>: 0 question, 1 article, 2 poem
        const char* type;
    } cases[] = {{0, "QUESTION"}, {1, "ARTICLE"}, {2, "POEM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        tapRow(c.row);
        auto top = nav->topViewController();
        // Opening an item has to clear the selection, so the row is not still marked when the user
        // comes back.
        EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());
        if (std::string(c.type) == "QUESTION") {
            auto detail = std::dynamic_pointer_cast<YVMutipleQuestionDetailViewController>(top);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->questionID().value_or(""), "q0");
        } else if (std::string(c.type) == "ARTICLE") {
            auto pager = std::dynamic_pointer_cast<YVDailyWebViewController>(top);
            ASSERT_TRUE(pager);
            EXPECT_TRUE(pager->hidesBottomBarWhenPushed());
            EXPECT_EQ(pager->urlArr(), std::vector<std::string>{"http://127.0.0.1/front/view/article?id=1"});
            EXPECT_EQ(pager->titleArr(), std::vector<std::string>{"日刊文章1"});
            EXPECT_EQ(pager->index(), 0);
        } else {
            auto writer = std::dynamic_pointer_cast<YVAcrosticViewController>(top);
            ASSERT_TRUE(writer);
            ASSERT_TRUE(writer->firstPoemFromCollect);
            EXPECT_EQ(writer->firstPoemFromCollect->line, (std::vector<std::string>{"悠然见南山", "维舟待月明"}));
            EXPECT_EQ(writer->firstPoemFromCollect->url.value_or(""), "http://127.0.0.1/poem?2");
        }
        // Returns to the list without animation, so that the next tap starts from the list and the
        // next top controller is the one it opened.
        nav->popToViewController(screen, false);
    }
    // An item of another type opens nothing.
    auto other = std::make_shared<YVMyCollectFitemDataObject>();
    other->type = "VIDEO";
    other->dataID = "f99";
    // The item is put straight into the screen's data at row 0, and the table is reloaded before
    // the tap so that its rows match the array.
    screen->dataArray.insert(screen->dataArray.begin(), other);
    screen->tableView->reloadData();
    tapRow(0);
    EXPECT_EQ(nav->topViewController(), screen);
    // Every tap outside edit mode logs the item's type, whatever opened; every showing logs the page.
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    for (const char* type : {"QUESTION", "ARTICLE", "POEM", "VIDEO"}) {
        EXPECT_NE(log.find(std::string("clickButton:") + type + ";fromA:YVMyCollectViewController"), std::string::npos)
            << type;
    }
    EXPECT_NE(log.find("page:YVMyCollectViewController"), std::string::npos);
}

TEST_F(MyCollections, EditModeSelectsAcrossALoadMoreAndDeletesTheSelection) {
    // Two pages, 19 and 11 items, so that there is still a page to load while rows are selected.
    total = 30;
    open();
    screen->changeEditMode();
    EXPECT_TRUE(screen->tableView->isEditing());
    EXPECT_TRUE(screen->editNavBar->superview());
    EXPECT_FALSE(screen->nomalNavBar->superview());
    EXPECT_EQ(screen->tableView->contentInset().bottom, 50);
    EXPECT_FALSE(screen->bottomToolBtn->isEnabled());

    tapRow(2);
    EXPECT_EQ(nav->topViewController(), screen);  // edit mode only selects
    EXPECT_TRUE(screen->bottomToolBtn->isEnabled());
    EXPECT_EQ(screen->editLeftBtn->titleForState(UIControlStateNormal), "取消选择");
    // As in tapRow, the change to the table and the delegate call are made separately. With no row
    // left selected, the button is disabled and the title goes back to "全选".
    screen->tableView->deselectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 0), false);
    screen->tableViewDidDeselectRowAtIndexPath(screen->tableView.get(), NSIndexPath::indexPathForRowInSection(2, 0));
    EXPECT_FALSE(screen->bottomToolBtn->isEnabled());
    EXPECT_EQ(screen->editLeftBtn->titleForState(UIControlStateNormal), "全选");

    // Row 4 is tapped before row 1 on purpose: the delete request is later expected to list f4
    // before f1, the order of selection and not of the rows.
    tapRow(4);
    tapRow(1);
    ASSERT_TRUE(pull(PTRRefreshFooter));
    EXPECT_EQ(screen->dataArray.size(), 30u);
    EXPECT_EQ(screen->tableView->indexPathsForSelectedRows().size(), 2u);
    // A pull-down replaces the rows and clears the selection.
    ASSERT_TRUE(pull(PTRRefreshHeader));
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());
    EXPECT_FALSE(screen->bottomToolBtn->isEnabled());
    tapRow(4);
    tapRow(1);

    // The server does not remove anything itself, so the test lowers the total by the two deleted
    // items. The reload then gets a full first page of 19 out of 28.
    total = 28;
    screen->msgDelete();
    ASSERT_TRUE(confirmSheet(true));
    ASSERT_TRUE(settleAfterDelete());
    EXPECT_EQ(idsDeleted(), (std::vector<std::string>{"f4", "f1"}));
    EXPECT_FALSE(screen->tableView->isEditing());
    EXPECT_EQ(offsetsSent().back(), "0");
    EXPECT_EQ(screen->dataArray.size(), 19u);
    EXPECT_TRUE(screen->tableView->indexPathsForSelectedRows().empty());

    // "全选" then "取消收藏" sends every shown item.
    screen->changeEditMode();
    screen->selectAllCell();
    EXPECT_EQ(screen->editLeftBtn->titleForState(UIControlStateNormal), "取消选择");
    screen->msgDelete();
    ASSERT_TRUE(confirmSheet(true));
    ASSERT_TRUE(settleAfterDelete());
    // Index 1 is the second delete request. It carries 19 ids and not 28, because selecting all
    // covers the loaded rows and not the items still on the server.
    EXPECT_EQ(idsDeleted(1).size(), 19u);
}

TEST_F(MyCollections, ASwipeDeleteIsSentOnlyWhenConfirmedAndARefusalKeepsTheRow) {
    open();
    EXPECT_EQ(screen->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
                  screen->tableView.get(), NSIndexPath::indexPathForRowInSection(0, 0)),
              "取消收藏");
    // Calls the table's commit method directly, as a finished swipe would; the deletion itself
    // still waits for the answer to the sheet.
    const auto swipe = [&](int64_t row) {
        screen->tableViewCommitEditingStyleForRowAtIndexPath(screen->tableView.get(),
                                                             UITableViewCellEditingStyle::Delete,
                                                             NSIndexPath::indexPathForRowInSection(row, 0));
    };
    swipe(3);
    ASSERT_TRUE(confirmSheet(false));
    // Gives a request sent by mistake time to go out before the test checks that none was.
    yv::RunLoop::main().fastForwardBy(0.5);
    EXPECT_TRUE(server.requestsTo("/front/deletefavorite").empty());

    // Takes the place of the successful answer from SetUp, so that the confirmed delete is
    // refused.
    server.on("/front/deletefavorite", Reply::text(statusXML(2, "收藏不存在")));
    swipe(3);
    yv::RunLoop::main().fastForwardBy(0.5);
    ASSERT_TRUE(confirmSheet(true));
    // Waits for the delete request itself and not through settleAfterDelete, which needs a reload
    // of the list that only a successful delete brings.
    ASSERT_TRUE(testenv::settle(0, [&] { return !server.requestsTo("/front/deletefavorite").empty(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(idsDeleted(), std::vector<std::string>{"f3"});
    EXPECT_EQ(screen->dataArray.size(), 19u);
    EXPECT_EQ(toast(), "收藏不存在");
}

TEST_F(MyCollections, TheAskersAvatarOpensTheirPage) {
    open();
    // An empty id must not open a page; the list stays on top, which also leaves the stack ready
    // for the real id.
    screen->YVMyCollectTableViewCellHeadClicked("");
    EXPECT_EQ(nav->topViewController(), screen);
    screen->YVMyCollectTableViewCellHeadClicked("20003");
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userIDStr.value_or(""), "20003");
}

TEST_F(MyCollections, OfflineTheStoredListAnswers) {
    open();
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    // With the total at 0, an answer from the server would empty the list, so the 19 rows seen
    // below can only come from what the first visit stored.
    total = 0;
    screen = std::make_shared<YVMyCollectViewController>();
    open();
    EXPECT_EQ(screen->dataArray.size(), 19u);
    // The one request is from the first visit; the new screen made none while the network was
    // reported as unreachable.
    EXPECT_EQ(server.requestsTo("/front/favorite").size(), 1u);
}
