// The daily magazine list on the loopback test server: the first page at once, paging by tens,
// pages that fail or are refused and are asked for again, the cap at offset 490, the stored copy
// only without a connection; and the issue cell's slots, dates and taps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVDailyContainerObject.h"
#include "Yovenaiphone/games/YVDailyViewCell.h"
#include "Yovenaiphone/games/YVDailyWebViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Luminance.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::toast;
// Runs the magazine screen against a handler that builds each page from the offset it is asked
// for. open() pushes the screen, the handler answers through issuesXML, and waitForLoad() settles
// until the screen stops reloading; tests then read the list, the offsets sent and the toast. The
// handler reads total and prefix anew at each request, so assigning them between loads changes
// what the service holds. Network status and messages are process-wide and are reset after each
// test. The cell tests fill a cell directly with issue() objects.
std::string issuesXML(int offset, int count, const std::string& prefix) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result><articles>";
    // Issues are numbered by absolute offset: offset 20 with count 3 gives 20, 21 and 22 behind
    // the prefix. A count of 0 still yields an articles element, only an empty one, unlike the
    // answers elsewhere that leave the element out.
    for (int i = offset; i < offset + count; ++i) {
        xml += "<article><issue>" + prefix + std::to_string(i) +
               "</issue><image>http://127.0.0.1:1/c.png</image>"
               "<time>2026-12-14 08:00:00</time>";
        // Four articles for each issue, one for each of the cell's four slots.
        for (int k = 0; k < 4; ++k)
            xml += "<item><title>文章" + std::to_string(k) + "</title><uri>http://127.0.0.1:1/a" + std::to_string(k) +
                   "</uri></item>";
        xml += "</article>";
    }
    return xml + "</articles></yovena>";
}

class DailyMagazine : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // Forces a connected status, so the tests do not depend on the machine's network. Tests
        // that go offline override it, and TearDown removes it.
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
        serveIssues();
        window = testenv::keyWindow(0, UIColor::whiteColor());
    }
    void TearDown() override {
        // Requests are cancelled and the loop settled first, while the forced status still holds,
        // so late callbacks do not meet the machine's real network state. Messages are reset last,
        // which also removes a toast raised while settling.
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        Reachability::clearForcedStatus();
        TMMessageCenter::resetForTesting();
    }
    void serveIssues() {
        server.on("/front/articles", [this](const testenv::TestServer::Request& r) {
            // A request without an offset counts as the first page.
            const int offset = std::stoi(r.queryValue("offset").value_or("0"));
            // With total at 23 the pages hold 10, 10 and 3 issues. Past the end the difference
            // turns negative, as 23 - 30 = -7, and the outer bound makes that an empty page.
            return testenv::TestServer::Reply::text(
                issuesXML(offset, std::max(0, std::min(10, total - offset)), prefix));
        });
    }
    // Pushes whatever screen holds at that moment, so a test wanting a fresh one assigns it first.
    // The ASSERT ends only this function on a failure; the calling test runs on.
    void open() {
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        ASSERT_TRUE(waitForLoad());
    }
    // Returns at once when no load is running. Callers assert the result, so a load that does not
    // finish fails the test there and not in a later check.
    bool waitForLoad() {
        return testenv::settle(0, [&] { return !screen->isReloading(); });
    }
    // Starts a load as a pull would: PTRRefreshHeader for a refresh, PTRRefreshFooter for the next
    // page.
    bool load(int64_t position) {
        screen->beginToReloadData(position);
        return waitForLoad();
    }
    // Needs at least one request on record, since it takes the last one without checking for none.
    std::string lastOffsetSent() {
        return server.requestsTo("/front/articles").back().queryValue("offset").value_or("");
    }
    // An empty string means either an empty list or a first issue without text.
    std::string firstIssue() { return screen->dataArray.empty() ? "" : screen->dataArray[0]->issue.value_or(""); }

    testenv::TestServer server;
    // Two full pages and a short third one, so paging crosses both kinds.
    int total = 23;
    std::string prefix = "第";
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    // Built together with the fixture, before SetUp has registered the models or set the server
    // address. It comes into use when open() pushes it.
    std::shared_ptr<YVNewDailyViewController> screen = std::make_shared<YVNewDailyViewController>();
};

