// The cover page: its creation from the storyboard, the first request and "toGetMsg", the
// content an answer puts on the cover (topic card, world-records banner, defaults, sample
// questions), the pull and tap motion on the manual clock with synthetic touches, the four
// entries and the sample questions, the recorder's results and the festival dot's life cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <typeinfo>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVFestivalDot.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "tests/Yovenaiphone/data/UsageLogClicks.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::settle;
using testenv::TestServer;
using testenv::toast;
using Answer = std::shared_ptr<YVHomePageOperationContainerObject>;

// A loopback address keeps picture loads on this machine. The tests compare the address being
// loaded and do not wait for a picture to arrive.
constexpr const char* kPictures = "http://127.0.0.1:9/pictures/";

// "button@page>target" of every click in the usage log, in order.
std::vector<std::string> clicks() { return covertest::loggedClicks("toA:", ">"); }
// A screen's dynamic type; typeid of the shared pointer's `*` would evaluate a call.
const std::type_info& shownType(const std::shared_ptr<UIViewController>& screen) {
    const UIViewController& shown = *screen;
    return typeid(shown);
}

// The defaults describe a complete topic, so a test names just the part it changes, as in {.img =
// std::nullopt}. Setting heading to false drops title, picture and link together, while the
// background is separate and stays.
struct TopicParts {
    std::optional<std::string> title = "中秋猜灯谜";
    std::optional<std::string> img = std::string(kPictures) + "topic.png";
    std::optional<std::string> url = "http://front.example/view/topic";
    std::optional<std::string> background = std::string(kPictures) + "topic-bg.png";
    bool heading = true;
};

// Builds the parsed answer directly, without XML or server. An empty list of lines leaves the
// prompt out altogether, which is not the same as a prompt without lines; the sample question test
// builds that one by hand.
Answer topicAnswer(const TopicParts& parts, std::vector<std::string> lines = {}) {
    auto a = std::make_shared<YVHomePageOperationContainerObject>();
    a->result = std::make_shared<YVStatusObject>();
    a->topic = std::make_shared<YVHomePageOperationTopic>();
    if (parts.heading) {
        a->topic->heading = std::make_shared<YVHomePageTopicHeading>();
        a->topic->heading->title = parts.title;
        a->topic->heading->img = parts.img;
        a->topic->heading->url = parts.url;
    }
    // Without a background address the whole object is missing. An object that lacks its address
    // is a different case, which worldAnswer can make.
    if (parts.background) {
        a->topic->background = std::make_shared<YVHomePageOperationBackGround>();
        a->topic->background->url = parts.background;
    }
    if (!lines.empty()) {
        a->prompt = std::make_shared<YVHomePageOperationPrompt>();
        a->prompt->line = std::move(lines);
    }
    return a;
}

// The topic stays null, which is what sends the page to its banner branch. A nullopt among the
// backgrounds still adds an object, one without an address, so "no background" and "background
// without address" can be told apart.
Answer worldAnswer(std::vector<std::string> highlights, std::vector<std::optional<std::string>> backgrounds) {
    auto a = std::make_shared<YVHomePageOperationContainerObject>();
    a->result = std::make_shared<YVStatusObject>();
    a->result->status = 1;  // never looked at
    a->hightlight = std::move(highlights);
    for (auto& url : backgrounds) {
        auto b = std::make_shared<YVHomePageOperationBackGround>();
        b->url = url;
        a->background.push_back(b);
    }
    return a;
}

std::string frontCoverXML() {
    // Two highlights, two backgrounds and two sample questions, but no topic. After show and
    // settle the page therefore stands with the banner 世界上最高的山 and two rows, and that is the state
    // many tests begin from.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>"
           "<hightlight>世界上最高的山</hightlight><hightlight>附近的美食</hightlight>"
           "<background><url>" +
           std::string(kPictures) + "bg1.png</url></background><background><url>" + kPictures +
           "bg2.png</url></background><prompt><line>猜个谜语</line><line>长城的历史</line></prompt></yovena>";
}

