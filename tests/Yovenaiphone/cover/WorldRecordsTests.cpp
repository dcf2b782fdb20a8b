// The world-records browser: the category grid, one category's list and the keyword search on
// the loopback test server (paging, the end of a list, failures, late answers of replaced
// searches), and the record row.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldCollectionViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldHeaderView.h"
#include "Yovenaiphone/cover/YVSTopWorldListViewController.h"
#include "Yovenaiphone/cover/YVSTopWorldNoResult.h"
#include "Yovenaiphone/cover/YVSTopWorldSearchBar.h"
#include "Yovenaiphone/cover/YVSTopWorldSearchViewController.h"
#include "Yovenaiphone/cover/YVSTopWorldViewController.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "tests/Yovenaiphone/data/UsageLogClicks.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using testenv::settle;
using testenv::TestServer;

// One record per entry of `ids` ("" for a record without an id), titled "<word> <n>".
std::string recordsXML(const std::string& word, const std::vector<std::string>& ids, int first = 0) {
    // The status is 0, so a page with no ids is still a successful answer that holds no records;
    // tests use it as the end of a list.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    // Titles count from `first` + 1, so recordsXML("高", idsFrom(11, 4), 10) goes on with "高 11" to
    // "高 14" after a first page of ten.
    int n = first;
    for (const auto& id : ids) {
        // An empty id leaves the attribute out altogether instead of sending id="". The address
        // below is still written, ending in a bare "id=". Nothing is escaped, so words and ids
        // must not contain markup characters.
        xml += id.empty() ? "<sjzz>" : "<sjzz id=\"" + id + "\">";
        xml += "<url>http://front.example/view/topworld?id=" + id + "</url><title>" + word + " " + std::to_string(++n) +
               "</title><content>记录</content></sjzz>";
    }
    return xml + "</yovena>";
}

// Consecutive ids offset by 9000: idsFrom(1, 10) gives "9001" to "9010". The paging tests expect
// the last of these back as `beforeid`, so changing the base changes their expected values too.
std::vector<std::string> idsFrom(int first, int count) {
    std::vector<std::string> ids;
    for (int i = first; i < first + count; ++i) ids.push_back(std::to_string(9000 + i));
    return ids;
}

// Builds an already parsed answer, for tests that call modelDidFinishLoadWithResult themselves and
// so choose the moment and the order of delivery. Ids and titles count from 1; content and picture
// stay unset.
std::shared_ptr<YVTopWorldContainerObject> answerOf(int count, const std::string& word, int status = 0,
                                                    std::optional<std::string> message = {}) {
    auto a = std::make_shared<YVTopWorldContainerObject>();
    a->result = std::make_shared<YVStatusObject>();
    a->result->status = status;
    a->result->message = std::move(message);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_shared<YVTopWorld>();
        r->dataID = std::to_string(i + 1);
        r->title = word + " " + std::to_string(i + 1);
        r->url = "http://front.example/view/topworld?id=" + std::to_string(i + 1);
        a->sjzz.push_back(r);
    }
    return a;
}

// "button@page/extra" of every click in the usage log, in order.
std::vector<std::string> recordClicks() { return covertest::loggedClicks("extra:", "/"); }

