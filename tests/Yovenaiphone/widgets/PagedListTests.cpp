// A small paged list on the loopback test server: first page, next page, a short last page
// with the end text, a pull-down after the end that brings the load-more footer back, and
// screenshots of the list while it refreshes and with a toast over it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/ShellUITestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
// Drives a small list screen through real requests and checks its rows, header, footer and asked
// offsets after each load. QuestionList turns a refresh position into an offset and sends a
// provider; the answer returns through the delegate methods, which end the reload, replace or
// extend the rows and choose the footer. The fixture has to set up the models, the server address
// and the handler before show(), because loading the view already sends the first request. The
// handler waits at a gate, so a test that closes it must open it again before waiting for the
// load.
constexpr int64_t kPageSize = 6;
constexpr int kQuestionCount = 14;  // pages of 6, 6 and 2

// The user's questions, a page at a time from an offset.
class QuestionPageProvider : public YVDataProvider {
public:
    // The server handler reads these two parameters back to decide which questions to write, and
    // the class info names the type the answer is parsed into.
    QuestionPageProvider(int64_t offset, int64_t count)
        : YVDataProvider("questionhistory",
                         TMParams{{"offset", std::to_string(offset)}, {"limit", std::to_string(count)}},
                         &YVUserQuestionContainerObject::classInfo()) {}
};

// A list screen as the application writes them, on the paged list base.
class QuestionList : public YVPullTableViewController, public TMDataProviderDelegate, public UINavigationBarDelegate {
public:
    std::vector<std::shared_ptr<YVUserQuestionObject>> questions;
    // The offset of the latest request, not of the latest answer. It moves as soon as a load
    // begins, which is why a failed next page has to take it back.
    int64_t offset = 0;
    // The latest request; answers from any other provider are ignored.
    std::shared_ptr<QuestionPageProvider> provider;
    std::shared_ptr<YVNavigationBar> bar;

    void viewDidLoad() override {
        // The base class has to run first, because the table used on the next line comes from it.
        YVPullTableViewController::viewDidLoad();
        // Rows of 100 points make the positions easy to predict: the footer under n rows lies at n
        // * 100.
        tableView->rowHeight = 100;
        bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, view()->bounds().size.width, YVTopBarHeight()));
        bar->setLeftArrowBackItemWithWord("返回", "我的提问", self<QuestionList>());
        view()->addSubview(bar);
        createHeaderWithHeight(0, 2);
        setRefreshHeader(true, false);
        beginToReloadData(PTRRefreshHeader);
    }
    void beginToReloadData(int64_t pos) override {
        YVPullTableViewController::beginToReloadData(pos);
        offset = pos == PTRRefreshHeader ? 0 : offset + kPageSize;
        // Replacing the provider is what makes an older answer stale, since the delegate methods
        // compare pointers. The delegate is set before the start so that the answer has somewhere
        // to go.
        provider = std::make_shared<QuestionPageProvider>(offset, kPageSize);
        provider->setDelegate(self<QuestionList>());
        provider->startRefresh();
    }
    void modelDidFinishLoadWithResult(TMDataProvider* p, const std::shared_ptr<TMSerializable>& result) override {
        if (p != provider.get()) return;
        finishReloadingData();
        auto answer = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(result);
        // Stays empty when the result has another type or carries no history. Such an answer then
        // counts as a short page and ends the list.
        std::vector<std::shared_ptr<YVUserQuestionObject>> page;
        if (answer && answer->qhistory) page = answer->qhistory->question;
        // The old rows are dropped only when the new first page has arrived, so they stay on
        // screen during a refresh.
        if (currentRefreshPos == PTRRefreshHeader) questions.clear();
        questions.insert(questions.end(), page.begin(), page.end());
        tableView->reloadData();
        // A short page means the end: offset 12 brings 2 of 6 rows. Were the total a multiple of
        // 6, one more request with an empty answer would be needed to find it.
        if (static_cast<int64_t>(page.size()) < kPageSize) {
            // The old footer must go first, because setting content while a footer is shown only
            // moves that footer and leaves out the text.
            removeFooterView();
            setFooterViewWithContent("已加载全部");
        } else {
            setFooterViewWithArrowStyle(2);
        }
    }
    void modelDidFinishLoadWithError(TMDataProvider* p, const NSError&) override {
        if (p != provider.get()) return;
        finishReloadingData();
        // Takes back the step made when the load began, so the next attempt asks for the same
        // page: 6 became 12, fails, is 6 again, and the next pull asks for 12. A failed first page
        // needs nothing, as its offset is already 0.
        if (currentRefreshPos == PTRRefreshFooter) offset -= kPageSize;
        TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
    }
    int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override {
        return static_cast<int64_t>(questions.size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, const NSIndexPath& p) override {
        auto cell = table->dequeueReusableCellWithIdentifier("question");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "question");
        const auto& q = questions[static_cast<size_t>(p.row)];
        // A reused cell still carries another row's texts, so both labels are written each time,
        // with an empty string where a question has no title.
        cell->textLabel()->setText(q->title.value_or(""));
        cell->detailTextLabel()->setText(std::to_string(q->numOfAnswers) + "个回答");
        return cell;
    }
};