// A test feeds the page in one of two ways: through the server, where settle lets the request and
// its answer run, or through answer and fail, which call the page's provider callbacks at once.
// The usual order is show, settle, answer. Settling first matters, because the server's own answer
// would otherwise arrive later and overwrite the one put in by hand.
class CoverPage : public ::testing::Test {
public:
    void SetUp() override {
        // Models, server address and both replies are in place before a test can show a page,
        // since showing it already sends the cover request.
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        server.on("/front/frontcover", TestServer::Reply::text(frontCoverXML()));
        server.on("/front/report", TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"));
        // The network state is forced, so the tests do not depend on the connection of the machine
        // they run on.
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
        YVSHomepageViewController::registerStoryboard();
        // The message centre is shared between tests; without the reset a message left by one
        // could be taken for a toast of the next.
        TMMessageCenter::resetForTesting();
        window = testenv::keyWindow(0, UIColor::whiteColor());
    }
    void TearDown() override {
        // Operations are cancelled first and the loop is settled afterwards, so that their last
        // callbacks run while the page, window and server still exist.
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVServerURL::resetToProduction();
    }
    // The cover page from its storyboard, shown as the root of a navigation controller.
    void show(double screenHeight = 568) {
        // A loop may call show again while the search screen of its last round is still presented;
        // it is dismissed before its navigation controller is replaced.
        if (nav && nav->presentedViewController()) nav->dismissViewControllerAnimated(false);
        // The profile and the window get the same height before the page is created, because the
        // page picks several of its distances by the screen height.
        yv::DeviceProfile::current().screenHeight = screenHeight;
        window->setFrame(CGRectMake(0, 0, 320, screenHeight));
        page = std::dynamic_pointer_cast<YVSHomepageViewController>(
            UIStoryboard::storyboardWithName(YVSHomepageViewController::kStoryboardName)
                ->instantiateViewControllerWithIdentifier(YVSHomepageViewController::kIdentifier));
        // A fatal failure here ends show and not the test that called it, so the caller goes on
        // with a null page.
        ASSERT_TRUE(page);
        nav = std::make_shared<UINavigationController>(page);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // The page is called as its provider would call it, so the result can be checked on the next
    // line without waiting for the server.
    void answer(const Answer& a) { page->modelDidFinishLoadWithResult(page->homePageProvider.get(), a); }
    void fail() { page->modelDidFinishLoadWithError(page->homePageProvider.get(), NSError{"NSURLErrorDomain", -1001}); }
    size_t coverRequests() const { return server.requestsTo("/front/frontcover").size(); }
    // The cover's position: -118 at rest down and 0 at rest up, growing as the cover rises. On a
    // 568 screen the cover's lower edge lies at 568 minus this value, so at 686 when it is down.
    double c() const { return page->coverBottomYSpaceConstraint->constant(); }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // The page is asked directly as the table's data source, so the rows are right even before
        // the table has laid out its cells.
        const int64_t n = page->tableViewNumberOfRowsInSection(page->coverTableView.get(), 0);
        for (int64_t r = 0; r < n; ++r)
            out.push_back(
                page->tableViewCellForRowAtIndexPath(page->coverTableView.get(), {0, r})->textLabel()->text());
        return out;
    }
    // The voice buttons' look: "<search scale>/<alpha>/<shown> <voice scale>/<alpha>/<shown>".
    std::string look() const {
        auto one = [](const UIButton& b) {
            char buf[64];
            // The scale is the horizontal factor of the transform, and %g keeps the text short: 1
            // and 0.75 instead of 1.000000 and 0.750000. With the cover down the result is
            // "0/0/hidden 1/1/shown".
            std::snprintf(buf, sizeof buf, "%g/%g/%s", b.transform().a, b.alpha(), b.isHidden() ? "hidden" : "shown");
            return std::string(buf);
        };
        return one(*page->searchVoiceBtn) + " " + one(*page->voiceBtn);
    }
    // A point of the cover's picture, left of the topic card, in screen coordinates.
    CGPoint picturePoint() const {
        // The topic card begins 15 from the left, so 7 misses it. The point is worked out from the
        // picture's present place and moves with the cover; a test must take it after the cover
        // has come to rest.
        return page->backgroundImageView->convertPointToView(
            CGPointMake(7, page->backgroundImageView->bounds().size.height - 80), nullptr);
    }
    void pull(double dy) {
        const CGPoint start = picturePoint();
        yv::UITouchSimulation::drag(start, CGPointMake(start.x, start.y + dy), 6);
    }
    // The manual clock goes slightly past the spring's duration, so that the work done at its end
    // has run as well.
    void runSpring() { yv::RunLoop::main().fastForwardBy(YVSHomepageViewController::kSpringDuration + 0.05); }

    TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVSHomepageViewController> page;
};

// ---- creation, first request, "toGetMsg" ----

TEST_F(CoverPage, LoadsFromTheStoryboardBuildsItsLayoutAndSendsOneRequest) {
    // This page is created but not shown, which lets the test see the values it has before its
    // view loads.
    auto made = std::dynamic_pointer_cast<YVSHomepageViewController>(
        UIStoryboard::storyboardWithName(YVSHomepageViewController::kStoryboardName)
            ->instantiateViewControllerWithIdentifier(YVSHomepageViewController::kIdentifier));
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->coverMoveDistance, 118.0);
    EXPECT_EQ(made->topWorldTitle, "默认世界之最");
    EXPECT_FALSE(made->promptArray);  // nothing until the first answer
    // Confirms that none of the reads above made the view load.
    EXPECT_FALSE(made->isViewLoaded());
    show();

    // Search field, first look of the voice buttons, table settings.
    EXPECT_EQ(page->searchBtn->titleForState(UIControlStateNormal), "请输入您的问题");
    EXPECT_EQ(page->searchBtn->titleEdgeInsets(), (UIEdgeInsets{-2, -170, 0, 0}));
    EXPECT_DOUBLE_EQ(page->searchBtn->titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(look(), "0/0/hidden 1/1/shown");
    EXPECT_DOUBLE_EQ(c(), -118);
    EXPECT_FALSE(page->coverTableView->bounces);
    EXPECT_EQ(page->coverTableView->separatorStyle, UITableViewCellSeparatorStyle::None);

    // The header: 36 high, the logo 15 by 13 at 12 from the left, the label 4 after it.
    auto header = page->coverTableView->tableHeaderView();
    ASSERT_TRUE(header);
    // The header has to be laid out before its frames are written down. The logo is centred at (36
    // - 13) / 2 = 11.5, and the label begins at 12 + 15 + 4 = 31, which leaves 320 - 31 = 289 for
    // its width.
    header->layoutIfNeeded();
    EXPECT_EQ(header->recursiveDescription(),
              "UIView frame={{0, 0}, {320, 36}}\n"
              "  UIImageView frame={{12, 11.5}, {15, 13}} image=\"coverHeaderLogo\"\n"
              "  UILabel frame={{31, 0}, {289, 36}} text=\"可以这样来问我\"\n");

    settle();
    // The count covers the page that was only created too: with its view not loaded, it sends
    // nothing.
    EXPECT_EQ(coverRequests(), 1u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"猜个谜语", "长城的历史"}));
}

TEST_F(CoverPage, TheSearchFieldSitsByTheScreenHeight) {
    // The 480 screen has its own closer distances, while 568 and 667 share theirs. The third value
    // is the voice button's distance once the banner is shown.
    struct Case {
        double height, spacing, bannerVoice;
    } cases[] = {{480, 22, 130}, {568, 62, 150}, {667, 62, 150}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.height);
        show(k.height);
        EXPECT_DOUBLE_EQ(page->searchYSpaceConstraint->constant(), k.spacing);
        window->layoutIfNeeded();
        // The frame is checked besides the constant, to prove that the constraint really places
        // the field from the top of the view.
        EXPECT_DOUBLE_EQ(page->searchBtn->frame().origin.y, k.spacing);
        answer(worldAnswer({"世界最高"}, {std::string(kPictures) + "bg.png"}));
        EXPECT_DOUBLE_EQ(page->voiceBottomSpaceConstraint->constant(), k.bannerVoice);
        // Lets the request of this page finish before the next round replaces the page.
        settle();
    }
}