// Common ground for the list, grid and row tests: a loopback server, a key window and a navigation
// controller with a plain root screen. Tests queue XML pages, show a screen, let it settle, and
// then compare the screen's state with the requests the server received.
class WorldRecords : public ::testing::Test {
protected:
    // The loopback address goes into the configuration before the server URL is reset and the
    // request layer is set up, so the screens' requests arrive at `server`. The window and the
    // navigation controller must exist before show() is called.
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // Registering the path again replaces this handler, which the failure test uses to bypass
        // the queued pages.
        server.on("/front/sjzz", [this](const TestServer::Request& r) { return reply(r); });
        window = testenv::keyWindow(0, UIColor::whiteColor());
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
    }
    // Members are destroyed after TearDown, so outstanding requests are cancelled first and the
    // cancellations get time to run while the screens and the server still exist.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVServerURL::resetToProduction();
    }
    // Pushes without animation and lays out at once, so frames can be checked straight away. Tests
    // that depend on the server's answer call settle() afterwards.
    void show(const std::shared_ptr<UIViewController>& screen) {
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    std::vector<TestServer::Request> requests() const { return server.requestsTo("/front/sjzz"); }
    static std::string query(const TestServer::Request& r, const std::string& key) {
        return r.queryValue(key).value_or("<none>");
    }
    // A missing footer gets its own text, because an empty string is the expected label of the
    // load-more footer at rest.
    static std::string footerText(YVPullTableViewController& list) {
        auto f = list.refreshFooterView();
        return f ? f->statusLabel()->text() : "<no footer>";
    }
    // Gives the message on the loading cover, or an empty string when the cover has no view or no
    // label.
    std::string flashed() const {
        auto cover = YVLoadingCoverManager::defaultManager();
        return cover->loadingView && cover->textLabel ? cover->textLabel->text() : "";
    }

    // Answers by the page the test sets up for each request, in order; then empty pages.
    TestServer::Reply reply(const TestServer::Request&) {
        // queue() runs on the test's thread while the server may call this from its own, so both
        // take the lock before touching `pages`.
        std::lock_guard<std::mutex> lock(pagesMutex);
        if (pages.empty()) return TestServer::Reply::text(recordsXML("", {}));
        // The page is copied before the erase, which would leave a reference to the front element
        // dangling.
        auto page = pages.front();
        pages.erase(pages.begin());
        return TestServer::Reply::text(page);
    }
    // Pages are handed out by order of arrival, not by what a request asks for. When two requests
    // can overlap, a test must not depend on which of them gets which page.
    void queue(std::string page) {
        std::lock_guard<std::mutex> lock(pagesMutex);
        pages.push_back(std::move(page));
    }

    TestServer server;
    std::mutex pagesMutex;
    // Guarded by `pagesMutex`. Each request uses up the front entry.
    std::vector<std::string> pages;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

// ---- grid ----

TEST_F(WorldRecords, GridShowsTheTenCategoriesAndOpensTheirListsAndTheSearch) {
    auto grid = std::make_shared<YVSTopWorldViewController>(YVSTopWorldViewController::kInterfaceFile);
    show(grid);
    auto& cv = *grid->topWorldCollectionView;
    ASSERT_EQ(cv.numberOfItemsInSection(0), 10);
    // Asks the controller for the cell directly instead of looking among the visible ones, so the
    // tenth can be checked without scrolling. The cast gives null for a cell of another class,
    // which the assertion below catches.
    auto cellAt = [&](int row) {
        return std::dynamic_pointer_cast<YVSTopWorldCollectionViewCell>(
            grid->collectionViewCellForItemAtIndexPath(&cv, NSIndexPath::indexPathForItemInSection(row, 0)));
    };
    auto first = cellAt(0), tenth = cellAt(9);
    ASSERT_TRUE(first && tenth);
    EXPECT_EQ(first->titleLabel->text(), "世界最贵");
    EXPECT_EQ(first->imageView->image()->name(), "topWorld1.png");
    EXPECT_EQ(tenth->titleLabel->text(), "世界吉尼斯纪录");
    EXPECT_EQ(tenth->imageView->image()->name(), "topWorld10.png");
    // Rows count from 0 and picture names from 1, so row 9 goes with topWorld10.png.
    EXPECT_EQ(grid->dataArray[9].at("image"), "topWorld10.png");

    // The number after the slash in `click` is the row that was chosen, and `category` is expected
    // both on the opened list and in its request.
    struct Case {
        int row;
        const char* category;
        const char* click;
    } cases[] = {{0, "世界最贵", "worldTopItem@YVSTopWorldViewController/0"},
                 {9, "世界吉尼斯纪录", "worldTopItem@YVSTopWorldViewController/9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        // Starts each pass with an empty log, so the comparison below sees the click of this pass
        // alone.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        grid->collectionViewDidSelectItemAtIndexPath(&cv, NSIndexPath::indexPathForItemInSection(c.row, 0));
        auto list = std::dynamic_pointer_cast<YVSTopWorldListViewController>(nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->topWorldCategory.value_or(""), c.category);
        EXPECT_EQ(recordClicks(), std::vector<std::string>{c.click});
        // The list is popped before settle(), so its request has to reach the server although the
        // screen has already left the stack.
        nav->popViewControllerAnimated(false);
        settle();
        EXPECT_EQ(query(requests().back(), "query"), c.category);
    }

    std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
    grid->goToSearch();
    auto search = std::dynamic_pointer_cast<YVSTopWorldSearchViewController>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchBar->text(), "");
    // A click without extra data is logged with "(null)" in that place.
    EXPECT_EQ(recordClicks(), std::vector<std::string>{"worldTopSearch@YVSTopWorldViewController/(null)"});
}

TEST_F(WorldRecords, GridWithoutNavigationControllerOnlyLogs) {
    // The grid becomes the window's root itself, so there is no stack to push onto. Both actions
    // must get through that and still log their clicks.
    auto grid = std::make_shared<YVSTopWorldViewController>(YVSTopWorldViewController::kInterfaceFile);
    window->setRootViewController(grid);
    window->layoutIfNeeded();
    grid->collectionViewDidSelectItemAtIndexPath(grid->topWorldCollectionView.get(),
                                                 NSIndexPath::indexPathForItemInSection(3, 0));
    grid->goToSearch();
    EXPECT_EQ(recordClicks(), (std::vector<std::string>{"worldTopItem@YVSTopWorldViewController/3",
                                                        "worldTopSearch@YVSTopWorldViewController/(null)"}));
    EXPECT_EQ(grid->navigationController(), nullptr);
}

TEST_F(WorldRecords, GridLayoutAndItsBannerThatIsAddedOnce) {
    auto grid = std::make_shared<YVSTopWorldViewController>(YVSTopWorldViewController::kInterfaceFile);
    show(grid);
    auto& cv = *grid->topWorldCollectionView;
    EXPECT_EQ(cv.frame(), CGRectMake(0, 64, 320, 504));
    // Header 76 high, then two columns of 145 × 112 cells 10 points apart.
    auto item = [&](int row) {
        return cv.layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(row, 0))->frame;
    };
    // The first row starts at 76 + 10 = 86 and the second column at 10 + 145 + 10 = 165. Each
    // further row adds 112 + 10 = 122, so item 9, in the fifth row, lies at 86 + 4 × 122 = 574.
    EXPECT_EQ(item(0), CGRectMake(10, 86, 145, 112));
    EXPECT_EQ(item(1), CGRectMake(165, 86, 145, 112));
    EXPECT_EQ(item(2), CGRectMake(10, 208, 145, 112));
    EXPECT_EQ(item(9), CGRectMake(165, 574, 145, 112));

    // The bar: no title text, the title picture and the search button on it.
    const std::string bar = grid->naviBar->recursiveDescription();
    EXPECT_NE(bar.find("topWorldTitle.png"), std::string::npos) << bar;
    EXPECT_NE(bar.find("UIButton frame={{265, 13}, {60, 60}}"), std::string::npos) << bar;

    // Asks for the header again after each reload, when a view that already has its banner may
    // come back. A banner added on every request would show up as a second subview.
    for (int pass = 0; pass < 3; ++pass) {
        auto header = std::dynamic_pointer_cast<YVSTopWorldHeaderView>(
            grid->collectionViewViewForSupplementaryElementOfKindAtIndexPath(
                &cv, UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItemInSection(0, 0)));
        ASSERT_TRUE(header);
        ASSERT_EQ(header->subviews().size(), 1u) << "pass " << pass;
        // The banner's lower edge is at -199 + 275 = 76, the bottom of the header. The 199 points
        // above it show only because the header does not clip, which the next check covers.
        EXPECT_EQ(header->subviews()[0]->frame(), CGRectMake(0, -199, 320, 275));
        EXPECT_FALSE(header->clipsToBounds());
        cv.reloadData();
        window->layoutIfNeeded();
    }
}

