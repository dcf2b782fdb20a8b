// The answer page against a loopback server answering "say" with canned answers.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <utility>

#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVQAProvider.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVQAEmptyView.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/robot/YVQATitleView.h"
#include "Yovenaiphone/robot/YVRiddleViewController.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVTravelView.h"
#include "Yovenaiphone/robot/YVWTCellView.h"
#include "Yovenaiphone/robot/YVWTListView.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "Yovenaiphone/widgets/YVCoreTextView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/clients/LocationServices.h"
#include "platform/clients/URLOpener.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/Toast.h"

namespace {

using shelltest::ShellTest;
using testenv::TestServer;

// Wraps sections in a successful reply. Its debug value is what the page later returns as rid()
// and sends with its reports, which is why "rid42" turns up in the checks below.
std::string answer(const std::string& sections) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><millis>3</millis>"
           "<debug>rid42</debug></result>" +
           sections + "</yovena>";
}
std::string questions(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<question><id>q" + std::to_string(i) + "</id><title>问题" + std::to_string(i) + "</title></question>";
    return s;
}
const std::string kWorld = "<sjzz><title>最高的山</title><url>http://x/1</url></sjzz>";
const std::string kBaike = "<baike><lid>1</lid><title>甲</title></baike>";
// A weighted entry standing alone gets its card below the questions; in the middle of plain
// entries it is dropped.
const std::string kBaikeWeighted = "<baike><lid>2</lid><title>乙</title><weight>1</weight></baike>";
const std::string kIdioms = "<idioms><idiom><name>一心一意</name><lid>9</lid></idiom></idioms>";
// PhoneNo holds the word NULL, the same text that attachLeftClick is expected to ignore further
// down.
const std::string kNearby =
    "<vr><vrsubtype>搜索商户</vrsubtype><results><item><ShopName>小馆</ShopName><PhoneNo>NULL</PhoneNo>"
    "<Address>中关村</Address></item></results></vr>";

// The cards as the user sees them: every card in the scroll view below the title card, top to
// bottom by where it stands (a collapsed card takes no room and is left out).
std::vector<UIView*> cardsTopToBottom(YVNewQAViewController& page) {
    // Collapsed cards are filtered by their height, and the title card by identity, since it lies
    // in the same scroll view. The travel card is tested for beside YVQACardView so that both
    // kinds are found.
    std::vector<UIView*> cards;
    for (auto& v : page.scrollView()->subviews())
        if (v.get() != page.titleCard().get() && v->frame().size.height > 0 &&
            (dynamic_cast<YVQACardView*>(v.get()) || dynamic_cast<YVTravelView*>(v.get())))
            cards.push_back(v.get());
    // Sorting by position makes the result independent of the order in which the cards were added;
    // the stable sort keeps that order for cards at the same height.
    std::stable_sort(cards.begin(), cards.end(),
                     [](UIView* a, UIView* b) { return a->frame().origin.y < b->frame().origin.y; });
    return cards;
}