// On every screen height, under the topic card and under the world-records banner: the voice
// button stands clear of the card or banner and above the band of sample questions; the bar holds
// the whole search field, and the cover slides under it when it goes up.
TEST_F(CoverPage, TheVoiceButtonStandsClearOfTheCardAndTheBarHoldsTheSearchField) {
    const UIColor bar = *colorFromHexString("#2F86D6");
    for (const double height : {480.0, 568.0, 667.0})
        for (const bool topic : {true, false}) {
            SCOPED_TRACE(std::to_string(height) + (topic ? " topic" : " banner"));
            show(height);
            answer(topic ? topicAnswer({}) : worldAnswer({"世界最高"}, {std::string(kPictures) + "bg.png"}));
            window->layoutIfNeeded();
            // The views have different parents, so their rectangles are converted to window
            // coordinates before they are compared.
            const CGRect voice = page->voiceBtn->convertRectToView(page->voiceBtn->bounds(), nullptr);
            const UIView& shown = topic ? *page->topicView : *page->coverTopworldBanner;
            EXPECT_FALSE(CGRectIntersectsRect(voice, shown.convertRectToView(shown.bounds(), nullptr)));
            const CGRect band = page->coverBottomView->convertRectToView(page->coverBottomView->bounds(), nullptr);
            EXPECT_LE(CGRectGetMaxY(voice), band.origin.y);
            // The button must also end at least 49 points above the lower edge of the screen,
            // which is at 431 on the 480 screen.
            EXPECT_LE(CGRectGetMaxY(voice), height - 49);

            // Just under the search field, down and up: the bar's blue.
            const CGRect search = page->searchBtn->frame();
            // Down comes first because a new page starts there; the second pass raises the cover
            // and waits for the spring before it draws.
            for (const bool up : {false, true}) {
                if (up) {
                    page->coverviewUp();
                    runSpring();
                }
                auto shot = yv::UIRender::renderScreen(1);
                // At scale 1 one point is one pixel. The stride is in bytes and a pixel takes
                // four, so the index is the row times stride / 4 plus the column: 4 below the
                // field's lower edge, 5 from the left.
                const uint32_t pixel = shot->pixelData()[static_cast<size_t>(CGRectGetMaxY(search) + 4) *
                                                             static_cast<size_t>(shot->pixelStride() / 4) +
                                                         5];
                // The expected pixel has full alpha on top, then red, green and blue, each scaled
                // from 0..1 to 0..255 and rounded. For #2F86D6 that makes 0xFF2F86D6.
                EXPECT_EQ(pixel, 0xFF000000u | uint32_t(std::lround(bar.red * 255)) << 16 |
                                     uint32_t(std::lround(bar.green * 255)) << 8 |
                                     uint32_t(std::lround(bar.blue * 255)))
                    << (up ? "up" : "down");
            }
            settle();
        }
}

TEST_F(CoverPage, TheMessagePollRequestsAgainOnTheSameProviderOrShowsTheDefaultsOffline) {
    show();
    settle();
    auto provider = page->homePageProvider;
    // Several numbers and no object at all: the request goes out whatever the notification
    // carries.
    const std::shared_ptr<NSObject> objects[] = {std::make_shared<NSNumber>(1), std::make_shared<NSNumber>(4),
                                                 std::make_shared<NSNumber>(7), std::make_shared<NSNumber>(16),
                                                 nullptr};
    size_t expected = 1;
    for (const auto& object : objects) {
        NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", object);
        // Settling inside the loop is needed for the count, since a poll that comes while a
        // request is under way sends none.
        settle();
        EXPECT_EQ(coverRequests(), ++expected);
        EXPECT_EQ(page->homePageProvider, provider);
    }
    EXPECT_FALSE(page->coverTopworldBanner->isHidden());

    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    // A message is already waiting when the offline poll comes, so the toast check shows which of
    // the two goes first.
    TMMessageCenter::defaultCenter()->sendMessage("排队的消息");
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", std::make_shared<NSNumber>(16));
    settle();
    EXPECT_EQ(coverRequests(), expected);
    EXPECT_EQ(toast(), YVSHomepageViewController::kNoNetwork);  // ahead of the queued one
    // Offline the page falls back in three places at once: the banner is hidden, the picture is
    // cleared and the built-in questions replace those of the service.
    EXPECT_TRUE(page->coverTopworldBanner->isHidden());
    EXPECT_FALSE(page->backgroundImageView->image());
    EXPECT_EQ(rows(), YVSHomepageViewController::defaultPrompts());
}

TEST_F(CoverPage, AMessagePollWhileTheCoverRequestIsOnItsWaySendsNoSecondOne) {
    // A launch by a notification: the first request is still on its way when "toGetMsg" comes,
    // and a return by a notification posts 16 and then 1 or 7 in one turn.
    // The first answer is held until the poll has come (not for a fixed time, which a slow,
    // instrumented build outlasts while the page is being shown).
    std::mutex heldMutex;
    std::condition_variable heldChanged;
    bool released = false;
    const std::string cover = frontCoverXML();
    // The handler blocks away from the test's thread, which must stay free to post the
    // notification. It captures local variables by reference, so they have to outlive the request.
    server.on("/front/frontcover", [&](const TestServer::Request&) {
        std::unique_lock lock(heldMutex);
        // The condition is tested before waiting, so a release that came earlier is not missed.
        // The ten seconds keep a failing test from hanging.
        heldChanged.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        return TestServer::Reply::text(cover);
    });
    show();
    // The request must have reached the server before the poll is posted; otherwise the poll might
    // be the one that sends it, and the test would prove nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", std::make_shared<NSNumber>(7));
    {
        // The flag is set under the lock, which is given up before the notification so that the
        // woken handler can take it at once.
        std::lock_guard lock(heldMutex);
        released = true;
    }
    heldChanged.notify_all();
    settle();
    EXPECT_EQ(coverRequests(), 1u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"猜个谜语", "长城的历史"}));
    // Both notifications are posted without letting the loop run between them, and together they
    // add one request: the count goes from 1 to 2.
    for (int status : {16, 1})
        NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", std::make_shared<NSNumber>(status));
    settle();
    EXPECT_EQ(coverRequests(), 2u);
    // A request the service never answered does not hold the next ones back past the GET time-out.
    server.on("/front/frontcover", TestServer::Reply::text(frontCoverXML()).after(60));
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", std::make_shared<NSNumber>(16));
    ASSERT_TRUE(server.waitForRequests(3));
    // The third request is left without an answer. Moving the manual clock one second past the
    // time-out must free the page to send the fourth, with no real waiting for the delayed reply.
    yv::RunLoop::main().fastForwardBy(TMHTTPRequestOperationManager::kDefaultGETTimeoutInterval + 1);
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", std::make_shared<NSNumber>(16));
    ASSERT_TRUE(server.waitForRequests(4));
}