// ---- one category's list ----

TEST_F(WorldRecords, CategoryPagesGoByTheLastIdAndEndOnAnEmptyPage) {
    // Three answers: a full page with ids 9001 to 9010, a short one with 9011 to 9014, and an
    // empty one. The short page must not end the list; the empty one must.
    queue(recordsXML("高", idsFrom(1, 10)));
    queue(recordsXML("高", idsFrom(11, 4), 10));
    queue(recordsXML("高", {}));
    auto list = std::make_shared<YVSTopWorldListViewController>();
    list->topWorldCategory = "世界最高";
    show(list);
    settle();
    ASSERT_EQ(list->dataArray.size(), 10u);
    EXPECT_EQ(footerText(*list), "");  // the load-more footer at rest
    EXPECT_EQ(list->tableView->frame(), CGRectMake(0, 64, 320, 504));
    EXPECT_EQ(list->tableView->contentInset().bottom, 44);

    // What each pull sends and leaves behind. The first asks for records before 9010 and grows the
    // list from 10 to 14 rows; the second asks before 9014, gets nothing and switches the footer
    // to the end text.
    struct Step {
        const char* beforeid;
        size_t rows;
        const char* footer;
    } steps[] = {{"9010", 14, ""}, {"9014", 14, "已经全部加载了"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.beforeid);
        // Calls the pull handler directly, without scrolling. The list counts as reloading from
        // here until the answer has been handled.
        list->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
        EXPECT_TRUE(list->isReloading());
        settle();
        EXPECT_FALSE(list->isReloading());
        EXPECT_EQ(query(requests().back(), "beforeid"), s.beforeid);
        EXPECT_EQ(list->dataArray.size(), s.rows);
        EXPECT_EQ(footerText(*list), s.footer);
    }
    auto first = requests().front();
    EXPECT_EQ(query(first, "beforeid"), "");
    EXPECT_EQ(query(first, "action"), "category");
    EXPECT_EQ(query(first, "limit"), "10");
    // Coming to rest beyond the end over the static end footer starts nothing.
    auto& table = *list->tableView;
    // Puts the table 80 points beyond its last normal scroll position.
    table.setContentOffset(CGPointMake(0, table.contentSize().height - table.bounds().size.height + 80));
    list->scrollViewDidEndDecelerating(&table);
    EXPECT_FALSE(list->isReloading());
    settle();
    EXPECT_EQ(requests().size(), 3u);  // the static end footer asks for nothing
}

