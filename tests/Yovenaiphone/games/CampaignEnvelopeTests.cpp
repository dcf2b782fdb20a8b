// The anniversary red envelopes against answers of the loopback test server: the list's states
// (waiting, listed, empty, failed) and rows, opening an envelope and the cash-out page; the
// detail card's states (loading, needed friends, fully opened, refused, failed) and the rule of
// its share report (only for a share started on the screen, once, never without an envelope,
// and a failed report leaves the card alone).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YV7YearCell.h"
#include "Yovenaiphone/games/YVLuckyDetailViewController.h"
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::TestServer;
using testenv::toast;
// Each test stubs these paths with server.on and counts requests under the same constants, so a
// request sent to another address shows up as a missing one.
constexpr const char* kListPath = "/front/anniv7/api/GetUser";
constexpr const char* kDetailPath = "/front/anniv7/api/GetLuckyMoney";
constexpr const char* kSharePath = "/front/anniv7/api/Distribute";

// The status goes inside the XML result and is separate from the HTTP code, which the tests pass
// to Reply::text as its second argument. With status 3 the body is still sent in full, which lets
// a test check that a refusal wins over valid content.
std::string answer(const std::string& body, int status = 0) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
           "</status><message>稍后再试</message></result>" + body + "</yovena>";
}

// Built by position in the tests, so the order of the fields matters: {"lm9", "8", 4, 2, false} is
// an envelope worth 8 that needs 4 openers, has 2 and belongs to someone else. Leaving out the
// last value makes it the user's own.
struct Envelope {
    std::string lmid, qb;
    int inviters = 0, users = 0;
    bool owner = true;
};

// Writes the entries in the order given, which the list test relies on when it compares the order
// of the rows. Values go in unescaped, so they must not contain XML markup.
std::string envelopes(const std::vector<Envelope>& list) {
    std::string x = "<details>";
    for (const auto& e : list)
        x += "<detail><lmid>" + e.lmid + "</lmid><inviters>" + std::to_string(e.inviters) + "</inviters><users>" +
             std::to_string(e.users) + "</users><qb>" + e.qb + "</qb><owner>" + (e.owner ? "true" : "false") +
             "</owner><ctime>2025-12-31 20:00:00</ctime></detail>";
    return x + "</details>";
}

// One envelope in detail; `own` is the signed-in user's share (none: no entry of their own).
std::string detail(const std::string& qb, int inviters, int users, std::optional<std::string> own = "3") {
    // The friend's entry comes first and is worth 9, so a card that took the first entry, or
    // ignored the owner flag, would not show the expected 3. The two addresses differ only in
    // "from", which tells them apart in the share panel. The lmid is lm7 whichever envelope was
    // asked for.
    std::string x = "<lmid>lm7</lmid><qb>" + qb + "</qb><inviters>" + std::to_string(inviters) + "</inviters><users>" +
                    std::to_string(users) +
                    "</users><wxurl>http://127.0.0.1:1/lm.jsp?from=wx</wxurl>"
                    "<qqurl>http://127.0.0.1:1/lm.jsp?from=qq</qqurl><details>"
                    "<detail><uid>2</uid><owner>false</owner><qb>9</qb></detail>";
    if (own) x += "<detail><uid>1</uid><owner>true</owner><qb>" + *own + "</qb></detail>";
    return x + "</details>";
}

// The texts in the highlight colour and bold.
std::vector<std::string> highlights(const UILabel& label) {
    // The bold flag alone decides here; a run without a font counts as plain text. The order of
    // the runs is kept.
    std::vector<std::string> out;
    for (const auto& r : label.attributedText())
        if (r.font && r.font->isBold()) out.push_back(r.text);
    return out;
}