// ---- content ----

TEST_F(CoverPage, AnAnswerShowsTheTopicCardOrTheBannerAndEachMissingPartTakesItsDefault) {
    // The cases take away one part at a time. The card shows if it has its heading, its picture
    // and its background; the banner needs a highlight and a first background with an address. A
    // hidden card or banner can still leave its text in the label.
    struct Case {
        const char* name;
        Answer answer;
        bool topicShown, bannerShown;
        std::optional<std::string> backgroundLoading;  // none: cleared
        bool blurred;
        std::string topWorldTitle;
        std::string topicLabel;
    } cases[] = {
        {"topic", topicAnswer({}), true, false, std::string(kPictures) + "topic-bg.png", true, "默认世界之最",
         "中秋猜灯谜"},
        // The card is hidden by the missing picture, the blurred background loaded again.
        {"topic without picture", topicAnswer({.img = std::nullopt}), false, false,
         std::string(kPictures) + "topic-bg.png", true, "默认世界之最", "中秋猜灯谜"},
        {"topic without background", topicAnswer({.background = std::nullopt}), false, false, std::nullopt, false,
         "默认世界之最", "中秋猜灯谜"},
        {"topic without heading", topicAnswer({.heading = false}), false, false,
         std::string(kPictures) + "topic-bg.png", true, "默认世界之最", ""},
        {"banner",
         worldAnswer({"世界最高", "世界最长"}, {std::string(kPictures) + "a.png", std::string(kPictures) + "b.png"}),
         false, true, std::string(kPictures) + "a.png", false, "世界最高", ""},
        {"banner without highlight", worldAnswer({}, {std::string(kPictures) + "a.png"}), false, false, std::nullopt,
         false, "默认世界之最", ""},
        // The title is kept in the hidden label and in the field.
        {"banner without background", worldAnswer({"世界最高"}, {}), false, false, std::nullopt, false, "世界最高", ""},
        {"banner whose first background has no address", worldAnswer({"世界最高"}, {std::nullopt}), false, false,
         std::nullopt, false, "世界最高", ""},
    };
    // With the good answer the page would already carry the title 世界上最高的山, and the cases that
    // expect 默认世界之最 would fail.
    server.on("/front/frontcover", TestServer::Reply::text("", 500));  // the defaults first
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new page for each case, because titles and labels survive from one answer to the next.
        show();
        settle();
        answer(k.answer);
        EXPECT_EQ(!page->topicView->isHidden(), k.topicShown);
        EXPECT_EQ(!page->coverTopworldBanner->isHidden(), k.bannerShown);
        if (k.backgroundLoading) {
            EXPECT_EQ(page->backgroundImageView->loadingURL(), k.backgroundLoading);
        } else {
            EXPECT_FALSE(page->backgroundImageView->image());
        }
        EXPECT_EQ(page->backgroundImageView->blured(), k.blurred);
        EXPECT_EQ(page->topWorldTitle, k.topWorldTitle);
        EXPECT_EQ(page->topicViewLabel->text(), k.topicLabel);
        if (k.answer->topic) {
            // These three values belong to an answer with a topic, even when a missing part keeps
            // its card hidden.
            EXPECT_DOUBLE_EQ(page->voiceBottomSpaceConstraint->constant(), 80);
            EXPECT_DOUBLE_EQ(page->coverBottomView->layer()->shadowOpacity(), 0);
            EXPECT_FALSE(page->coverBottomView->layer()->shadowColor());
        } else {
            // The label and the field differ when no highlight came: the field keeps its default
            // title while the label stays empty.
            EXPECT_EQ(page->coverTopworldLabel->text(), k.topWorldTitle == "默认世界之最" ? "" : k.topWorldTitle);
            auto layer = page->coverBottomView->layer();
            EXPECT_DOUBLE_EQ(layer->shadowOpacity(), 0.7);
            EXPECT_DOUBLE_EQ(layer->shadowRadius(), 30);
            // The negative height casts the shadow upwards, from the band of questions onto the
            // picture above it.
            EXPECT_EQ(layer->shadowOffset(), (CGSize{0, -40}));
        }
        settle();
    }
}

TEST_F(CoverPage, TheTopicCardTakesItsLayoutFromTheScreenHeight) {
    // The card 7 or 13 below the cover's top and 160 or 205 high, its picture 8 or 20 below
    // the card's top, its title 35 or 48 high at the card's bottom.
    struct Case {
        double height;
        // In each dump the parts fill the card without a gap: 8 + 117 = 125 and 125 + 35 = 160 on
        // the small screen, 20 + 137 = 157 and 157 + 48 = 205 on the other. The button covers the
        // whole card, so a tap on the picture or the title counts as well.
        const char* dump;
    } cases[] = {{480,
                  "UIView frame={{15, 7}, {290, 160}}\n"
                  "  YVImageView frame={{10, 8}, {270, 117}}\n"
                  "  UILabel frame={{10, 125}, {270, 35}} text=\"中秋猜灯谜\"\n"
                  "  UIButton frame={{0, 0}, {290, 160}}\n"},
                 {568,
                  "UIView frame={{15, 13}, {290, 205}}\n"
                  "  YVImageView frame={{10, 20}, {270, 137}}\n"
                  "  UILabel frame={{10, 157}, {270, 48}} text=\"中秋猜灯谜\"\n"
                  "  UIButton frame={{0, 0}, {290, 205}}\n"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.height);
        show(k.height);
        answer(topicAnswer({}));
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(page->voiceBottomSpaceConstraint->constant(), 80);
        EXPECT_EQ(page->topicView->recursiveDescription(), k.dump);
        settle();
    }
}