TEST_F(WorldRecords, ALastRowWithoutIdEndsTheCategoryList) {
    // The page has ten rows, as many as the limit, but the last has no id. The next page would be
    // asked for by that id, so the list ends here even though the page is full.
    auto ids = idsFrom(1, 9);
    ids.push_back("");
    queue(recordsXML("高", ids));
    auto list = std::make_shared<YVSTopWorldListViewController>();
    list->topWorldCategory = "世界最高";
    show(list);
    settle();
    ASSERT_EQ(list->dataArray.size(), 10u);
    EXPECT_EQ(footerText(*list), "已经全部加载了");
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(WorldRecords, KeywordModeSendsRunningOffsets) {
    queue(recordsXML("山", idsFrom(1, 10)));
    queue(recordsXML("山", idsFrom(11, 10), 10));
    auto list = std::make_shared<YVSTopWorldListViewController>();
    list->topWorldKeyWord = "山";
    show(list);
    settle();
    list->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
    settle();
    // Both queued pages are used up, so this third request gets the default empty page. It goes
    // out with offset 20, and the cursor stays at 20 because no rows were added.
    list->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
    settle();
    std::vector<std::string> offsets;
    for (const auto& r : requests()) offsets.push_back(query(r, "action") + ":" + query(r, "offset"));
    EXPECT_EQ(offsets, (std::vector<std::string>{"search:0", "search:10", "search:20"}));
    EXPECT_EQ(list->pageCursor.offset(), 20);
}

TEST_F(WorldRecords, ListFailuresFlashAndKeepRowsAndTheNextPullAsksAgain) {
    queue(recordsXML("高", idsFrom(1, 10)));
    auto list = std::make_shared<YVSTopWorldListViewController>();
    list->topWorldCategory = "世界最高";
    show(list);
    settle();
    // `reply` builds the answer when the server asks for it. A message in the status record is
    // flashed as it is; a bad status without one and an answer without a status record share the
    // general text, while a failed request has its own.
    struct Case {
        const char* name;
        std::function<TestServer::Reply()> reply;
        const char* flashed;
    } cases[] = {
        {"failed request", [] { return TestServer::Reply::text("", 500); }, "加载失败."},
        {"status with message",
         [] {
             return TestServer::Reply::text(
                 "<yovena><result><status>3</status><message>稍后再试</message></result></yovena>");
         },
         "稍后再试"},
        {"status 101 is no logout",
         [] { return TestServer::Reply::text("<yovena><result><status>101</status></result></yovena>"); },
         "服务器数据不可用"},
        {"no result record", [] { return TestServer::Reply::text("<yovena></yovena>"); }, "服务器数据不可用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/sjzz", [&](const TestServer::Request&) { return c.reply(); });
        // Removes the previous case's message. The last two cases expect the same text, so a
        // leftover cover could otherwise make the second of them pass.
        YVLoadingCoverManager::resetForTesting();
        list->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
        settle();
        EXPECT_EQ(flashed(), c.flashed);
        EXPECT_FALSE(list->isReloading());
        EXPECT_EQ(list->dataArray.size(), 10u);
        // A failure must not be taken for the end of the list. The footer stays at rest and the
        // cursor stays on 9010, so each pull in this loop repeats the same request.
        EXPECT_EQ(footerText(*list), "");
        EXPECT_EQ(query(requests().back(), "beforeid"), "9010");
    }
}

TEST_F(WorldRecords, ARecordOpensItsPageWithAShareButton) {
    auto list = std::make_shared<YVSTopWorldListViewController>();
    list->topWorldCategory = "世界最高";
    show(list);
    // Lets the list's own first load finish with the default empty page before the test hands in
    // its records.
    settle();
    auto answer = answerOf(2, "塔");
    // Only the second record loses its address. That row is selected first, while the list is
    // still on top, so a page opened by mistake would be noticed.
    answer->sjzz[1]->url.reset();
    // The list's current provider is passed as the sender, so the answer counts as the one the
    // list is waiting for.
    list->modelDidFinishLoadWithResult(list->topWorldProvider.get(), answer);
    auto& table = *list->tableView;
    list->tableViewDidSelectRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(1, 0));
    EXPECT_EQ(nav->topViewController(), list);  // no address: nothing opens
    list->tableViewDidSelectRowAtIndexPath(&table, NSIndexPath::indexPathForRowInSection(0, 0));
    auto page = std::dynamic_pointer_cast<YVShareWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "世界之最");
    // The page title is fixed, while the text to share is the title of the chosen record.
    EXPECT_EQ(page->shareInfo, "塔 1");
    EXPECT_EQ(page->url, "http://front.example/view/topworld?id=1");
}