// Runs a real page in a navigation controller over a bare root screen. open() fetches an answer
// from the loopback server, and popping to the root clears the stack between the cases of a table.
class AnswerPage : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Debug mode, the index for going back and the last location live outside the page, so a
        // test starting with another's leftovers could take a different path.
        YVNewQAViewController::resetDebugModeForTesting();
        YVQANavigationManager::resetForTesting();
        YVLocationManager::sharedManager()->resetForTesting();
        window = testenv::keyWindow();
        root = std::make_shared<UIViewController>();
        nav = std::make_shared<UINavigationController>(root);
        window->setRootViewController(nav);
    }
    void TearDown() override {
        YVLocationManager::sharedManager()->resetForTesting();
        ShellTest::TearDown();
    }
    // Pushes a page for the question and returns it once the canned body has been handled. The
    // reply is installed first, because the page asks once it is shown; the warning becomes the
    // text asked before leaving. A page not answered within 8 seconds is returned too, so tests
    // that depend on the answer check answered() or the cards.
    std::shared_ptr<YVNewQAViewController> open(const std::string& question, const std::string& body,
                                                const std::optional<std::string>& warning = std::nullopt) {
        server.on(front("say"), TestServer::Reply::text(body));
        auto page = std::make_shared<YVNewQAViewController>();
        page->setQString(question);
        page->setCoverString(warning);
        nav->pushViewController(page, false);
        testenv::settle(8, [&] { return page->answered(); });
        testenv::settle(0.5);
        return page;
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(AnswerPage, DispatchTable) {
    // The sections are given in one order and the cards expected in another: the places come first
    // although they are sent last. The footer column counts where a questions card is expected. In
    // these rows the bar is hidden exactly where a card has its own ask button, that is with the
    // footer or the empty card.
    struct Case {
        const char* name;
        std::string sections;
        std::vector<std::string> order;  // card classes top to bottom
        bool footer;
        bool bar;
    };
    const std::vector<Case> cases = {
        {"world and two questions", kWorld + questions(2), {"YVWorldTopView", "YVQARecommendView"}, true, false},
        {"weighted middle entry dropped", kBaike + kBaikeWeighted + kBaike, {"YVQABaikeView"}, false, true},
        {"one weighted entry after questions' cards",
         kIdioms + kBaikeWeighted + questions(2),
         {"YVChengyuView", "YVQARecommendView", "YVQABaikeView"},
         false,
         true},
        {"nearby places above world records, poems and the encyclopedia",
         kWorld + kBaike + kNearby,
         {"YVQANearlyView", "YVWorldTopView", "YVQABaikeView"},
         false,
         true},
        {"five questions: four shown", questions(5), {"YVQARecommendView"}, false, true},
        {"search count only", "<search><itemCount>12</itemCount></search>", {"YVEmptyMoreView"}, false, true},
        {"nothing", "", {"YVQAEmptyView"}, false, false},
        {"travel",
         "<vr><vrsubtype>中间交互</vrsubtype><root><cmd_id>50110</cmd_id><trip_from>北京</trip_from>"
         "<trip_to>上海</trip_to></root></vr>",
         {"YVTravelView"},
         false,
         true},
        {"other command: nothing found",
         "<vr><vrsubtype>中间交互</vrsubtype><root><cmd_id>1</cmd_id></root></vr>",
         {"YVQAEmptyView"},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open("问题", answer(c.sections));
        std::vector<std::string> order;
        // Begins at the title card's lower edge and moves down card by card, so each must stand 10
        // points below the one before; a gap left by a hidden card would show.
        double last = page->titleCard()->frame().origin.y + page->titleCard()->frame().size.height;
        for (UIView* card : cardsTopToBottom(*page)) {
            order.push_back(card->className());
            EXPECT_DOUBLE_EQ(card->frame().origin.y, last + 10) << card->className();
            last = card->frame().origin.y + card->frame().size.height;
        }
        EXPECT_EQ(order, c.order);
        if (page->card<YVQARecommendView>()) {
            EXPECT_EQ(page->card<YVQARecommendView>()->containFooterView, c.footer);
        }
        EXPECT_EQ(page->bottomBarShown(), c.bar);
        EXPECT_EQ(page->rid(), "rid42");
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

TEST_F(AnswerPage, AutoAnswerLeadsAndLastIsDropped) {
    auto page = open("问题", answer("<autoAnswer><question><title>好</title></question></autoAnswer>" + questions(5)));
    ASSERT_TRUE(page->card<YVQARecommendView>());
    // Six candidates, five places: the automatic answer takes the first one, q0 to q3 follow and
    // q4 is dropped.
    ASSERT_EQ(page->card<YVQARecommendView>()->listArray.size(), 5u);
    EXPECT_TRUE(page->card<YVQARecommendView>()->listArray.front()->goodAnswer);
}

TEST_F(AnswerPage, BothEncyclopediaCardsAreKeptAndRestacked) {
    auto page = open("问题", answer(kBaike + "<baikepara><lid>3</lid><title>丙</title></baikepara>" + questions(3)));
    // A plain entry and a paragraph entry give two cards of the same class, so the test asks for
    // the list of them and not for a single card.
    ASSERT_EQ(page->cardsOf<YVQABaikeView>().size(), 2u);
    EXPECT_TRUE(page->cardsOf<YVQABaikeView>()[0]->superview());
    // The first card grows: every card below moves down by as much.
    const double before = page->cardsOf<YVQABaikeView>()[1]->frame().origin.y;
    // Grows the card by hand and then has the page restack. The second card must move by the same
    // 40 points, measured against the position taken before.
    CGRect f = page->cardsOf<YVQABaikeView>()[0]->frame();
    f.size.height += 40;
    page->cardsOf<YVQABaikeView>()[0]->setFrame(f);
    page->updateViewLayout();
    EXPECT_DOUBLE_EQ(page->cardsOf<YVQABaikeView>()[1]->frame().origin.y, before + 40);
    // The content keeps the last card wholly reachable above the bar.
    const CGRect last = page->card<YVQARecommendView>()->frame();
    EXPECT_GE(page->scrollView()->contentSize().height, last.origin.y + last.size.height);
}

TEST_F(AnswerPage, RequestCarriesTheFixOrNot) {
    open("附近", answer(""));
    auto sent = server.requestsTo(front("say"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].queryValue("latitude"));
    server.clearRequests();
    nav->popToRootViewControllerAnimated(false);

    // From here the location service reports an error, and the question must go out all the same,
    // without coordinates but with its text.
    yv::LocationServices::shared().failure = NSError("kCLErrorDomain", 0);
    open("附近", answer(""));
    sent = server.requestsTo(front("say"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].queryValue("latitude"));
    EXPECT_EQ(sent[0].queryValue("query"), "附近");
}

// The question waits for a fix only when the device holds no recent one: with the launch's fix
// (or the last question's) a few minutes old it goes out before the clock moves at all.
TEST_F(AnswerPage, ARecentFixSendsTheQuestionAtOnce) {
    // fixFirst and fixAge set up what the device remembers, sentAtOnce is what follows from it.
    // Four minutes (240) still count as recent and ten (600) no longer do, so the limit lies
    // somewhere between.
    struct Case {
        const char* name;
        bool fixFirst;    // a fix is taken (as at launch) before the page opens
        double fixAge;    // seconds between that fix and the page
        bool sentAtOnce;  // the question is sent before the clock moves
    };
    const Case cases[] = {
        {"no fix yet", false, 0, false},
        {"a fix taken just now", true, 0, true},
        {"a fix four minutes old", true, 240, true},
        {"a fix ten minutes old", true, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the simulated service and the manager are reset, or the fix of the last case could
        // be the recent one here.
        yv::LocationServices::shared().resetForTesting();
        YVLocationManager::sharedManager()->resetForTesting();
        if (c.fixFirst) {
            YVLocationManager::sharedManager()->startGetLocation();
            testenv::settle(1, [] { return YVLocationManager::sharedManager()->getLocation().has_value(); });
            ASSERT_TRUE(YVLocationManager::sharedManager()->getLocation());
            testenv::settle(c.fixAge);
        }
        server.on(front("say"), TestServer::Reply::text(answer(kWorld)));
        auto page = std::make_shared<YVNewQAViewController>();
        page->setQString("附近");
        nav->pushViewController(page, false);
        // Runs what is due without moving the clock. A question that waits for a fix has not
        // reached the server at this point, so zero requests here and one below show the waiting.
        testenv::settle();
        auto sent = server.requestsTo(front("say"));
        EXPECT_EQ(sent.size(), c.sentAtOnce ? 1u : 0u);
        EXPECT_EQ(page->answered(), c.sentAtOnce);
        testenv::settle(8, [&] { return page->answered(); });
        sent = server.requestsTo(front("say"));
        // Still one request after the wait: a question sent at once is not repeated later.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].queryValue("latitude")) << "the question carries the place either way";
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
    }
}

TEST_F(AnswerPage, NoFixInTimeAsksWithoutLocation) {
    // The fix takes longer than the 8 seconds open() waits at most, so an answered page proves
    // that the question went out without it.
    yv::LocationServices::shared().fixDelay = 60;
    auto page = open("附近", answer(""));
    EXPECT_TRUE(page->answered());
    auto sent = server.requestsTo(front("say"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].queryValue("latitude"));
    // The late fix asks nothing more.
    testenv::settle(60.5);
    EXPECT_EQ(server.requestsTo(front("say")).size(), 1u);
}

TEST_F(AnswerPage, UnreadableAnswerShowsNothingFoundAndFailureStatusAToast) {
    // Text that is no XML ends in the empty card, as an answer without sections does, while a
    // readable answer with a failure status shows no card at all and no bar.
    auto page = open("问题", "not xml <");
    EXPECT_TRUE(page->card<YVQAEmptyView>());
    nav->popToRootViewControllerAnimated(false);
    page = open("问题", shelltest::statusXML(5, "出错了"));
    EXPECT_TRUE(page->cardsInOrder().empty());
    EXPECT_FALSE(page->bottomBarShown());
}

// An answer of another class than the robot's is a failed answer, as a refused one is: a toast
// and the usage event instead of a page with only its title card.
TEST_F(AnswerPage, AnswerOfAnotherClassIsAFailure) {
    // The service's own answer is held until the other one has been handled; arriving after it,
    // it is ignored as every second answer of a request is.
    std::promise<void> release;
    // The handler blocks on the server's side until the test lets go. A shared future is used
    // because the handler has to be copyable, which a plain future is not; the 30 second limit
    // ends the wait even if nobody does.
    server.on(front("say"), [held = release.get_future().share()](const TestServer::Request&) {
        held.wait_for(std::chrono::seconds(30));
        return TestServer::Reply::text(answer(kWorld));
    });
    // Releases the handler in the destructor as well, so that an ASSERT leaving the test early
    // does not keep the server waiting. The flag matters because setting a promise twice throws.
    struct ReleaseAtEnd {
        std::promise<void>& release;
        bool done = false;
        void now() {
            if (!std::exchange(done, true)) release.set_value();
        }
        ~ReleaseAtEnd() { now(); }
    } releaseAtEnd{release};
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString("问题");
    nav->pushViewController(page, false);
    // The request has to be at the server, still unanswered, before the other answer is handed in;
    // the two asserts that follow make sure of the page's side.
    testenv::settle(2, [&] { return !server.requestsTo(front("say")).empty(); });
    ASSERT_TRUE(page->provider());
    ASSERT_FALSE(page->answered());
    // The log is a file that grows, so it is removed for the search below to find this failure's
    // event and no earlier one.
    std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
    // Plays the provider's part and hands the page an object of a foreign class directly.
    page->modelDidFinishLoadWithResult(page->provider().get(), std::make_shared<YVStatusContainerObject>());
    EXPECT_TRUE(page->answered());
    EXPECT_EQ(testenv::toast(), "服务器数据错误");
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    EXPECT_NE(log.find("action:noresult;"), std::string::npos) << log;
    EXPECT_NE(log.find("extra:QAView"), std::string::npos) << log;
    // Now the held answer arrives. It carries a world record, so a page that still listened would
    // show a card.
    releaseAtEnd.now();
    testenv::settle(1);
    EXPECT_TRUE(page->cardsInOrder().empty());
    EXPECT_FALSE(page->bottomBarShown());
}

// The places' third link (查看详情) is a phone number: the system is asked to call it; a web
// address opens the page, and nothing else opens anything.
TEST_F(AnswerPage, APlacesPhoneLinkGoesToTheSystem) {
    auto page = std::make_shared<YVNewQAViewController>();
    // A reference to the live record, so it grows with what is opened; the size before is kept as
    // a number.
    const auto& opened = yv::URLOpener::shared().record();
    const size_t before = opened.size();
    // A script address and the word NULL are both turned away, being neither a web address nor a
    // telephone link.
    page->attachLeftClick(std::string("javascript:x"));
    page->attachLeftClick(std::string("NULL"));
    EXPECT_EQ(opened.size(), before);
    page->attachLeftClick(std::string("tel:0571-8888"));
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), (yv::URLOpener::Opened{"tel:0571-8888", yv::URLOpener::Handler::Phone}));
}

TEST_F(AnswerPage, DebugCodeOnlyWhenExact) {
    // A trailing space or another case makes it an ordinary question, so a near miss is not taken
    // for the code.
    for (std::string q : {"kbPTlumavkk ", "KBPTLUMAVKK"}) EXPECT_FALSE(YVRobotIsDebugAccessCode(q));
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString("kbPTlumavkk");
    nav->pushViewController(page, false);
    testenv::settle(1.5);
    EXPECT_TRUE(YVNewQAViewController::debugMode());
    EXPECT_EQ(page->titleCard()->titleLabel->text(), YVNewQAViewController::kDebugModeTitle);
    // The confirmation is the application's word, not the user's question: no avatar beside it,
    // the text centred over the card's width.
    EXPECT_TRUE(page->titleCard()->avatarBtn->isHidden());
    EXPECT_EQ(page->titleCard()->titleLabel->textAlignment(), NSTextAlignment::Center);
    const CGRect label = page->titleCard()->titleLabel->frame();
    EXPECT_DOUBLE_EQ(label.origin.x, page->titleCard()->bounds().size.width - CGRectGetMaxX(label));
    EXPECT_TRUE(server.requestsTo(front("say")).empty());
}

TEST_F(AnswerPage, BackTable) {
    // The page is the third screen. Index 0 leaves one screen and index 1 leaves two; 3 lies
    // beyond the stack and goes to the root like 0. Only in the confirmed row is the index used up
    // and set back to 0.
    struct Case {
        int64_t k;
        bool confirmed;
        size_t depth;     // screens under the page
        size_t expected;  // stack size afterwards
        int64_t kAfter;
    };
    const std::vector<Case> cases = {{0, false, 2, 1, 0}, {1, false, 2, 2, 1}, {1, true, 2, 2, 0}, {3, false, 2, 1, 3}};
    for (const auto& c : cases) {
        nav->popToRootViewControllerAnimated(false);
        // Counts from 1 because the root is already one of the screens under the page.
        for (size_t i = 1; i < c.depth; ++i) nav->pushViewController(std::make_shared<UIViewController>(), false);
        YVQANavigationManager::shareManager()->setNavigationPopToIndex(c.k);
        auto page =
            open("问题", answer(""), c.confirmed ? std::optional<std::string>("确定要终止游戏吗？") : std::nullopt);
        if (c.confirmed) {
            // Leaving by the bar's search, confirmed and come back: back then goes where the
            // navigation manager says.
            page->onNaviSearchBtnClicked(nullptr);
            auto alert = UIAlertView::visibleAlertView();
            ASSERT_TRUE(alert);
            alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
            testenv::settle(1.5);
            nav->dismissViewControllerAnimated(false, nullptr);
            testenv::settle(0.5);
            // Confirming has changed the index, so the case's value is set again; without it the
            // row would test the value left by the confirmation.
            YVQANavigationManager::shareManager()->setNavigationPopToIndex(c.k);
        }
        ASSERT_EQ(page->backGoesOneScreen(), !c.confirmed);
        page->navigationBarShouldPopItem(nullptr, nullptr);
        testenv::settle(1.5);
        EXPECT_EQ(nav->viewControllers().size(), c.expected) << c.k;
        EXPECT_EQ(YVQANavigationManager::shareManager()->navigationPopToIndex(), c.kAfter);
    }
}

TEST_F(AnswerPage, ReportsCarryRid) {
    auto page = open("问题", answer(kWorld));
    // Without an item there is nothing to report; the count of one below would be two otherwise.
    page->shopItemClick(nullptr);
    // A verse without a title is reported all the same, with an empty title.
    auto verse = std::make_shared<YVVerseObject>();
    page->poemDetail(verse);
    testenv::settle(3, [&] { return !server.requestsTo(front("report")).empty(); });
    // Half a second more gives an unwanted second report the time to arrive before the count.
    testenv::settle(0.5);
    auto sent = server.requestsTo(front("report"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("subtype"), "verse");
    EXPECT_EQ(sent[0].queryValue("title"), "");
    EXPECT_EQ(sent[0].queryValue("rid"), "rid42");
}

TEST(RobotLinks, SoundForms) {
    EXPECT_TRUE(YVRobotIsWebAddress("https://a/b"));
    EXPECT_FALSE(YVRobotIsWebAddress("javascript:alert(1)"));
    // The blank is escaped as %20 and the hyphen stays; a semicolon makes the number unusable, and
    // no address comes back.
    EXPECT_EQ(YVRobotTelURL("010-1234 5678"), "tel://010-1234%205678");
    EXPECT_FALSE(YVRobotTelURL("123;rm"));
    yv::AppConfig::shared().baikeSite = "http://bk.example/";
    EXPECT_EQ(YVRobotLemmaURL("lemmaInfo.jsp?lid=", "7"), "http://bk.example/lemmaInfo.jsp?lid=7");
    // The configuration is shared by the whole test program, so the example site is taken out
    // again.
    yv::AppConfig::shared().baikeSite.clear();
}

TEST(TravelCard, ChosenPictureAndTag) {
    // The card's parts are held weakly here, so the card has to stay alive while they are used.
    auto card = YVTravelView::loadFromNib();
    EXPECT_DOUBLE_EQ(card->lineImgView.lock()->frame().size.height, 0.5);
    auto b3 = card->button3.lock();
    card->travel(b3.get());
    EXPECT_EQ(b3->tag(), 2);
}

// Class name of the object behind the pointer, not of its declared type: typeid looks at a
// polymorphic reference's dynamic type. The demangled buffer comes from malloc and is freed here;
// if demangling fails, the raw name is returned, and no screen gives "(none)".
std::string screenName(const std::shared_ptr<UIViewController>& screen) {
    if (!screen) return "(none)";
    int status = 0;
    const UIViewController& shown = *screen;
    char* name = abi::__cxa_demangle(typeid(shown).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(shown).name();
    std::free(name);
    return out;
}

// "button" of every click in the usage log, in order.
std::vector<std::string> clicks() {
    const std::string log =
        yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
    std::vector<std::string> out;
    // The value lies between the 12 characters of "clickButton:" and the next semicolon. For
    // "clickButton:askBtn;" at position 0 the semicolon is at 18, so 18 - 0 - 12 = 6 characters
    // are taken. An entry without a semicolon would run to the end of the log.
    for (size_t pos = log.find("clickButton:"); pos != std::string::npos; pos = log.find("clickButton:", pos + 1))
        out.push_back(log.substr(pos + 12, log.find(';', pos) - pos - 12));
    return out;
}

TEST_F(AnswerPage, LeaveWarningTable) {
    // Search and Title both lead to the search screen; the two asking ways open the same question
    // screen and differ in the click they log.
    enum class Act { Search, Title, AskFromBar, AskFromCard };
    struct Case {
        const char* name;
        Act act;
        bool warning;
        int64_t button;      // -1: no alert expected; 0 "取消"; 1 "确定"
        const char* opened;  // class on top (pushed) or presented, "" for none
        const char* click;
    };
    const std::vector<Case> cases = {
        {"search, no warning", Act::Search, false, -1, "YVSearchViewController", "searchBtn"},
        {"title, warning cancelled", Act::Title, true, 0, "", ""},
        {"title, warning confirmed", Act::Title, true, 1, "YVSearchViewController", "searchBtn"},
        {"bar ask, no warning", Act::AskFromBar, false, -1, "YVNewPublishQuestionViewController", "askBtn"},
        {"card ask, no warning", Act::AskFromCard, false, -1, "YVNewPublishQuestionViewController", "emptyPageAskBtn"},
        {"card ask, warning cancelled", Act::AskFromCard, true, 0, "", ""},
        {"bar ask, warning confirmed", Act::AskFromBar, true, 1, "YVNewPublishQuestionViewController", "askBtn"},
    };
    // Stands for the bottom bar's button: ask() logs "askBtn" with this sender and
    // "emptyPageAskBtn" with nullptr.
    auto barButton = UIButton::buttonWithType(UIButtonType::Custom);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Screens, index, statistics and log outlast a case and are put back, since the checks at
        // the end compare them with fixed values.
        nav->dismissViewControllerAnimated(false, nullptr);
        nav->popToRootViewControllerAnimated(false);
        YVQANavigationManager::shareManager()->setNavigationPopToIndex(0);
        YVStatisticsManager::resetForTesting();
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        server.on(front("say"), TestServer::Reply::text(answer("")));
        auto page = std::make_shared<YVNewQAViewController>();
        page->setQString("问题");
        if (c.warning) page->setCoverString(std::string("确定要终止游戏吗？"));
        nav->pushViewController(page, false);
        testenv::settle(8, [&] { return page->answered(); });
        testenv::settle(0.5);
        switch (c.act) {
            case Act::Search:
                page->onNaviSearchBtnClicked(nullptr);
                break;
            case Act::Title:
                page->titleClick();
                break;
            case Act::AskFromBar:
                page->ask(barButton.get());
                break;
            case Act::AskFromCard:
                page->ask(nullptr);
                break;
        }
        auto alert = UIAlertView::visibleAlertView();
        // An alert must be there exactly when the page has a warning; -1 in the table means that
        // the screen opens without asking.
        ASSERT_EQ(alert != nullptr, c.button >= 0);
        if (alert) {
            const bool search = c.act == Act::Search || c.act == Act::Title;
            // One alert text serves both ways, so the tag is what tells searching from asking.
            EXPECT_EQ(alert->tag(),
                      search ? YVNewQAViewController::kSearchAlertTag : YVNewQAViewController::kAskAlertTag);
            EXPECT_EQ(alert->message(), "确定要终止游戏吗？");
            alert->tapButtonAtIndex(c.button == 0 ? alert->cancelButtonIndex() : alert->firstOtherButtonIndex());
        }
        testenv::settle(1.5);
        // A screen may be presented over the stack or pushed onto it, so the presented one is
        // looked at first. The page itself still on top counts as nothing opened.
        const auto top = nav->presentedViewController() ? nav->presentedViewController() : nav->topViewController();
        EXPECT_EQ(top == page ? std::string() : screenName(top), c.opened);
        const bool confirmed = c.button == 1;
        // Confirming uses the warning up: it is gone, the index goes from 0 to 1 and
        // backGoesOneScreen() turns false. Cancelling changes none of this and logs no click, so
        // the warning stays for the next attempt.
        EXPECT_EQ(page->leaveWarning().has_value(), c.warning && !confirmed);
        EXPECT_EQ(YVQANavigationManager::shareManager()->navigationPopToIndex(), confirmed ? 1 : 0);
        EXPECT_EQ(page->backGoesOneScreen(), !confirmed);
        EXPECT_EQ(clicks(), *c.click ? std::vector<std::string>{c.click} : std::vector<std::string>{});
    }
    nav->dismissViewControllerAnimated(false, nullptr);
}

// The search button hands the question over selected: what is typed or composed next replaces
// it, so the new question is asked (and kept in the history) alone.
TEST_F(AnswerPage, SearchStartsFromTheQuestionSelected) {
    struct Case {
        const char* name;
        // Types into whatever has the focus, once through the keyboard and once through an input
        // method, where "gu" is composed first and replaced by the committed word.
        std::function<void()> type;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"typed", [] { yv::UIKeyboard::typeText("ab"); }, "ab"},
        {"composed",
         [] {
             yv::WindowInput::composeText("gu");
             yv::WindowInput::commitText("故宫");
         },
         "故宫"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav->dismissViewControllerAnimated(false, nullptr);
        nav->popToRootViewControllerAnimated(false);
        server.on(front("say"), TestServer::Reply::text(answer("")));
        auto page = std::make_shared<YVNewQAViewController>();
        page->setQString("长城的历史");
        nav->pushViewController(page, false);
        testenv::settle(8, [&] { return page->answered(); });
        page->onNaviSearchBtnClicked(nullptr);
        testenv::settle(1.5);
        auto search = std::dynamic_pointer_cast<YVSearchViewController>(nav->presentedViewController());
        ASSERT_TRUE(search);
        auto field = search->m_searchBar->searchField();
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_EQ(field->text(), "长城的历史");
        // The whole of the five characters is selected, counted in characters and not in bytes.
        EXPECT_EQ(field->selectedRange().location, 0u);
        EXPECT_EQ(field->selectedRange().length, 5u);
        c.type();
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(search->currentKeyWord, c.expected);
    }
    nav->dismissViewControllerAnimated(false, nullptr);
}

TEST_F(AnswerPage, CardReportTable) {
    server.on(front("report"), TestServer::Reply::text(shelltest::statusXML(0)));
    // tap calls the page as a card would. A report and an opened screen are independent: a link
    // that is not http is reported and opens nothing, a list opens without a report, and the shop
    // with NULL does neither. The page's own class in opened means that it stayed on top.
    struct Case {
        const char* name;
        std::function<void(YVNewQAViewController&)> tap;
        std::map<std::string, std::string> params;  // empty: no report
        const char* opened;
    };
    auto shop = [](std::optional<std::string> url) {
        auto item = std::make_shared<YVQAItem>();
        item->shop_url = url;
        return item;
    };
    // Takes an optional so that a verse without a title can be made; it is reported with an empty
    // one and still opens its screen.
    auto titled = [](std::optional<std::string> title) {
        auto v = std::make_shared<YVVerseObject>();
        v->title = title;
        return v;
    };
    const std::vector<Case> cases = {
        {"web link",
         [](auto& p) { p.webViewClick("http://m.example/a"); },
         {{"subtype", "vr"}, {"vrid", ""}},
         "YVWebViewController"},
        {"web see more",
         [](auto& p) { p.webViewSeeMore(std::string("https://m.example/s")); },
         {{"subtype", "vr"}, {"vrid", ""}},
         "YVWebViewController"},
        {"web link not http",
         [](auto& p) { p.webViewClick("javascript:alert(1)"); },
         {{"subtype", "vr"}, {"vrid", ""}},
         "YVNewQAViewController"},
        {"shop",
         [&](auto& p) { p.shopItemClick(shop("http://shop.example/1")); },
         {{"subtype", "shop"}, {"shop_url", "http://shop.example/1"}},
         "YVWebViewController"},
        {"shop NULL", [&](auto& p) { p.shopItemClick(shop("NULL")); }, {}, "YVNewQAViewController"},
        {"poem detail",
         [&](auto& p) { p.poemDetail(titled("静夜思")); },
         {{"subtype", "verse"}, {"title", "静夜思"}},
         "YVPoemDetailViewController"},
        {"poem detail untitled",
         [&](auto& p) { p.poemDetail(titled(std::nullopt)); },
         {{"subtype", "verse"}, {"title", ""}},
         "YVPoemDetailViewController"},
        {"idiom list", [](auto& p) { p.idiomSeeMore({}); }, {}, "YVChengyuViewController"},
        {"riddle list", [](auto& p) { p.riddleSeeMore({}); }, {}, "YVRiddleViewController"},
        {"poem list", [](auto& p) { p.poemSeeMore({}); }, {}, "YVQAPoemViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav->popToRootViewControllerAnimated(false);
        // Drops the last case's report, which would otherwise end the waiting below at once.
        server.clearRequests();
        auto page = open("问题", answer(kWorld));
        c.tap(*page);
        // With no report expected the condition holds at once, and the half second below is what
        // gives a wrong one time to appear.
        testenv::settle(2, [&] { return c.params.empty() || !server.requestsTo(front("report")).empty(); });
        testenv::settle(0.5);
        auto sent = server.requestsTo(front("report"));
        // Asserted, not expected, because the loop indexes sent[0].
        ASSERT_EQ(sent.size(), c.params.empty() ? 0u : 1u);
        for (auto& [key, value] : c.params) EXPECT_EQ(sent[0].queryValue(key), value) << key;
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].queryValue("type"), "say");
            EXPECT_EQ(sent[0].queryValue("rid"), "rid42");
        }
        EXPECT_EQ(screenName(nav->topViewController()), c.opened);
    }
}

}  // namespace

// The robot's answers carry sections and values that are present but empty: the cards show them
// as absent ones.
TEST_F(AnswerPage, EmptyValuesAreLeftOutOfTheCards) {
    {
        SCOPED_TRACE("a world record with nothing to show makes no card");
        // The section is there with three empty values, so the page must fall back to the empty
        // card as if it were not.
        auto page = open("问题", answer("<sjzz><title></title><content></content><image></image></sjzz>"));
        std::vector<std::string> order;
        for (UIView* card : page->cardsInOrder()) order.push_back(card->className());
        EXPECT_EQ(order, std::vector<std::string>{"YVQAEmptyView"});
        nav->popToRootViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("a blank record among others is left out; an empty picture is none");
        // Of three records the first is blank, the second goes into the large cell and the third,
        // which has a title alone, is the one left in the list.
        auto page = open("问题", answer("<sjzz></sjzz><sjzz><title>最高的山</title><content>珠穆朗玛峰</content>"
                                        "<image></image><url>http://x/1</url></sjzz><sjzz><title>最长的河</title>"
                                        "<image></image></sjzz>"));
        ASSERT_TRUE(page->card<YVWorldTopView>());
        auto& large = *page->card<YVWorldTopView>()->cellView;
        EXPECT_EQ(large.titleLabel->text(), "最高的山");
        EXPECT_TRUE(large.infoImgView->isHidden());
        EXPECT_DOUBLE_EQ(large.infoLabel->frame().origin.y, 45);
        testenv::settle(0.7);
        EXPECT_EQ(page->card<YVWorldTopView>()->listView->listArray.size(), 1u);
        nav->popToRootViewControllerAnimated(false);
    }
    {
        // An encyclopedia entry shows its title or its text (in paragraph mode also its first
        // paragraph's) or leads to its page by its id; one with none of them is left out, and
        // none left makes no card.
        struct Case {
            const char* name;
            std::string sections;
            std::vector<std::string> shownTitles;  // the card's entries; none: no card
        };
        // An empty string in shownTitles stands for an entry that is shown without a title, an
        // empty list for no card at all. Two weighted entries make no card, though a single one
        // did in the dispatch table.
        const std::vector<Case> cases = {
            {"title only", "<baike><lid>1</lid><title>甲</title></baike>", {"甲"}},
            {"text only", "<baike><lid>1</lid><content>一段摘要</content></baike>", {""}},
            {"neither, with an id",
             "<baike><lid>1</lid><title></title><content></content><image>p.jpg</image></baike>",
             {""}},
            {"neither, without an id", "<baike><lid></lid><title></title><content></content></baike>", {}},
            {"one good among empty ones",
             "<baike></baike><baike><lid>2</lid><title>乙</title></baike><baike><title></title></baike>",
             {"乙"}},
            {"all empty, one weighted", "<baike><title></title></baike><baike><weight>1</weight></baike>", {}},
            {"only weighted entries", kBaikeWeighted + kBaikeWeighted, {}},
            {"paragraph entry with neither, without an id",
             "<baikepara><paragraph><anchor>a</anchor></paragraph></baikepara>",
             {}},
            {"paragraph entry with a paragraph text",
             "<baikepara><lid>3</lid><paragraph><content>段落</content></paragraph></baikepara>",
             {""}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto page = open("问题", answer(c.sections));
            std::vector<std::string> order;
            for (UIView* card : page->cardsInOrder()) order.push_back(card->className());
            EXPECT_EQ(order, std::vector<std::string>{c.shownTitles.empty() ? "YVQAEmptyView" : "YVQABaikeView"});
            if (!c.shownTitles.empty()) {
                ASSERT_EQ(page->cardsOf<YVQABaikeView>().size(), 1u);
                std::vector<std::string> titles;
                for (auto& entry : page->cardsOf<YVQABaikeView>()[0]->baikeArray)
                    titles.push_back(entry->title.value_or(""));
                EXPECT_EQ(titles, c.shownTitles);
                // Even an entry without title and text must take up room, not collapse into a bare
                // frame.
                EXPECT_GT(page->cardsOf<YVQABaikeView>()[0]->frame().size.height, 40);
            } else {
                EXPECT_TRUE(page->cardsOf<YVQABaikeView>().empty());
            }
            nav->popToRootViewControllerAnimated(false);
        }
    }
    {
        // An entry with its id alone (or an empty title) still leads to its page.
        for (const char* title : {"", "<title></title>"}) {
            SCOPED_TRACE(title);
            // Both forms of an absent title, no element and an empty one, must end in the same
            // card with its substitute texts.
            auto page = open("问题", answer(std::string("<baike><lid>7</lid>") + title + "</baike>"));
            ASSERT_EQ(page->cardsOf<YVQABaikeView>().size(), 1u);
            auto& card = *page->cardsOf<YVQABaikeView>()[0];
            EXPECT_EQ(card.titleLabel->text(), "百科");
            EXPECT_EQ(card.moreBtn->titleForState(UIControlStateNormal), "查看全部");
            ASSERT_TRUE(card.coreTextView->baikeString);
            EXPECT_EQ(card.coreTextView->baikeString->string(), "该词条暂无摘要内容");
            EXPECT_FALSE(page->card<YVQAEmptyView>());
            card.moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
            testenv::settle(1);
            auto web = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
            ASSERT_TRUE(web);
            // The id from the answer reaches the address of the opened page, which shows why an
            // entry with nothing else to show is worth a card.
            EXPECT_NE(web->url.value_or("").find("lemmaInfo.jsp?lid=7"), std::string::npos) << web->url.value_or("");
            nav->popToRootViewControllerAnimated(false);
        }
    }
    {
        SCOPED_TRACE("an idiom's empty texts show no tags");
        auto page = open("问题", answer("<idioms><idiom><name>一心一意</name><pronunciation></pronunciation>"
                                        "<meaning></meaning><source></source><lid></lid></idiom></idioms>"));
        ASSERT_TRUE(page->card<YVChengyuView>());
        // Row 0 as the table itself holds it, so the labels are in the state the user sees.
        auto cell =
            std::dynamic_pointer_cast<YVExpandCell>(page->card<YVChengyuView>()->m_tableView->cellForRowAtIndexPath(
                NSIndexPath::indexPathForRowInSection(0, 0)));
        ASSERT_TRUE(cell);
        // An empty meaning or source hides both of its labels, so no tag stands alone, and the
        // detail button goes as the idiom has no id to open.
        EXPECT_TRUE(cell->pinyinLabel->isHidden());
        EXPECT_TRUE(cell->meanInfoLabel->isHidden());
        EXPECT_TRUE(cell->meaningLabel->isHidden());
        EXPECT_TRUE(cell->sourceInfoLabel->isHidden());
        EXPECT_TRUE(cell->sourceLabel->isHidden());
        EXPECT_TRUE(cell->detailButton->isHidden());
        nav->popToRootViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("an empty number offers no call");
        // The number is present but empty, which must work like none: the row can be tapped and no
        // sheet appears.
        auto page = open("问题", answer("<firmtel><firm><name>甲</name><tel></tel></firm></firmtel>"));
        ASSERT_TRUE(page->card<YVQAPhoneView>());
        page->card<YVQAPhoneView>()->tableViewDidSelectRowAtIndexPath(page->card<YVQAPhoneView>()->m_tableView.get(),
                                                                      {0, 0});
        EXPECT_FALSE(UIActionSheet::visibleActionSheet());
        // A place's empty number: the page offers no call either.
        page->attachDailClick(std::string());
        EXPECT_FALSE(UIAlertView::visibleAlertView());
        nav->popToRootViewControllerAnimated(false);
    }
}