TEST_F(CoverPage, ATopicWithTheTitleShownLastChangesNothingUntilTheBannerOrTheDefaultsReplacedIt) {
    const TopicParts first{};
    // The title is the same but link and background differ, so the link remembered by the page
    // tells whether the second answer was taken.
    TopicParts sameTitle{.url = "http://front.example/view/other", .background = std::string(kPictures) + "other.png"};
    TopicParts otherTitle = sameTitle;
    otherTitle.title = "重阳登高";
    struct Case {
        const char* name;
        std::function<void(CoverPage&)> between;
        TopicParts second;
        bool shown;  // the second answer reached the cover
    } cases[] = {
        {"same title", {}, sameTitle, false},
        {"another title", {}, otherTitle, true},
        {"no title", {}, TopicParts{.title = std::nullopt, .url = "http://front.example/view/other"}, true},
        {"same title after the banner",
         [](CoverPage& t) { t.answer(worldAnswer({"世界最高"}, {std::string(kPictures) + "a.png"})); }, sameTitle,
         true},
        {"same title after a failure", [](CoverPage& t) { t.fail(); }, sameTitle, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        show();
        settle();
        answer(topicAnswer(first));
        EXPECT_EQ(page->rememberTopicUrl, first.url);
        // Calling an empty std::function would throw, and the first three cases have nothing to do
        // between the answers.
        if (k.between) k.between(*this);
        // The layout for this height sets 13, so 99 can remain only if the second answer left the
        // card alone.
        page->topicYSpaceConstraint->setConstant(99);  // a change the second answer would undo
        answer(topicAnswer(k.second, {"新的问题"}));
        // A topic is recognised by its title and not by its link: a new link under the old title
        // is ignored, while a missing title counts as a different one.
        EXPECT_EQ(page->rememberTopicUrl, k.shown ? k.second.url : first.url);
        EXPECT_EQ(page->topicYSpaceConstraint->constant(), k.shown ? 13 : 99);
        EXPECT_EQ(rows(), std::vector<std::string>{"新的问题"});  // the questions are always taken
        settle();
    }
}

TEST_F(CoverPage, SampleQuestionsComeFromTheAnswerOrTheBuiltInList) {
    show();
    settle();
    struct Case {
        const char* name;
        std::function<void(CoverPage&)> act;
        std::vector<std::string> rows;
    } cases[] = {
        {"lines",
         [](CoverPage& t) {
             t.answer(topicAnswer({}, {"甲", "乙", "丙"}));
         },
         {"甲", "乙", "丙"}},
        {"no prompt", [](CoverPage& t) { t.answer(topicAnswer({})); }, YVSHomepageViewController::defaultPrompts()},
        {"prompt without lines",
         [](CoverPage& t) {
             // topicAnswer leaves the prompt out when it gets no lines, so the prompt without
             // lines is added here.
             auto a = topicAnswer({});
             a->prompt = std::make_shared<YVHomePageOperationPrompt>();
             t.answer(a);
         },
         YVSHomepageViewController::defaultPrompts()},
        {"answer of another class",
         [](CoverPage& t) { t.page->modelDidFinishLoadWithResult(nullptr, std::make_shared<YVStatusObject>()); },
         YVSHomepageViewController::defaultPrompts()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // An earlier question is put in first. If a case failed to replace the list, 先前 would
        // still be there.
        answer(topicAnswer({}, {"先前"}));
        k.act(*this);
        EXPECT_EQ(rows(), k.rows);
    }
    EXPECT_EQ(YVSHomepageViewController::defaultPrompts(),
              (std::vector<std::string>{"附近中国银行电话是多少？", "带龙字的成语？", "描写春天的成语？",
                                        "不爽猫的成名经历？"}));

    // Every row is 34 high and rewritten whole when reused.
    answer(topicAnswer({}, {"甲", "乙"}));
    // The second row is asked for, to show that the text follows the index path.
    auto cell = page->tableViewCellForRowAtIndexPath(page->coverTableView.get(), {0, 1});
    EXPECT_EQ(cell->reuseIdentifier(), YVSHomepageViewController::kPromptCellIdentifier);
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(page->coverTableView.get(), {0, 1}), 34);
    EXPECT_EQ(cell->textLabel()->text(), "乙");
    // Both colours are compared through their hexadecimal text and not as objects.
    EXPECT_EQ(cell->textLabel()->textColor()->hexString(), colorFromHexString("#838383")->hexString());
    EXPECT_DOUBLE_EQ(cell->textLabel()->font()->pointSize(), 13);
    EXPECT_TRUE(cell->textLabel()->font()->isBold());
}

TEST_F(CoverPage, AFailedRequestShowsTheDefaultsWithoutAToastAndKeepsATopicCard) {
    show();
    settle();
    answer(topicAnswer({}));
    fail();
    // A failure clears the picture and brings the built-in questions, but the card stays. Unlike
    // the offline poll, it tells the user nothing.
    EXPECT_FALSE(page->topicView->isHidden());
    EXPECT_FALSE(page->backgroundImageView->image());
    EXPECT_TRUE(page->coverTopworldBanner->isHidden());
    EXPECT_EQ(rows(), YVSHomepageViewController::defaultPrompts());
    EXPECT_EQ(toast(), "");
}

// ---- motion ----

TEST_F(CoverPage, APullReleasedAboveHalfwaySnapsUpAndOtherwiseBackDown) {
    show();
    settle();
    // The constant at release is the start minus the finger's movement: -118 - (-70) = -48.
    // Halfway is -59, and the cover goes up only from above it, so a pull of 59 falls back while
    // one of 59.5 reaches -58.5 and goes up.
    struct Case {
        double from;  // rest position the pull starts at
        double dy;    // finger movement (negative: up)
        double releasedAt, restsAt;
        const char* finalLook;
    } cases[] = {
        {-118, -70, -48, 0, "1/1/shown 0/0/hidden"},     {-118, -50, -68, -118, "0/0/hidden 1/1/shown"},
        {-118, -59, -59, -118, "0/0/hidden 1/1/shown"},  // exactly halfway: down
        {-118, -59.5, -58.5, 0, "1/1/shown 0/0/hidden"}, {0, 40, -40, 0, "1/1/shown 0/0/hidden"},
        {0, 80, -80, -118, "0/0/hidden 1/1/shown"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " by " << k.dy);
        if (k.from == 0)
            page->coverviewUp();
        else
            page->coverviewDown();
        // The start point depends on where the cover is drawn, so the spring must have ended
        // before it is taken.
        runSpring();
        std::optional<double> seen;
        const CGPoint start = picturePoint();
        const int id = yv::UITouchSimulation::touchDown(start);
        // The movement is split in two, as a finger would report it; the whole distance must still
        // count, including the part in which the pull is first recognised.
        yv::UITouchSimulation::touchMove(id, CGPointMake(start.x, start.y + k.dy / 2));
        yv::UITouchSimulation::touchMove(id, CGPointMake(start.x, start.y + k.dy));
        // Read while the finger is still down, since letting go sets the constant to a rest
        // position at once.
        seen = c();
        yv::UITouchSimulation::touchUp(id);
        EXPECT_DOUBLE_EQ(*seen, k.releasedAt);
        EXPECT_DOUBLE_EQ(c(), k.restsAt);  // the constant jumps, the spring moves the view
        EXPECT_EQ(look(), k.finalLook);    // the rest look at once...
        runSpring();
        EXPECT_EQ(look(), k.finalLook);  // ...and again at the spring's end
        window->layoutIfNeeded();
        // The view itself must have arrived: its lower edge is at 568 when the cover is up and at
        // 686 when it is down.
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->coverView->frame()), 568 - k.restsAt);
    }
}