class CampaignEnvelopes : public ::testing::Test {
protected:
    // The configured server is replaced before the addresses are reset, so the production address
    // used by the cash-out test is the loopback server. The reset also undoes a base URL that an
    // earlier test left set.
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        window = testenv::keyWindow(0, UIColor::whiteColor());
        // The root is a plain controller, so popping to the root removes whatever screen a test
        // has pushed.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        // Share reports succeed unless a test replaces this answer.
        server.on(kSharePath, TestServer::Reply::text(answer("")));
    }
    void TearDown() override {
        // Requests are cancelled first, so that settling afterwards only drains what is already
        // queued. The message center is reset last, to drop any toast raised while settling.
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        TMMessageCenter::resetForTesting();
    }
    template <class Screen>
    void show(const std::shared_ptr<Screen>& screen) {
        // Without animation the screen is on top at once, and the layout pass that follows lets
        // tests read frames straight away.
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
    }
    std::shared_ptr<YVYearCelebrateViewController> openList() {
        auto list = std::make_shared<YVYearCelebrateViewController>();
        show(list);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The same holds for openDetail.
        EXPECT_TRUE(testenv::settle(0, [&] { return list->bLoad; }));
        return list;
    }
    std::shared_ptr<YVLuckyDetailViewController> openDetail(const std::string& body, int status = 0) {
        // The answer must be in place before the screen is shown, since showing it is what starts
        // the request. The lmid is set before that too, as it goes into the query.
        server.on(kDetailPath, TestServer::Reply::text(answer(body, status)));
        auto screen = std::make_shared<YVLuckyDetailViewController>();
        screen->setLmid("lm7");
        show(screen);
        EXPECT_TRUE(testenv::settle(0, [&] { return !screen->luckyDetailProvider->isLoading(); }));
        return screen;
    }

    // Declared first and so destroyed last: the server outlives the window and the screens that
    // talk to it.
    TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};
}  // namespace