std::string questionXML(int first, int count) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><message></message>"
        "<millis>3</millis></result><qhistory>";
    static const char* topics[] = {"西湖", "黄山", "故宫", "长城", "鼓浪屿", "九寨沟", "丽江"};
    // Stops at the last question whatever was asked for: first 12 and count 6 write only indexes
    // 12 and 13, titled 14 minus one and 14. An offset of 14 or more gives a valid answer with no
    // questions.
    for (int i = first; i < first + count && i < kQuestionCount; ++i) {
        xml += "<question id=\"" + std::to_string(7200000 + i) + "\"><hid>" + std::to_string(910000 + i) +
               "</hid><anonymous>false</anonymous><solved>false</solved><title>第" + std::to_string(i + 1) + "问：" +
               topics[i % 7] + "怎么玩最好？</title><numOfAnswers>" + std::to_string(i % 4) +
               "</numOfAnswers></question>";
    }
    return xml + "</qhistory></yovena>";
}

// Holds answers until opened (the test decides when a load ends).
class Gate {
public:
    // Holds only answers that have yet to reach wait(); one that is already past it still goes
    // out.
    void close() {
        std::lock_guard lk(mu_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lk(mu_);
            open_ = true;
        }
        // Notified after the lock is released, so that a woken waiter can take the mutex straight
        // away.
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lk(mu_);
        // The condition is checked before sleeping and after each wake-up, so an open gate lets
        // the caller straight through and a spurious wake-up does not.
        cv_.wait(lk, [&] { return open_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    // Starts open, so tests that never touch the gate get their answers at once.
    bool open_ = true;
};

class PagedList : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        server.on("/front/questionhistory", [this](const testenv::TestServer::Request& r) {
            // Blocks this answer while the gate is closed, so the list stays in its loading state
            // for as long as the test needs.
            gate.wait();
            int offset = std::stoi(r.queryValue("offset").value_or("0"));
            int limit = std::stoi(r.queryValue("limit").value_or("6"));
            return testenv::TestServer::Reply::text(questionXML(offset, limit));
        });
        window = testenv::keyWindow(0, UIColor::whiteColor());
    }
    void TearDown() override {
        // The gate opens first, because a failed ASSERT can leave a test while it is closed, and
        // the handler would then go on waiting during the clean-up below.
        gate.open();
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVServerURL::resetToProduction();
    }

    void show() {
        window->setRootViewController(list);
        window->layoutIfNeeded();
    }
    bool waitForLoad() {
        // Waits for the list's own flag, which both delegate methods clear through
        // finishReloadingData, so a failed load ends the wait too. The result tells whether the
        // load ended at all; the further advance lets the views come to rest before they are
        // measured.
        bool done = testenv::settle(0, [&] { return !list->isReloading(); });
        shellui::advance(1);
        return done;
    }
    std::vector<std::string> offsetsAsked() {
        std::vector<std::string> o;
        // Keeps the order of the requests, so a repeated or skipped page shows up in the
        // comparison.
        for (auto& r : server.requestsTo("/front/questionhistory")) o.push_back(r.queryValue("offset").value_or("?"));
        return o;
    }
    UITableView& table() { return *list->tableView; }
    // Scrolls beyond the end and lets go, so the list comes to rest at its end.
    void scrollToTheEnd() {
        table().beginDragging();
        // 3000 points is more than the tallest list here, 14 rows of 100, so the same drag reaches
        // the end from anywhere.
        table().dragBy(CGPointMake(0, -3000));
        table().endDragging(CGPointZero);
        shellui::advance(2);
    }

    testenv::TestServer server;
    Gate gate;
    std::shared_ptr<UIWindow> window;
    // Created with the fixture but not shown, so a test can still set properties that are read
    // when the view loads.
    std::shared_ptr<QuestionList> list = std::make_shared<QuestionList>();
};
}  // namespace