TEST_F(CoverPage, EveryMoveToARestPositionIsOneSpring) {
    show();
    settle();
    page->coverviewUp();
    // The animation is looked up before the clock moves; once the spring has ended it is taken off
    // the layer, as the last check shows.
    auto animation = page->coverView->layer()->animationForKey("position");
    ASSERT_TRUE(animation);
    EXPECT_DOUBLE_EQ(animation->duration, 0.4);
    ASSERT_TRUE(animation->timingFunction);
    EXPECT_TRUE(animation->timingFunction->spring);
    EXPECT_DOUBLE_EQ(animation->timingFunction->damping, 0.65);
    EXPECT_DOUBLE_EQ(animation->timingFunction->velocity, 0.7);
    // Running past the 0.4 seconds must leave no animation behind.
    runSpring();
    EXPECT_FALSE(page->coverView->layer()->animationForKey("position"));
}

TEST_F(CoverPage, ThePullStopsAtItsLimitsAndTheLookFollowsThePosition) {
    show();
    settle();
    const CGPoint start = picturePoint();
    struct Case {
        const char* name;
        double from;
        // From -118 the upward moves would give -18, 32, 52 and 72, so the cover has to stop at
        // one of the last two. Downwards they give -138, -168, -198 and then -218, which is
        // already past the limit, so the later moves change nothing.
        std::vector<double> moves;  // finger positions relative to the start
        double stopsWithin[2];      // c once the finger has gone on
        const char* look;
    } cases[] = {
        // Upwards past the up position: it stops once c reached 50 or more.
        {"up", -118, {-100, -150, -170, -190, -220, -260}, {50, 72}, "1/1/shown 0/0/hidden"},
        // Downwards from the down position: it stops once c reached -210 or less.
        {"down", -118, {20, 50, 80, 100, 140, 180}, {-238, -210}, "0/0/hidden 1/1/shown"},
        {"halfway", -118, {-30, -59}, {-59, -59}, "0.5/0.5/shown 0.5/0.5/shown"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round begins from the down position, which also keeps the start point taken before
        // the loop correct.
        page->coverviewDown();
        runSpring();
        const int id = yv::UITouchSimulation::touchDown(start);
        for (double m : k.moves) yv::UITouchSimulation::touchMove(id, CGPointMake(start.x, start.y + m));
        EXPECT_GE(c(), k.stopsWithin[0]);
        EXPECT_LE(c(), k.stopsWithin[1]);
        // The look is the share of the way covered: at -59 it is (118 - 59) / 118 = 0.5 for the
        // search button and the remaining 0.5 for the voice button. Past either end it stays at 0
        // and 1.
        EXPECT_EQ(look(), k.look);
        // A cancelled touch does not snap the cover to a rest position; the next round brings it
        // down itself.
        yv::UITouchSimulation::touchCancel(id);
        runSpring();
    }
}

TEST_F(CoverPage, ACancelledPullLeavesTheCoverBetweenUntilATapBringsItDown) {
    show();
    settle();
    const CGPoint start = picturePoint();
    const int id = yv::UITouchSimulation::touchDown(start);
    yv::UITouchSimulation::touchMove(id, CGPointMake(start.x, start.y - 30));
    // The cover stands at -118 + 88.5 = -29.5, three quarters of the way up, which gives the
    // search button 0.75 and the voice button 0.25.
    yv::UITouchSimulation::touchMove(id, CGPointMake(start.x, start.y - 88.5));
    yv::UITouchSimulation::touchCancel(id);
    runSpring();
    EXPECT_DOUBLE_EQ(c(), -29.5);
    EXPECT_EQ(look(), "0.75/0.75/shown 0.25/0.25/shown");

    // A tap on a sample question goes to the table and leaves the cover where it is...
    answer(topicAnswer({}, {"甲", "乙"}));
    // The table needs a layout after the new questions, or it might have no cell at the row that
    // is tapped.
    window->layoutIfNeeded();
    Reachability::setForcedStatus(NetworkStatus::NotReachable);  // no page opens
    auto cell = page->coverTableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    yv::UITouchSimulation::tapView(*cell);
    runSpring();
    EXPECT_DOUBLE_EQ(c(), -29.5);
    // The click is recorded although the missing network keeps the robot page from opening.
    EXPECT_EQ(clicks(), std::vector<std::string>{"topicQuery4@AnswerViewController>(null)"});
    // ...and one anywhere else snaps it down.
    yv::UITouchSimulation::tap(picturePoint());
    EXPECT_DOUBLE_EQ(c(), -118);
    runSpring();
    EXPECT_EQ(look(), "0/0/hidden 1/1/shown");
}

TEST_F(CoverPage, OnlyTouchesOutsideTheVisibleTableReachTheTapRecogniser) {
    show();
    settle();
    window->layoutIfNeeded();
    std::shared_ptr<UIGestureRecognizer> tap, pan;
    // The two recognisers sit on different views, the tap on the page's view and the pan on the
    // cover, and are found by their class.
    for (auto& r : page->view()->gestureRecognizers())
        if (std::dynamic_pointer_cast<UITapGestureRecognizer>(r)) tap = r;
    for (auto& r : page->coverView->gestureRecognizers())
        if (std::dynamic_pointer_cast<UIPanGestureRecognizer>(r)) pan = r;
    ASSERT_TRUE(tap && pan);
    auto table = page->coverTableView;
    // The header is 36 high, so a point 10 below the table's top still lies on it. The header
    // counts as part of the table.
    const CGPoint inTable = table->convertPointToView(CGPointMake(160, 10), nullptr);  // on the header
    struct Case {
        const char* name;
        CGPoint point;
        bool tableHidden;
        bool tapReceives;
    } cases[] = {{"over the table", inTable, false, false},
                 {"on the picture", picturePoint(), false, true},
                 {"over the hidden table", inTable, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A hidden table keeps its frame, so the page has to look at its visibility as well as at
        // the point.
        table->setHidden(k.tableHidden);
        UITouch touch;
        // The touch is made by hand and carries just its window and its place, and the
        // recogniser's delegate is asked directly.
        touch.window_ = window;
        touch.location_ = k.point;
        EXPECT_EQ(page->gestureRecognizerShouldReceiveTouch(tap.get(), &touch), k.tapReceives);
        // The pan is not limited by the table: a pull may begin on top of it.
        EXPECT_TRUE(page->gestureRecognizerShouldReceiveTouch(pan.get(), &touch));
    }
}

// ---- entries ----

TEST_F(CoverPage, TappedEntriesCheckTheNetworkRecordTheirClicksAndOpenTheirScreens) {
    using Control = const UIView& (*)(YVSHomepageViewController&);
    // The controls are functions of the page and not views, because each case shows a new page
    // whose views do not exist yet when the table is written.
    const Control topicCard = [](YVSHomepageViewController& p) -> const UIView& { return *p.topicView; };
    const Control banner = [](YVSHomepageViewController& p) -> const UIView& { return *p.coverTopworldBanner; };
    const Control searchField = [](YVSHomepageViewController& p) -> const UIView& { return *p.searchBtn; };
    const Control voice = [](YVSHomepageViewController& p) -> const UIView& { return *p.voiceBtn; };
    const Answer topic = topicAnswer({});
    const Answer records = worldAnswer({"世界最高"}, {std::string(kPictures) + "a.png"});
    // The entries differ in their order of work. The topic records its click before the network
    // check, the offline banner and voice button record none, and the search opens without a
    // network at all.
    struct Case {
        const char* name;
        bool online;
        Answer shown;
        Control control;
        std::vector<std::string> clicks;
        std::string toast;
        const std::type_info* pushed;     // class on top of the navigation stack afterwards
        const std::type_info* presented;  // class presented
    } cases[] = {
        {"topic offline",
         false,
         topic,
         topicCard,
         {"topicQuery@AnswerViewController>(null)"},
         "网络不给力",
         nullptr,
         nullptr},
        {"topic",
         true,
         topic,
         topicCard,
         {"topicQuery@AnswerViewController>(null)"},
         "",
         &typeid(YVShareWebViewController),
         nullptr},
        {"banner offline", false, records, banner, {}, "网络不给力", nullptr, nullptr},
        {"banner",
         true,
         records,
         banner,
         {"festivalBtn@AnswerViewController>(null)"},
         "",
         &typeid(YVNewQAViewController),
         nullptr},
        {"search offline",
         false,
         topic,
         searchField,
         {"searchBtn@AnswerViewController>SearchViewController"},
         "",
         nullptr,
         &typeid(YVSearchViewController)},
        {"voice offline", false, records, voice, {}, "网络不给力", nullptr, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        show();
        settle();
        answer(k.shown);
        window->layoutIfNeeded();
        // Showing the page and earlier cases may have written to the log, so it is removed just
        // before the tap.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        TMMessageCenter::resetForTesting();
        Reachability::setForcedStatus(k.online ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(k.control(*page)));
        EXPECT_DOUBLE_EQ(c(), -118);  // a control's tap is not the cover's
        EXPECT_EQ(clicks(), k.clicks);
        EXPECT_EQ(toast(), k.toast);
        auto top = nav->topViewController();
        // A null type stands for "nothing pushed", that is, the cover page is still on top.
        EXPECT_EQ(top == page ? nullptr : &shownType(top), k.pushed);
        auto presented = nav->presentedViewController();
        EXPECT_EQ(presented ? &shownType(presented) : nullptr, k.presented);
        if (top != page) {
            EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        }
        EXPECT_FALSE(page->recorderView.lock());
        // The next round needs the network again for the request of its new page.
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
        // The transition has to finish before show replaces the navigation controller it runs in.
        yv::RunLoop::main().fastForwardBy(1.0);  // the push or presentation ends
        settle();
    }
}

TEST_F(CoverPage, TheTopicOpensItsPageOnlyForAWebAddress) {
    // The cases separate two decisions: without a link no page opens, while a link that is not a
    // web address opens the page but is not handed on to it.
    struct Case {
        std::optional<std::string> url;
        bool opens;
        std::optional<std::string> pageURL;
    } cases[] = {{"http://front.example/view/topic", true, "http://front.example/view/topic"},
                 {"https://front.example/t", true, "https://front.example/t"},
                 {"javascript:alert(1)", true, std::nullopt},
                 {std::nullopt, false, std::nullopt}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.url.value_or("<none>"));
        show();
        settle();
        answer(topicAnswer({.url = k.url}));
        page->topicBtnClick();
        auto web = std::dynamic_pointer_cast<YVShareWebViewController>(nav->topViewController());
        // Checks both directions, a page that should not have opened and one that is missing;
        // after it the rounds without a page skip the rest.
        ASSERT_EQ(web != nullptr, k.opens);
        if (!web) continue;
        EXPECT_EQ(web->title(), "悠维专题");
        // The text for sharing is the title of the topic.
        EXPECT_EQ(web->shareInfo, std::optional<std::string>("中秋猜灯谜"));
        EXPECT_EQ(web->url, k.pageURL);
        settle();
    }
}

TEST_F(CoverPage, TheBannerAsksTheRobotItsTitleAndSendsTheInstantReport) {
    show();
    settle();  // the banner answer of the service: "世界上最高的山"
    page->topWorldBtnClick();
    auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
    ASSERT_TRUE(robot);
    EXPECT_EQ(robot->question(), "世界上最高的山");
    // The robot opens at once, but the report is a request of its own and needs the loop to run
    // before the server has seen it.
    settle();
    auto reports = server.requestsTo("/front/report");
    // Fatal, since the next lines read the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].queryValue("type"), std::optional<std::string>("homePageOperation"));
    EXPECT_EQ(reports[0].queryValue("query"), std::optional<std::string>("世界上最高的山"));
}

TEST_F(CoverPage, ASampleQuestionOpensTheRobotWithItsTextOnline) {
    show();
    settle();
    page->tableViewDidSelectRowAtIndexPath(page->coverTableView.get(), {0, 1});
    auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
    ASSERT_TRUE(robot);
    // Row 1 is the second line of the service's prompt, so the index and the question must agree.
    EXPECT_EQ(robot->question(), "长城的历史");
    EXPECT_TRUE(robot->hidesBottomBarWhenPushed());
    // The same name is recorded for the first row in the cancelled pull test, so the 4 in it does
    // not tell which question was chosen.
    EXPECT_EQ(clicks(), std::vector<std::string>{"topicQuery4@AnswerViewController>(null)"});
}

TEST_F(CoverPage, TheVoiceEntryFadesTheRecorderInOverTheWholeWindow) {
    show();
    settle();
    page->voiceBtnClick();
    // The page holds the recorder weakly and the window's view tree keeps it alive, so it has to
    // be locked before use.
    auto recorder = page->recorderView.lock();
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->superview(), window);
    EXPECT_EQ(recorder->frame(), CGRectMake(0, 0, 320, 568));
    // The cast gives the address of the delegate part of the page, which can differ from the
    // address of the page object itself.
    EXPECT_EQ(recorder->delegate().get(), static_cast<YVRecorderViewDelegate*>(page.get()));
    EXPECT_DOUBLE_EQ(recorder->alpha(), 1.0);  // the model value at once, the fade drawn over 0.4 s
    auto fade = recorder->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration, 0.4);
    // The model value is already 1, so the fade can be seen only in the presentation value for the
    // present time: 0 at the start and 1 after 0.45 seconds.
    EXPECT_NEAR(recorder->layer()->presentation(yv::RunLoop::main().now()).opacity, 0, 1e-9);
    yv::RunLoop::main().fastForwardBy(0.45);
    EXPECT_NEAR(recorder->layer()->presentation(yv::RunLoop::main().now()).opacity, 1, 1e-9);

    // A second voice entry replaces the recorder kept.
    page->voiceBtnClick();
    // The first recorder is still held by the local pointer, so its address cannot be reused and
    // the comparison is reliable.
    EXPECT_NE(page->recorderView.lock(), recorder);
    EXPECT_TRUE(page->takeSnapshot());
}