TEST_F(CampaignEnvelopes, TheListShowsOwnEnvelopesOrItsEmptyRow) {
    using Reply = TestServer::Reply;
    // The foreign envelope lm9 stands between two own ones, so the expected lm3, lm1 checks both
    // the filtering and that the remaining order is kept.
    const std::string mixed = envelopes({{"lm3", "2", 2, 0}, {"lm9", "8", 4, 2, false}, {"lm1", "100", 3, 3}});
    struct Case {
        const char* what;
        Reply reply;
        std::vector<std::string> lmids;  // empty: the empty row
        std::string toast;               // "*": any text
    } cases[] = {
        {"own envelopes in answer order", Reply::text(answer(mixed)), {"lm3", "lm1"}, ""},
        {"none of the user's own", Reply::text(answer(envelopes({{"lm9", "8", 4, 2, false}}))), {}, ""},
        {"refused", Reply::text(answer(mixed, 3)), {}, YVYearCelebrateViewController::kRefused},
        {"signed out", Reply::text(answer(mixed, 101)), {}, YVYearCelebrateViewController::kRefused},
        {"network failure", Reply::text("down", 500), {}, "*"},
        {"not an answer", Reply::text("<yovena><result>"), {}, ""},
    };
    // Each case opens a new screen; toasts and recorded requests are cleared first, so the counts
    // and texts below belong to this case alone.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMMessageCenter::resetForTesting();
        server.clearRequests();
        server.on(kListPath, c.reply);
        auto list = std::make_shared<YVYearCelebrateViewController>();
        show(list);
        // Must come before the settle call, which is what gives the answer time to arrive. From
        // then on even an empty list has one row.
        EXPECT_EQ(list->tableViewNumberOfRowsInSection(list->m_tableView.get(), 0), 0) << "no row while waiting";
        // bLoad has to turn true for failures as well: the HTTP 500 and the cut-off XML cases wait
        // on the same flag.
        ASSERT_TRUE(testenv::settle(0, [&] { return list->bLoad; }));
        // Fatal, because the next line reads the first recorded request.
        ASSERT_EQ(server.requestCountTo(kListPath), 1u);
        EXPECT_EQ(server.requestsTo(kListPath)[0].queryValue("detail"), "true");
        std::vector<std::string> lmids;
        for (auto& r : list->dataSource) lmids.push_back(r->lmid.value_or(""));
        EXPECT_EQ(lmids, c.lmids);
        const auto rows = list->m_tableView->numberOfRowsInSection(0);
        // Row 0 can be asked for in every case, since the empty row takes its place when there are
        // no envelopes.
        const auto first =
            list->tableViewCellForRowAtIndexPath(list->m_tableView.get(), NSIndexPath::indexPathForRowInSection(0, 0));
        // The refused and signed-out answers still contain lm3 and lm1, so an empty row there
        // shows that the status is heeded before the entries.
        if (c.lmids.empty()) {
            EXPECT_EQ(rows, 1);
            auto empty = std::dynamic_pointer_cast<YVPlaceholderCell>(first);
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->infoLabel->text(), YVYearCelebrateViewController::kEmptyText);
            // The empty row opens nothing.
            list->tableViewDidSelectRowAtIndexPath(list->m_tableView.get(),
                                                   NSIndexPath::indexPathForRowInSection(0, 0));
            EXPECT_EQ(nav->topViewController(), list);
        } else {
            EXPECT_EQ(rows, static_cast<int64_t>(c.lmids.size()));
            EXPECT_TRUE(std::dynamic_pointer_cast<YV7YearCell>(first));
        }
        // For a network failure only the presence of a message is checked, not its wording.
        if (c.toast == "*")
            EXPECT_NE(toast(), "");
        else
            EXPECT_EQ(toast(), c.toast);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(CampaignEnvelopes, ARowShowsItsValueFollowedByItsState) {
    struct Case {
        std::string qb;
        int inviters, users;
        std::string value, state;
    };
    // The state comes from inviters minus users: 5 - 1 leaves 4 friends to open it, 1 - 0 leaves
    // 1. At 3 - 3 = 0, and also at 2 - 4 = -2, the envelope can be cashed out.
    const Case cases[] = {
        {"100", 3, 3, "100Q币", "/可提现"},
        {"5", 5, 1, "5Q币", "/还需4人拆开"},
        {"8", 2, 4, "8Q币", "/可提现"},  // more openers than needed: never a negative count
        {"12", 1, 0, "12Q币", "/还需1人拆开"},
    };
    // One cell serves all the cases, as a reused table cell would, so each update has to replace
    // the texts and frames of the one before, such as the wide "100" followed by the narrow "5".
    auto cell = YV7YearCell::loadFromInterfaceFile();
    EXPECT_EQ(cell->reuseIdentifier(), "cellidentifer");
    double width5 = 0, width100 = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qb);
        YV7YearLuckyItemObject r;
        r.qb = c.qb;
        r.inviters = c.inviters;
        r.users = c.users;
        cell->updateData(r);
        EXPECT_EQ(cell->QBNumber->text(), c.value);
        EXPECT_EQ(cell->QBCopies->text(), c.state);
        const CGRect value = cell->QBNumber->frame(), state = cell->QBCopies->frame();
        EXPECT_EQ(value.origin, CGPointMake(53, 40));
        EXPECT_EQ(value.size.height, 17);
        EXPECT_EQ(state, CGRectMake(CGRectGetMaxX(value), 40, 142, 17)) << "the state follows the value";
        // The two widths are kept to compare after the loop.
        if (c.qb == "100") width100 = value.size.width;
        if (c.qb == "5") width5 = value.size.width;
    }
    // Shows that the value label is sized to its text. With a fixed width the check that the state
    // follows the value would pass without proving anything.
    EXPECT_GT(width100, width5);
}