// ---- keyword search ----

class WorldRecordsSearch : public WorldRecords {
protected:
    void SetUp() override {
        // The base fixture must come first, because show() needs its window and navigation
        // controller.
        WorldRecords::SetUp();
        show(screen);
    }
    // Setting the text stands for a keystroke: the screen reacts at once by starting a search, or
    // by clearing the list when the text is blank.
    void type(const std::string& text) { screen->searchBar->setText(text); }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& r : screen->dataArray) out.push_back(r->title.value_or(""));
        return out;
    }
    std::shared_ptr<YVSTopWorldSearchViewController> screen = std::make_shared<YVSTopWorldSearchViewController>();
};

TEST_F(WorldRecordsSearch, EveryKeystrokeWithTextSendsItAsTyped) {
    EXPECT_TRUE(screen->searchBar->isFirstResponder());
    // Spaces alone send nothing, but spaces around a word are kept in the query and in the current
    // keyword.
    type("   ");
    EXPECT_EQ(requests().size(), 0u);
    type(" 山 ");
    type(" 山峰 ");
    settle();
    // The two searches overlap and may reach the server in either order, so they are compared as a
    // multiset rather than a sequence.
    std::multiset<std::string> sent;
    for (const auto& r : requests())
        sent.insert(query(r, "action") + ":" + query(r, "query") + ":" + query(r, "offset"));
    EXPECT_EQ(sent, (std::multiset<std::string>{"search: 山 :0", "search: 山峰 :0"}));
    EXPECT_EQ(screen->currentKeyWord.value_or(""), " 山峰 ");
}