// Builds an issue by hand with one article for each title, so fewer than four titles leave slots
// empty. A nullopt text makes the cell fall back to the date.
std::shared_ptr<YVDailyObject> issue(std::optional<std::string> text, std::vector<std::string> titles) {
    auto d = std::make_shared<YVDailyObject>();
    d->issue = std::move(text);
    // This is midnight UTC, 20436 whole days of 86400 seconds after the start of 1970.
    d->time = NSDateFromSeconds(1765670400);  // 2025-12-14, a Sunday
    for (size_t i = 0; i < titles.size(); ++i) {
        auto item = std::make_shared<YVInnerDailyObject>();
        item->title = titles[i];
        // The address ends in the slot's index, so a test can tell which article a tap has opened.
        item->uri = "http://127.0.0.1:1/a" + std::to_string(i);
        d->item.push_back(item);
    }
    return d;
}
}  // namespace

TEST_F(DailyMagazine, OpensOnTheFirstPageAndPagesByTens) {
    open();
    // Takes the first request on record, not the last, to show that opening itself begins at
    // offset 0.
    auto first = server.requestsTo("/front/articles").at(0);
    EXPECT_EQ(first.queryValue("offset").value_or(""), "0");
    EXPECT_EQ(first.queryValue("limit").value_or(""), "10");
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 10);
    ASSERT_TRUE(load(PTRRefreshFooter));
    EXPECT_EQ(lastOffsetSent(), "10");
    ASSERT_TRUE(load(PTRRefreshFooter));
    EXPECT_EQ(lastOffsetSent(), "20");
    EXPECT_EQ(screen->dataArray.size(), 23u);
    // Row 22 holding issue 22 shows that the three pages were joined in order, with nothing
    // skipped or repeated.
    EXPECT_EQ(screen->dataArray[22]->issue.value_or(""), "第22");
    // A refresh replaces the list by the first page.
    ASSERT_TRUE(load(PTRRefreshHeader));
    EXPECT_EQ(lastOffsetSent(), "0");
    EXPECT_EQ(screen->dataArray.size(), 10u);
}

// A page that does not arrive must not move the paging on. Each case loads offsets 0 and 10, fails
// at 20, and then expects 20 to be sent again, since a cursor that had advanced would ask for 30
// and lose three issues.
TEST_F(DailyMagazine, AFailedOrRefusedPageIsAskedForAgain) {
    using Reply = testenv::TestServer::Reply;
    // The refused answer carries an article all the same. The list staying at 20 shows that a
    // status other than 0 keeps its articles out.
    const std::string refused =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>3</status><message>稍后再试</message>"
        "</result><articles><article><issue>x</issue></article></articles></yovena>";
    // Status 0 but no articles element: the request succeeded, yet the screen is expected to
    // report a data error.
    const std::string empty =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result></yovena>";
    struct Case {
        const char* what;
        Reply reply;
        const char* toast;  // null: any text
    } cases[] = {
        {"transport failure", Reply::closing(), nullptr},
        {"refused", Reply::text(refused), "稍后再试"},
        {"no article list", Reply::text(empty), YVNewDailyViewController::kDataError},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new screen starts with an empty list and its paging at the beginning, and the normal
        // handler is back in place from the end of the previous case.
        screen = std::make_shared<YVNewDailyViewController>();
        open();
        ASSERT_TRUE(load(PTRRefreshFooter));
        const Reply reply = c.reply;
        // Registering the same path again takes the place of the earlier handler. serveIssues()
        // below brings the working one back in the same way.
        server.on("/front/articles", [reply](const testenv::TestServer::Request&) { return reply; });
        ASSERT_TRUE(load(PTRRefreshFooter));
        EXPECT_EQ(lastOffsetSent(), "20");
        EXPECT_EQ(screen->dataArray.size(), 20u);
        if (c.toast) {
            EXPECT_EQ(toast(), c.toast);
        } else {
            EXPECT_NE(toast(), "");
        }
        serveIssues();
        ASSERT_TRUE(load(PTRRefreshFooter));
        EXPECT_EQ(lastOffsetSent(), "20");
        EXPECT_EQ(screen->dataArray.size(), 23u);
        // Removes this case's message, so the next case cannot pass by reading an old toast.
        TMMessageCenter::defaultCenter()->cancelAllMessage();
    }
}