TEST_F(CampaignEnvelopes, ARowOpensItsEnvelopeAndCashOutOpensTheProductionPage) {
    server.on(kListPath, TestServer::Reply::text(answer(envelopes({{"lm3", "2", 2, 0}, {"lm1", "5", 3, 3}}))));
    server.on(kDetailPath, TestServer::Reply::text(answer(detail("5", 3, 3))));
    auto list = openList();
    EXPECT_EQ(list->cashOutButton()->frame(), CGRectMake(265, 27, 46, 30));
    EXPECT_EQ(list->m_tableView->frame(), CGRectMake(0, 65, 320, 568 - 64));
    // Row 1 of section 0, which is lm1; using the second row catches a screen that opens the first
    // envelope whatever was tapped.
    list->tableViewDidSelectRowAtIndexPath(list->m_tableView.get(), NSIndexPath::indexPathForRowInSection(1, 0));
    auto detailScreen = std::dynamic_pointer_cast<YVLuckyDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detailScreen);
    EXPECT_EQ(detailScreen->lmid, "lm1");
    ASSERT_TRUE(testenv::settle(0, [&] { return !detailScreen->luckyDetailProvider->isLoading(); }));
    // The stubbed answer names lm7, so lm1 in the query can only have come from the tapped row.
    EXPECT_EQ(server.requestsTo(kDetailPath).at(0).queryValue("lmid"), "lm1");
    EXPECT_EQ(server.requestsTo(kDetailPath).at(0).queryValue("self"), "true");
    nav->popViewControllerAnimated(false);

    // Even while the debug panel points the API at the test server.
    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    list->cashOutButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto page = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // The expected address starts with the production base from SetUp, not with the test base URL
    // set just before the tap.
    EXPECT_EQ(page->url, server.baseURL() + "/anniv7/my_lms.jsp");
    // Still one after the detail screen was popped and the list came back on top: returning to it
    // does not load it again.
    EXPECT_EQ(server.requestCountTo(kListPath), 1u) << "the list is asked for once";
}