TEST_F(WorldRecordsSearch, OnlyTheNewestSearchChangesTheList) {
    // Answers to replaced searches are dropped, whichever order they come in.
    for (bool newestFirst : {true, false}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
        // Clears the rows left by the previous pass, so the second order also starts from an empty
        // list.
        type("");
        type("山");
        // Each search has its own provider, and the screen tells answers apart by it. Holding the
        // pointer keeps the replaced provider alive, so its address stays valid for the late
        // delivery below.
        auto older = screen->topWorldProvider;
        type("山峰");
        auto newer = screen->topWorldProvider;
        ASSERT_NE(older, newer);
        auto deliver = [&](const std::shared_ptr<YVTopWorldProvider>& p, const std::string& word) {
            screen->modelDidFinishLoadWithResult(p.get(), answerOf(3, word));
        };
        if (newestFirst) {
            deliver(newer, "山峰");
            deliver(older, "山");
        } else {
            deliver(older, "山");
            deliver(newer, "山峰");
        }
        // Both orders must end the same way: "山" is dropped when it comes last and also when it
        // comes before the newer answer.
        EXPECT_EQ(titles(), (std::vector<std::string>{"山峰 1", "山峰 2", "山峰 3"}));
    }
    // Cleared while a search runs: the list empties and stays empty.
    type("塔");
    auto running = screen->topWorldProvider;
    // Blank text starts no new search, yet it must still invalidate the running one; otherwise the
    // two records delivered next would fill the cleared list.
    type("  ");
    screen->modelDidFinishLoadWithResult(running.get(), answerOf(2, "塔"));
    EXPECT_TRUE(screen->dataArray.empty());
    settle();
    EXPECT_TRUE(screen->dataArray.empty());
}

TEST_F(WorldRecordsSearch, NoResultViewPagingAndTheEnd) {
    // A first page without records shows the no-result view as the table's footer view, unlike an
    // empty later page, which only changes the load-more footer.
    queue(recordsXML("none", {}));
    type("无此记录");
    settle();
    ASSERT_TRUE(screen->noResultView);
    EXPECT_EQ(screen->tableView->tableFooterView(), screen->noResultView);
    EXPECT_TRUE(screen->dataArray.empty());

    queue(recordsXML("山", idsFrom(1, 4)));
    queue(recordsXML("山", idsFrom(5, 10), 4));
    type("山");
    settle();
    // The next search that finds something must take the no-result view away again.
    EXPECT_EQ(screen->tableView->tableFooterView(), nullptr);
    EXPECT_EQ(screen->dataArray.size(), 4u);
    EXPECT_EQ(footerText(*screen), "");  // a short page keeps the load-more footer
    // Offsets follow the rows received, not a fixed page size: 4 after the first page, then 4 + 10
    // = 14. The pull at 14 finds the queue empty and so ends the list.
    screen->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
    settle();
    EXPECT_EQ(query(requests().back(), "offset"), "4");
    EXPECT_EQ(screen->dataArray.size(), 14u);
    screen->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
    settle();
    EXPECT_EQ(query(requests().back(), "offset"), "14");
    EXPECT_EQ(footerText(*screen), "已经全部加载了");
    EXPECT_EQ(screen->dataArray.size(), 14u);
    EXPECT_FALSE(screen->isReloading());
}