TEST_F(CoverPage, AClosedRecorderGoesWithItsBlurredPicture) {
    show();
    settle();
    page->voiceBtnClick();
    // Both the recorder and its picture are watched through weak pointers, so the test does not
    // itself keep alive what it expects to be gone.
    std::weak_ptr<YVRecorderView> recorder = page->recorderView;
    std::weak_ptr<UIImage> background;
    {
        // The strong pointers live in this block alone. When it ends, anything that still holds
        // the recorder or its picture shows up as a pointer that has not expired.
        auto shown = recorder.lock();
        ASSERT_TRUE(shown && shown->closeButton);
        // The blurred screen lies behind everything.
        auto picture = std::dynamic_pointer_cast<UIImageView>(shown->subviews().front());
        ASSERT_TRUE(picture && picture->image());
        background = picture->image();
        // The fade in is over before the close button is tapped.
        yv::RunLoop::main().fastForwardBy(0.45);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*shown->closeButton));
        yv::RunLoop::main().fastForwardBy(0.35);  // the fade out ends
        settle();
        EXPECT_FALSE(shown->superview());
    }
    EXPECT_TRUE(recorder.expired());
    EXPECT_TRUE(background.expired());
}

TEST_F(CoverPage, ARecognisedTextReachesTheSearchOnlyOnceItsPresentationEnded) {
    show();
    settle();
    // An error from the recorder must not open the search.
    page->recorderViewWithError(nullptr, NSError{"KZSpeech", 3});
    EXPECT_FALSE(nav->presentedViewController());
    page->recorderViewWithResult(nullptr, "长城有多长");
    auto search = std::dynamic_pointer_cast<YVSearchViewController>(nav->presentedViewController());
    ASSERT_TRUE(search);
    // The search gets its way back to the page and to the navigation controller before its
    // presentation ends.
    EXPECT_EQ(search->answerViewController.lock(), page);
    EXPECT_EQ(search->navDelegate.lock(), nav);
    // The text is held back while the screen is still coming in, and arrives after the clock has
    // passed the end of the presentation.
    EXPECT_EQ(search->currentKeyWord, "");
    yv::RunLoop::main().fastForwardBy(1.0);
    EXPECT_EQ(search->currentKeyWord, "长城有多长");
}