TEST_F(PagedList, PagesUntilTheEndAndBackAfterAPullDown) {
    show();
    // The table lies under the 64-point bar; the first load shows the header loading.
    EXPECT_EQ(table().frame(), CGRectMake(0, 64, 320, 504));
    EXPECT_EQ(list->refreshHeaderView()->state(), PTRRefreshLoading);
    EXPECT_TRUE(list->isReloading());

    // First page.
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->questions.size(), 6u);
    EXPECT_EQ(list->refreshHeaderView()->state(), PTRRefreshNormal);
    EXPECT_DOUBLE_EQ(table().contentOffset().y, 0);
    auto footer = list->refreshFooterView();
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->judgeStatic);
    // Six rows of 100 points lie above the footer.
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 600);
    std::string dump = window->recursiveDescription();
    EXPECT_NE(dump.find("第1问：西湖怎么玩最好？"), std::string::npos) << dump;
    EXPECT_NE(dump.find("items=[\"返回\", \"我的提问\"*]"), std::string::npos) << dump;

    // Next page, once scrolling rests at the end (held until the footer is checked: an answer
    // arriving while the scroll settles would end the load first).
    gate.close();
    scrollToTheEnd();
    EXPECT_EQ(list->currentRefreshPos, PTRRefreshFooter);
    EXPECT_EQ(footer->statusLabel()->text(), "加载中...");
    gate.open();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->questions.size(), 12u);
    // A full page keeps the same footer object and moves it below the 12 rows.
    EXPECT_EQ(list->refreshFooterView(), footer);
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 1200);
    EXPECT_EQ(footer->statusLabel()->text(), "");

    // The short last page: the end text under it.
    scrollToTheEnd();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->questions.size(), 14u);
    auto end = list->refreshFooterView();
    ASSERT_TRUE(end);
    // The short page removed the old footer, so the one with the end text is a new object.
    EXPECT_NE(end, footer);
    EXPECT_TRUE(end->judgeStatic);
    EXPECT_EQ(end->statusLabel()->text(), "已加载全部");
    EXPECT_DOUBLE_EQ(end->frame().origin.y, 1400);
    EXPECT_EQ(table().contentInset(), UIEdgeInsetsMake(0, 0, 0, 0));
    dump = table().recursiveDescription();
    EXPECT_NE(dump.find("已加载全部"), std::string::npos) << dump;

    // Nothing more is asked for at the end, where the last row and the end text show.
    scrollToTheEnd();
    dump = table().recursiveDescription();
    EXPECT_NE(dump.find("第14问"), std::string::npos) << dump;
    EXPECT_FALSE(list->isReloading());
    // No offset of 18 appears, although the list was dragged past its end once more.
    EXPECT_EQ(offsetsAsked(), (std::vector<std::string>{"0", "6", "12"}));

    // A real finger pulls the list down from its top: the first page again, and the load-more
    // footer is back under it.
    table().setContentOffset(CGPointZero, false);
    yv::UITouchSimulation::drag(CGPointMake(160, 150), CGPointMake(160, 450), 10);
    EXPECT_TRUE(list->isReloading());
    EXPECT_EQ(list->currentRefreshPos, PTRRefreshHeader);
    EXPECT_EQ(list->refreshHeaderView()->state(), PTRRefreshLoading);
    ASSERT_TRUE(waitForLoad());
    // The first page replaces the 14 rows instead of adding to them.
    EXPECT_EQ(list->questions.size(), 6u);
    auto back = list->refreshFooterView();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->judgeStatic);
    EXPECT_EQ(back->statusLabel()->text(), "");
    EXPECT_DOUBLE_EQ(back->frame().origin.y, 600);
    dump = table().recursiveDescription();
    EXPECT_EQ(dump.find("已加载全部"), std::string::npos) << dump;

    // ...and it loads the next page again.
    scrollToTheEnd();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->questions.size(), 12u);
    // The pull-down sets the offset back to 0, so the page after it is 6 again and not 18.
    EXPECT_EQ(offsetsAsked(), (std::vector<std::string>{"0", "6", "12", "0", "6"}));
}