TEST_F(WorldRecordsSearch, SearchButtonAndDragHideTheKeyboard) {
    // With blank text the search button neither searches nor hides the keyboard.
    type("  ");
    screen->searchBarSearchButtonClicked(screen->searchBar.get());
    EXPECT_TRUE(screen->searchBar->isFirstResponder());
    EXPECT_EQ(requests().size(), 0u);

    // The keystroke and the button each send a request. The pages are identical, so it does not
    // matter which request gets which.
    queue(recordsXML("山", idsFrom(1, 10)));
    queue(recordsXML("山", idsFrom(1, 10)));
    type("山");
    screen->searchBarSearchButtonClicked(screen->searchBar.get());
    EXPECT_FALSE(screen->searchBar->isFirstResponder());
    settle();
    EXPECT_EQ(requests().size(), 2u);  // the keystroke's and the button's, same text

    // A drag hides the keyboard; the list coming to rest beyond its end loads the next page.
    screen->searchBar->becomeFirstResponder();
    auto& table = *screen->tableView;
    table.setContentOffset(CGPointMake(0, table.contentSize().height - table.bounds().size.height + 80));
    // `true` says that the table will go on decelerating. Loading is checked after the next call,
    // when it has come to rest.
    screen->scrollViewDidEndDraggingWillDecelerate(&table, true);
    EXPECT_FALSE(screen->searchBar->isFirstResponder());
    screen->scrollViewDidEndDecelerating(&table);
    EXPECT_TRUE(screen->isReloading());
    settle();
    // Two pages of ten were answered but only one may count. An offset of 20 would mean that the
    // replaced search had added its rows as well.
    EXPECT_EQ(query(requests().back(), "offset"), "10");
}

TEST_F(WorldRecordsSearch, SearchBarLook) {
    auto& bar = *screen->searchBar;
    EXPECT_EQ(bar.frame(), CGRectMake(55, 25, 252, 33));
    EXPECT_EQ(bar.placeholder(), "搜索");
    // The pictures are set per state, so the disabled bar has to be checked as well as the normal
    // one.
    for (UIControlState state : {UIControlStateNormal, UIControlStateDisabled}) {
        EXPECT_EQ(bar.searchFieldBackgroundImageForState(state)->name(), "topWorldSearchBar.png");
        EXPECT_EQ(bar.imageForSearchBarIcon(UISearchBarIcon::Search, state)->name(), "topWorldSearch.png");
        EXPECT_EQ(bar.imageForSearchBarIcon(UISearchBarIcon::Clear, state)->name(), "topWorldClear.png");
    }
    // Dereferenced so that the colours are compared by value and not by pointer.
    EXPECT_EQ(*bar.searchField()->textColor(), *UIColor::whiteColor());
    EXPECT_EQ(*bar.searchField()->placeholderColor, *UIColor::whiteColor());
}

// ---- the row ----

TEST_F(WorldRecords, RowShowsItsRecordAndForgetsTheLastOne) {
    auto row = YVSTopWoldListTableViewCell::loadFromInterfaceFile(YVSTopWoldListTableViewCell::kReuseIdentifier);
    // The line is half a point high and ends at 101.5 + 0.5 = 102.
    EXPECT_EQ(row->seperateLine->frame(), CGRectMake(0, 101.5, 320, 0.5));
    YVTopWorld first;
    first.title = "世界上最高的山峰";
    first.content = "珠穆朗玛峰海拔8848.86米，位于中国与尼泊尔边境，是世界第一高峰。";
    first.image = server.baseURL() + "/pic/1.png";
    // The picture request fails with 404, so the placeholder is the only picture the first record
    // can show.
    server.on("/pic/1.png", TestServer::Reply::text("", 404));
    row->initData(first);
    EXPECT_EQ(row->desLabel->paragraphLineSpacing(), 3.0);
    EXPECT_EQ(row->theImage->image()->name(), "topWorldNoImg.png");  // while it downloads

    YVTopWorld second;  // no picture, title or description
    // Fills the same row again before the first download has settled, as happens when a scrolling
    // table reuses a cell. Missing fields must clear the old texts, and a record without a picture
    // shows none, not even the placeholder.
    row->initData(second);
    EXPECT_EQ(row->theImage->image(), nullptr);
    EXPECT_EQ(row->titleLabel->text(), "");
    EXPECT_EQ(row->desLabel->text(), "");
    settle();
    EXPECT_EQ(row->theImage->image(), nullptr);  // the first record's late picture does not land
}

}  // namespace