// ---- the festival dot ----

TEST_F(CoverPage, TheDotPulsesWhileThePageIsShownAndTheApplicationActive) {
    show();
    // Reads the layer anew on each call, so one check serves before and after the steps.
    auto pulsing = [&] { return !page->dot->blackView->layer()->animationKeys().empty(); };
    EXPECT_TRUE(pulsing());
    struct Step {
        const char* name;
        std::function<void()> act;
        // The steps depend on their order, each starting from the state that the one before it
        // left: the screen pushed in the first is the one taken away in the last.
        bool pulsing;
    } steps[] = {
        {"another screen over it", [&] { nav->pushViewController(std::make_shared<UIViewController>(), false); },
         false},
        {"becoming active, covered",
         [&] { NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification); },
         true},
        {"background",
         [&] {
             NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidEnterBackgroundNotification);
         },
         false},
        {"back on top", [&] { nav->popViewControllerAnimated(false); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        yv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(pulsing(), s.pulsing);
        // The black and white views carry three animations between them while the dot pulses.
        // Counting both catches one that was left running, and also one that was added twice when
        // the pulse started again.
        EXPECT_EQ(page->dot->blackView->layer()->animationKeys().size() +
                      page->dot->whiteView->layer()->animationKeys().size(),
                  s.pulsing ? 3u : 0u);
    }
}

}  // namespace