// A first load that brings no issues leaves the list saying so where its rows would be, whether it failed with a toast
// or silently (an unreadable answer); the next page that arrives takes the text away.
TEST_F(DailyMagazine, AFailedFirstLoadSaysSoInTheList) {
    using Reply = testenv::TestServer::Reply;
    // Cut at half its length this begins with whole issues and then breaks off. The case expects
    // an empty list, so issues read before the break must not be shown.
    const std::string half = issuesXML(0, 10, "第");
    struct Case {
        const char* what;
        Reply reply;
        // False for the two answers that cannot be read as XML; those leave the text in the list
        // as the only sign of failure.
        bool toasts;
    } cases[] = {
        {"transport failure", Reply::closing(), true},
        {"server error page", Reply::text("<html><body>Internal Server Error</body></html>", 500), true},
        {"random bytes", Reply::text(std::string("\x8f\x01<\xfe\x00 garbage \x7f\xc3", 16)), false},
        {"answer cut in half", Reply::text(half.substr(0, half.size() / 2)), false},
        {"no article list",
         Reply::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result></yovena>"),
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The toast check below goes both ways, so a message left by the previous case would spoil
        // the silent ones.
        TMMessageCenter::resetForTesting();
        const Reply reply = c.reply;
        server.on("/front/articles", [reply](const testenv::TestServer::Request&) { return reply; });
        screen = std::make_shared<YVNewDailyViewController>();
        open();
        EXPECT_TRUE(screen->dataArray.empty());
        EXPECT_EQ(toast().empty(), !c.toasts) << toast();
        // Kept in a local, so the check after the successful refresh looks at this very label and
        // sees it hidden.
        auto label = screen->failureLabel;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), YVNewDailyViewController::kLoadFailed);
        EXPECT_FALSE(label->isHidden());
        // Seen, in the list below its bar.
        const CGRect seen = label->convertRectToView(label->bounds(), nullptr);
        // Converting to a null view gives window coordinates, which makes the table, the label and
        // the toast box comparable although they have different parents.
        const CGRect table = screen->tableView->convertRectToView(screen->tableView->bounds(), nullptr);
        EXPECT_TRUE(CGRectContainsRect(table, seen));
        EXPECT_GE(seen.origin.y, screen->nomalNavBar->frame().size.height);
        // Clear of the failure toast, which shows in the middle of the screen.
        if (c.toasts) {
            // The box must have a superview, or its frame would say nothing about what is on the
            // screen.
            auto box = TMMessageCenter::defaultCenter()->msgView();
            ASSERT_TRUE(box && box->superview());
            EXPECT_FALSE(CGRectIntersectsRect(seen, box->convertRectToView(box->bounds(), nullptr)))
                << NSStringFromCGRect(seen) << " "
                << NSStringFromCGRect(box->convertRectToView(box->bounds(), nullptr));
        }

        serveIssues();
        ASSERT_TRUE(load(PTRRefreshHeader));
        EXPECT_EQ(screen->dataArray.size(), 10u);
        EXPECT_TRUE(label->isHidden());
    }
    // A failed load-more keeps the issues and shows no failure text in the list.
    TMMessageCenter::resetForTesting();
    // Goes on with the last case's screen, which now holds ten issues, so this failure hits the
    // second page and not a first load.
    server.on("/front/articles", [](const testenv::TestServer::Request&) { return Reply::closing(); });
    ASSERT_TRUE(load(PTRRefreshFooter));
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_TRUE(screen->failureLabel->isHidden());
}

TEST_F(DailyMagazine, NothingIsAskedForPastOffset490) {
    // More than the list will ever ask for: at offset 490 the service still has 110 issues left,
    // so the stop comes from the screen and not from a short page.
    total = 600;
    open();
    // Puts the cursor where 48 further loads would have brought it. It holds the offset of the
    // last page loaded, so the next request is for 480 + 10.
    screen->pageCursor.setOffset(480);
    ASSERT_TRUE(load(PTRRefreshFooter));
    EXPECT_EQ(lastOffsetSent(), "490");
    const size_t sent = server.requestsTo("/front/articles").size();
    // The load-more from 490 asks for nothing and ends the loading with the end footer.
    screen->beginToReloadData(PTRRefreshFooter);
    // Checked with no settling in between: the load has to end within the call itself, as there is
    // no answer to wait for.
    EXPECT_FALSE(screen->isReloading());
    EXPECT_EQ(server.requestsTo("/front/articles").size(), sent);
    ASSERT_TRUE(screen->refreshFooterView());
    // Searches the description of the footer's whole view tree, so the text is found whichever
    // subview shows it.
    EXPECT_NE(screen->refreshFooterView()->recursiveDescription().find(YVNewDailyViewController::kAllLoaded),
              std::string::npos);
}