TEST_F(PagedList, ALoadEndingInsideTheListTellsTheFooter) {
    show();
    ASSERT_TRUE(waitForLoad());
    // A refresh runs while the user has scrolled into the list: the header stays loading and
    // the footer hears of the end instead.
    gate.close();
    list->setRefreshHeader(true, false);
    list->beginToReloadData(PTRRefreshHeader);
    // Has to happen while the answer is held, since the position at the moment the load ends
    // decides what the header does.
    table().setContentOffset(CGPointMake(0, 50), false);
    gate.open();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(list->refreshHeaderView()->state(), PTRRefreshLoading);
    EXPECT_EQ(list->refreshFooterView()->state(), PTRRefreshNormal);
}

TEST_F(PagedList, OlderSystemsPutTheTableUnderA44PointBar) {
    // Set before show(), because the bar's height is worked out while the view loads.
    yv::DeviceProfile::current().systemVersion = "6.1.3";
    show();
    EXPECT_EQ(table().frame().origin, CGPointMake(0, 44));
    EXPECT_EQ(table().frame().size.width, 320);
    EXPECT_TRUE(list->bar->clipsToBounds());
    EXPECT_EQ(list->bar->frame().size.height, 44);
    ASSERT_TRUE(waitForLoad());
}

TEST_F(PagedList, GroupedOnlyWhenSetBeforeTheViewLoads) {
    list->bGroup = true;
    show();
    EXPECT_EQ(table().style(), UITableViewStyle::Grouped);
    ASSERT_TRUE(waitForLoad());
    auto later = std::make_shared<QuestionList>();
    window->setRootViewController(later);
    window->layoutIfNeeded();
    // The view has loaded by now and the table exists, so the flag no longer changes its style.
    later->bGroup = true;
    EXPECT_EQ(later->tableView->style(), UITableViewStyle::Plain);
    // waitForLoad watches the fixture's list, so the second screen takes its place there.
    list = later;
    ASSERT_TRUE(waitForLoad());
}

TEST_F(PagedList, FooterWithContentOnAShownFooterOnlyMovesIt) {
    show();
    ASSERT_TRUE(waitForLoad());
    auto footer = list->refreshFooterView();
    // The full first page has left a load-more footer on screen, so this call neither makes it
    // static nor gives it the text.
    list->setFooterViewWithContent("已加载全部");
    EXPECT_EQ(list->refreshFooterView(), footer);
    EXPECT_FALSE(footer->judgeStatic);
    EXPECT_EQ(footer->statusLabel()->text(), "");
    list->removeFooterView();
    EXPECT_FALSE(list->refreshFooterView());
    EXPECT_EQ(table().contentInset(), UIEdgeInsetsMake(0, 0, 0, 0));
    // With no footer shown, the same call now creates one that carries the text.
    list->setFooterViewWithContent("已加载全部");
    EXPECT_EQ(list->refreshFooterView()->statusLabel()->text(), "已加载全部");
}

TEST_F(PagedList, ScreenshotsMidRefreshAndWithAToast) {
    show();
    ASSERT_TRUE(waitForLoad());
    // Pull down; the server holds the answer while the pictures are taken.
    gate.close();
    table().beginDragging();
    table().dragBy(CGPointMake(0, 160));
    table().endDragging(CGPointZero);
    shellui::advance(0.5);
    ASSERT_EQ(list->refreshHeaderView()->state(), PTRRefreshLoading);
    // While loading, the list rests 60 points down, which keeps the header in view.
    EXPECT_DOUBLE_EQ(table().contentOffset().y, -60);
    std::string result = shellui::compareScreenWithGolden("paged_list_refreshing");
    EXPECT_EQ(result, "");

    // Sent after the first picture has been taken, so the toast appears only in the second one.
    TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
    shellui::advance(1.2);
    result = shellui::compareScreenWithGolden("paged_list_toast");
    EXPECT_EQ(result, "");

    gate.open();
    ASSERT_TRUE(waitForLoad());
    // The list is at its top when this load ends, so the header returns to normal, unlike after a
    // load that ends with the list scrolled down.
    EXPECT_EQ(list->refreshHeaderView()->state(), PTRRefreshNormal);
}