TEST_F(CampaignEnvelopes, TheCardShowsTheEnvelopeItsShareAndTheFriendsNeeded) {
    // total, own and inviters are the full texts of the three labels; an empty string means the
    // label must stay blank.
    struct Case {
        const char* what;
        std::string body;
        int status;
        std::string total, own, inviters;
        std::vector<std::string> marked;  // highlighted texts of total, own and inviters
        bool askShown, infoShown;
        std::string toast;
    };
    // Two lines, the second pushed in by 11 spaces. The loop below also compares against this text
    // to decide which frame to expect.
    const std::string congratulation = "恭喜你！红包已经拆开了！\n" + std::string(11, ' ') + "快去提现吧！";
    // Friends still needed are inviters minus users: 5 - 2 = 3 and 12 - 1 = 11. At 5 - 5 = 0 or 2
    // - 3 = -1 the congratulation takes over, with no number to highlight and with the button and
    // info text hidden. A refusal hides the button but keeps the info text.
    const Case cases[] = {
        {"friends needed",
         detail("50", 5, 2),
         0,
         "本红包共价值50Q币",
         "您抢到了其中的3Q币",
         "还需要3个小伙伴拆开",
         {"50", "3", "3"},
         true,
         true,
         ""},
        {"fully opened",
         detail("50", 5, 5),
         0,
         "本红包共价值50Q币",
         "您抢到了其中的3Q币",
         congratulation,
         {"50", "3"},
         false,
         false,
         ""},
        {"more openers than needed",
         detail("8", 2, 3),
         0,
         "本红包共价值8Q币",
         "您抢到了其中的3Q币",
         congratulation,
         {"8", "3"},
         false,
         false,
         ""},
        {"no share of the user's own",
         detail("20", 12, 1, std::nullopt),
         0,
         "本红包共价值20Q币",
         "",
         "还需要11个小伙伴拆开",
         {"20", "11"},
         true,
         true,
         ""},
        {"refused", detail("50", 5, 2), 3, "", "", "", {}, false, true, YVLuckyDetailViewController::kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMMessageCenter::resetForTesting();
        auto screen = openDetail(c.body, c.status);
        EXPECT_EQ(screen->totalLabel->text(), c.total);
        EXPECT_EQ(screen->ownLabel->text(), c.own);
        EXPECT_EQ(screen->invitersLabel->text(), c.inviters);
        std::vector<std::string> marked;
        // The labels are read in the order total, own, inviters, so {"50", "3", "3"} is the value,
        // the user's share and the friends needed. Without a share of their own the middle one
        // adds nothing.
        for (auto* label : {screen->totalLabel.get(), screen->ownLabel.get(), screen->invitersLabel.get()})
            for (auto& text : highlights(*label)) marked.push_back(text);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(!screen->askBtn->isHidden(), c.askShown);
        EXPECT_EQ(!screen->infoLabel->isHidden(), c.infoShown);
        EXPECT_EQ(toast(), c.toast);
        // The congratulation needs room for two lines: the label keeps its top at 158 but grows
        // from 18 to 58 high and moves 10 to the left, and 0 lines means no limit on the line
        // count.
        if (c.inviters == congratulation) {
            EXPECT_EQ(screen->invitersLabel->frame(), CGRectMake(69, 158, 200, 58));
            EXPECT_EQ(screen->invitersLabel->numberOfLines(), 0);
        } else {
            EXPECT_EQ(screen->invitersLabel->frame(), CGRectMake(79, 158, 200, 18));
        }
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(CampaignEnvelopes, TheCardLayout) {
    auto screen = openDetail(detail("50", 5, 2));
    // 64 is taken off the top of the 568-high screen, which leaves 504.
    EXPECT_EQ(screen->contentView()->frame(), CGRectMake(0, 64, 320, 504));
    EXPECT_EQ(screen->card()->frame(), CGRectMake(5, 0, 310, 400));
    EXPECT_EQ(screen->totalLabel->frame(), CGRectMake(77, 80, 230, 20));
    EXPECT_EQ(screen->ownLabel->frame(), CGRectMake(67, 113, 190, 20));
    EXPECT_EQ(screen->infoLabel->frame(), CGRectMake(60, 188, 190, 18));
    EXPECT_EQ(screen->infoLabel->text(), YVLuckyDetailViewController::kInfoText);
    // Aligned to the bottom of the content area: 504 - 328 puts its top at 176.
    EXPECT_EQ(screen->envelopePicture()->frame(), CGRectMake(0, 504 - 328, 320, 328));
    EXPECT_EQ(screen->askBtn->frame(), CGRectMake(15, 210, 290, 48));
    // The button lies inside the picture, so its y of 210 counts from the top of the picture, not
    // of the screen.
    EXPECT_EQ(screen->askBtn->superview(), screen->envelopePicture());
    // The first subview is the rearmost, so anything added to the view later is drawn over the
    // content area.
    EXPECT_EQ(screen->view()->subviews().front(), screen->contentView()) << "the content area is added first";
}

TEST_F(CampaignEnvelopes, AFailedDetailDisablesTheButtonForGood) {
    server.on(kDetailPath, TestServer::Reply::text("down", 500));
    auto screen = std::make_shared<YVLuckyDetailViewController>();
    screen->setLmid("lm7");
    show(screen);
    ASSERT_TRUE(testenv::settle(0, [&] { return !screen->luckyDetailProvider->isLoading(); }));
    EXPECT_EQ(screen->invitersLabel->text(), YVLuckyDetailViewController::kFailedText);
    // Unlike a refusal, which hides the button, a failed request leaves it disabled.
    EXPECT_FALSE(screen->askBtn->isEnabled());
    EXPECT_NE(toast(), "");
    // A parse error after it changes nothing.
    screen->modelDidFinishLoadWithError(screen->luckyDetailProvider.get(),
                                        NSError{"NSXMLParserErrorDomain", 1, "parse", {}});
    EXPECT_EQ(screen->invitersLabel->text(), YVLuckyDetailViewController::kFailedText);
    EXPECT_FALSE(screen->askBtn->isEnabled());
}

TEST_F(CampaignEnvelopes, OnlyAShareStartedHereIsReportedAndOnlyOnce) {
    auto& center = NSNotificationCenter::defaultCenter();
    // Declared ahead of the lambda that captures it by reference. It is filled in by openDetail
    // below and emptied again at the end, and post copes with both states.
    std::shared_ptr<YVLuckyDetailViewController> screen;
    // Posts and waits for a report it may have sent.
    const auto post = [&](const char* name) {
        center.postNotificationName(name);
        if (screen) {
            // The share provider may not exist before the first report, so null counts as nothing
            // to wait for. A failure here leaves only the lambda, not the test.
            ASSERT_TRUE(
                testenv::settle(0, [&] { return !screen->shareProvider || !screen->shareProvider->isLoading(); }));
        }
        // Gives an unwanted report time to reach the server; otherwise an unchanged count could
        // just mean that it was read too early. It is also the only wait for screens other than
        // the one held in screen.
        testenv::settle();
    };
    const auto finish = [&] { post("shareFinishNoti"); };
    struct Step {
        const char* what;
        bool startShare;
        const char* notification;  // posted after the start, or null
        size_t reports;            // reports sent so far
    };
    // All steps run on one screen and the count is never cleared, so their order matters. A
    // finished share uses up the start, which keeps the third step at 1. A cancelled one does too,
    // so the finish heard in the fifth step is not credited to it.
    const Step steps[] = {
        {"a share heard from another screen", false, "shareFinishNoti", 0},
        {"a share started here and sent", true, "shareFinishNoti", 1},
        {"the same share heard again", false, "shareFinishNoti", 1},
        {"a share started here and cancelled", true, "shareCancelNoti", 1},
        {"a later share heard from elsewhere", false, "shareFinishNoti", 1},
        {"a second share started here", true, "shareFinishNoti", 2},
    };
    screen = openDetail(detail("50", 5, 2));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.startShare) {
            screen->askBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
            // The panel is added as a child of the detail screen, and the last child is the one
            // just opened.
            auto panel = std::dynamic_pointer_cast<YVShareViewController>(screen->childViewControllers().back());
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->shareMode, 3);
            // The qqurl of the answer goes to the general address and the wxurl to the Weixin one;
            // the differing "from" values would reveal a swap.
            EXPECT_EQ(panel->shareUrl, "http://127.0.0.1:1/lm.jsp?from=qq");
            EXPECT_EQ(panel->weixinUrl, "http://127.0.0.1:1/lm.jsp?from=wx");
            EXPECT_EQ(panel->titleStr, YVLuckyDetailViewController::kShareTitle);
            EXPECT_EQ(panel->descriptionStr, YVLuckyDetailViewController::kShareDescription);
            EXPECT_EQ(panel->weixinFCTitle, YVLuckyDetailViewController::kShareDescription);
            EXPECT_TRUE(panel->collectButton->isHidden());
        }
        post(s.notification);
        EXPECT_EQ(server.requestCountTo(kSharePath), s.reports);
    }
    EXPECT_EQ(server.requestsTo(kSharePath).at(0).queryValue("lmid"), "lm7");

    // A failed report shows its text and leaves the card as it was.
    server.on(kSharePath, TestServer::Reply::text("down", 500));
    screen->askBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    finish();
    // Two reports from the steps plus this one: a report the server fails is still sent and
    // counted.
    EXPECT_EQ(server.requestCountTo(kSharePath), 3u);
    EXPECT_NE(toast(), "");
    EXPECT_TRUE(screen->askBtn->isEnabled());
    EXPECT_FALSE(screen->askBtn->isHidden());
    // 5 - 2 = 3 as before; neither the successful reports nor the failed one changes the number
    // shown.
    EXPECT_EQ(screen->invitersLabel->text(), "还需要3个小伙伴拆开");

    // Without an envelope shown there is nothing to share or report.
    server.on(kDetailPath, TestServer::Reply::text(answer("", 5)));
    auto empty = std::make_shared<YVLuckyDetailViewController>();
    empty->setLmid("lm8");
    show(empty);
    ASSERT_TRUE(testenv::settle(0, [&] { return !empty->luckyDetailProvider->isLoading(); }));
    // Called directly, so the screen itself has to decline and not merely its button. No panel may
    // appear as a child.
    empty->shareToOutSide();
    EXPECT_TRUE(empty->childViewControllers().empty());
    // The earlier screen is still in the navigation stack and hears this too, but its last share
    // is already used up, so the count stays at 3.
    finish();
    EXPECT_EQ(server.requestCountTo(kSharePath), 3u);

    // A screen that has gone hears nothing.
    nav->popToRootViewControllerAnimated(false);
    // Popping drops the stack's references, the resets drop the test's own, and the idle run
    // releases what queued work may still hold. Only then can the weak pointer show that nothing
    // else, such as the notification center, keeps the screen alive.
    std::weak_ptr<YVLuckyDetailViewController> gone = screen;
    screen.reset();
    empty.reset();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(gone.expired());
    // With screen empty, post skips the provider check and just settles; a report from a leftover
    // observer would raise the count to 4.
    finish();
    EXPECT_EQ(server.requestCountTo(kSharePath), 3u);
}