// The prefix marks the version of the service's answer: 第 at opening, 新 at the online refresh, 更新
// while offline. Offline, 新 must show, which proves both that the refresh renewed the stored copy
// and that the newest version was not fetched.
TEST_F(DailyMagazine, OnlineTheServiceAnswersOfflineTheStoredCopy) {
    open();
    EXPECT_EQ(firstIssue(), "第0");
    // Online a refresh shows what the service has now, not the copy stored by the first load.
    prefix = "新";
    ASSERT_TRUE(load(PTRRefreshHeader));
    EXPECT_EQ(firstIssue(), "新0");
    // Offline the stored copy answers, after the warning.
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    prefix = "更新";
    // Counted after going offline and before the refresh, so an equal count afterwards means that
    // nothing was sent.
    const size_t sent = server.requestsTo("/front/articles").size();
    ASSERT_TRUE(load(PTRRefreshHeader));
    EXPECT_EQ(toast(), YVNewDailyViewController::kNoNetwork);
    EXPECT_EQ(firstIssue(), "新0");
    EXPECT_EQ(server.requestsTo("/front/articles").size(), sent);
}

TEST_F(DailyMagazine, TheCellShowsAnIssueAndATapOpensItsArticle) {
    // The cell below is not part of the list. The opened screen is needed because it hears the
    // cell's notification and pushes the pager.
    open();
    auto cell = std::make_shared<YVDailyViewCell>(UITableViewCellStyle::Default, YVDailyViewCell::kReuseIdentifier);
    window->addSubview(cell);
    cell->initDaily(issue(std::nullopt, {"清晨一杯温水", "秋天的天空", "古人中秋", "手机电池怎么充电"}));
    // Without an issue text the date shows, as "MM.dd".
    EXPECT_EQ(cell->issueLabel->text(), "12.14");
    EXPECT_EQ(cell->timeLabel->text(), "Sunday");
    // The third title is split after its first character, not its first byte: 古 takes three bytes
    // in UTF-8 and goes whole to the big label, the rest to the other one.
    EXPECT_EQ(cell->thirdBigLabel->text(), "古");
    EXPECT_EQ(cell->thirdLabel->text(), "人中秋");
    // Centred in a slot 85 points high: a label 40 points high would stand at 22.5.
    EXPECT_EQ(cell->secondLabel->frame().origin.y, (85 - cell->secondLabel->frame().size.height) / 2);

    cell->articleControls[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto pager = std::dynamic_pointer_cast<YVDailyWebViewController>(nav->topViewController());
    ASSERT_TRUE(pager);
    // The pager gets all four articles and the index of the tapped one, counted from 0, so the
    // third slot gives 2.
    EXPECT_EQ(pager->index(), 2);
    ASSERT_EQ(pager->urlArr().size(), 4u);
    EXPECT_EQ(pager->urlArr()[2], "http://127.0.0.1:1/a2");
    EXPECT_EQ(pager->titleArr()[2], "古人中秋");
    // The pager receives the text the cell shows, here the date standing in for the missing issue
    // text, as an array of one element.
    EXPECT_EQ(pager->dictionary()["time"], nlohmann::json::array({"12.14"}));
    EXPECT_EQ(pager->dictionary()["title"].size(), 4u);
    EXPECT_TRUE(pager->hidesBottomBarWhenPushed());
}

TEST_F(DailyMagazine, AReusedCellClearsItsSlotsAndEmptySlotsIgnoreTaps) {
    open();
    auto cell = std::make_shared<YVDailyViewCell>(UITableViewCellStyle::Default, YVDailyViewCell::kReuseIdentifier);
    cell->initDaily(issue("第9期", {"一", "二", "三", "四"}));
    // The same cell is filled twice, as happens when a table reuses it, and the second issue has
    // just one article for four slots.
    cell->initDaily(issue("第8期", {"只有一篇"}));
    EXPECT_EQ(cell->issueLabel->text(), "第8期");
    EXPECT_EQ(cell->firstLabel->text(), "只有一篇");
    for (auto* label : {static_cast<UILabel*>(cell->secondLabel.get()), cell->thirdBigLabel.get(),
                        static_cast<UILabel*>(cell->thirdLabel.get()), static_cast<UILabel*>(cell->fourthLabel.get())})
        EXPECT_EQ(label->text(), "");
    // The stored item and title must go as well as the label texts. With blank labels alone, a tap
    // on the slot could still open the previous issue's article.
    EXPECT_FALSE(cell->item2);
    EXPECT_FALSE(cell->rememberFourthTitle);

    int posts = 0;
    auto observer = std::make_shared<NSObject>();
    // Counts the notifications the cell posts, separately from what the screen does about them.
    NSNotificationCenter::defaultCenter().addObserver(observer, YVDailyViewCell::kOpenNotification,
                                                      [&](const NSNotification&) { ++posts; });
    // Starts at 1 because slot 0 holds the one article.
    for (int i = 1; i < 4; ++i) cell->articleControls[i]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(posts, 0);
    // Without a connection the pager does not open.
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    cell->articleControls[0]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Offline the cell still posts its notification. It is the screen that declines to open the
    // pager and shows the warning, so both sides are checked.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(toast(), YVNewDailyViewController::kNoNetwork);
}

// The issue card's titles stand evenly spaced from the first to the card's end, with titles of
// one line and of two (the middle ones, centred on their 85 points, leave a little more air when
// they take one line), their slots never overlap (a tap reaches the title it lands on), and the
// cover keeps its picture's shape.
TEST_F(DailyMagazine, TheIssueCardSpacesItsTitlesEvenly) {
    struct Case {
        const char* name;
        std::vector<std::string> titles;
    } cases[] = {
        {"middle titles of two lines",
         {"清晨一杯温水，真的有用吗？", "为什么秋天的天空特别蓝", "古人怎样过中秋和赏月", "手机电池怎么充电最健康"}},
        {"middle titles of one line", {"一分钟看懂节气", "猫咪钻纸箱", "古人过中秋", "怎样读完一本厚书"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<YVDailyViewCell>(UITableViewCellStyle::Default, YVDailyViewCell::kReuseIdentifier);
        // The cell stands in no table here, so it is given its size by hand before it is filled.
        cell->setFrame(CGRectMake(0, 0, 320, 371));
        cell->initDaily(issue("第128期", c.titles));
        auto content = cell->contentView();
        auto inCell = [&](const UIView& v) { return v.convertRectToView(v.bounds(), content.get()); };
        // Where a label's lines are: centred in its frame.
        auto lines = [&](UILabel& label) {
            const CGRect f = inCell(label);
            // Measures the text with 1000 points of height to spare, capped by the frame. In a
            // frame at y 100 and 85 high, text of 40 points runs from 122.5 to 162.5.
            const double h = std::min(f.size.height, label.sizeThatFits({f.size.width, 1000}).height);
            return std::make_pair(CGRectGetMidY(f) - h / 2, CGRectGetMidY(f) + h / 2);
        };
        const auto first = lines(*cell->firstLabel);
        const auto second = lines(*cell->secondLabel), third = lines(*cell->thirdLabel);
        // The second and third titles count as one band, from the higher top to the lower bottom,
        // so the gaps are measured to whichever of them reaches further.
        const double middleTop = std::min(second.first, third.first);
        const double middleBottom = std::max(second.second, third.second);
        const auto fourth = lines(*cell->fourthLabel);
        // Takes the content view's first subview as the card, so a view inserted beneath it would
        // change what the last gap is measured against.
        const double cardBottom = CGRectGetMaxY(content->subviews().front()->frame());
        const double gaps[] = {middleTop - first.second, fourth.first - middleBottom, cardBottom - fourth.second};
        for (double gap : gaps) {
            EXPECT_GE(gap, 20);
            EXPECT_LE(gap, 45);
        }
        // Evenness is a limit of its own beside the range above: gaps of 24, 30 and 38 pass with a
        // spread of 14, while 24, 30 and 39 fail although each is within 20 to 45.
        EXPECT_LE(
            *std::max_element(std::begin(gaps), std::end(gaps)) - *std::min_element(std::begin(gaps), std::end(gaps)),
            14);
        // Compares the touch areas and not the labels, each of the six pairs once.
        for (size_t i = 0; i < 4; ++i)
            for (size_t k = i + 1; k < 4; ++k)
                EXPECT_FALSE(CGRectIntersectsRect(cell->articleControls[i]->frame(), cell->articleControls[k]->frame()))
                    << i << " and " << k;
        EXPECT_EQ(cell->titleImage->contentMode(), UIViewContentMode::ScaleAspectFill);
    }
}

// Every text of the issue card reads on its white card, at 4.5:1.
TEST_F(DailyMagazine, TheIssueCardsTextsReadOnTheCard) {
    auto cell = std::make_shared<YVDailyViewCell>(UITableViewCellStyle::Default, YVDailyViewCell::kReuseIdentifier);
    cell->initDaily(issue("第128期", {"清晨一杯温水", "秋天的天空", "古人中秋", "手机电池怎么充电"}));
    // The card's colour is taken as plain white and not read from the cell, so a change to the
    // card's background has to be made here too.
    const double card = yv::relativeLuminance(*UIColor::whiteColor());
    for (auto* label :
         {cell->issueLabel.get(), cell->timeLabel.get(), cell->firstLabel.get(),
          static_cast<UILabel*>(cell->secondLabel.get()), cell->thirdBigLabel.get(),
          static_cast<UILabel*>(cell->thirdLabel.get()), static_cast<UILabel*>(cell->fourthLabel.get())}) {
        SCOPED_TRACE(label->text());
        EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*label->textColor()), card), yv::kReadableContrast);
    }
}
