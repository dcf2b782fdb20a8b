// The home ask page: the cards and background from the operation answer (how many, where, the
// default page), the hint colour, a new request at "toGetMsg" with late answers dropped, the
// cards' taps online and offline, the search button and the voice result, and the dots.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVAnswerViewController.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/widgets/YVFestivalDot.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVTextFlexibleButton.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/VectorPictures.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/Yovenaiphone/data/UsageLogClicks.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;

namespace {

// Each part is optional and independent: no colour or no background simply leaves that element
// out, which is how the tests produce incomplete answers. {"甲", "乙"} without a background gives
// just two question elements after the result.
std::string askPageOperationXML(const std::vector<std::string>& questions, bool background,
                                const std::string& colour = "") {
    std::string inner;
    if (!colour.empty()) inner += "<foreground><color>" + colour + "</color></foreground>";
    if (background)
        inner += "<background><width>640</width><height>1136</height><url>" +
                 std::string("http://127.0.0.1:1/p/bg.png") + "</url></background>";
    for (const auto& q : questions) inner += "<hightlight>" + q + "</hightlight>";
    return answerXML(inner);
}

class AskPage : public AnswertabTest {
protected:
    std::shared_ptr<YVAnswerViewController> page;
    std::shared_ptr<UINavigationController> nav;

    // The reply is scripted before the page is made, because the page sends its request on its own
    // while it loads. The settle then gives the loopback answer time to arrive and be laid out.
    // Calling it again replaces the page and its navigation controller, so one test can run
    // through several answers.
    void open(const Reply& operation) {
        server.on("/front/frontcover", operation);
        page = std::make_shared<YVAnswerViewController>();
        nav = std::make_shared<UINavigationController>(page);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        settle(0.2);
    }
    // The field order matters: the case tables fill the five flags by position, each card followed
    // by its dot, the background last.
    struct Shown {
        bool card1, dot1, card2, dot2, background;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() {
        return {!page->festivalBtn->isHidden(), !page->festivalDot->isHidden(), !page->festivalBtn2->isHidden(),
                !page->festivalDot2->isHidden(), !page->backgroundImg->isHidden()};
    }
    // Worked out from the frame, so it can be compared with another view's centre only when both
    // have the same superview.
    static double centreY(const UIView& v) { return v.frame().origin.y + v.frame().size.height / 2; }
};

TEST_F(AskPage, CardsFollowTheOperationAnswer) {
    struct Case {
        const char* name;
        Reply reply;
        Shown shown;
        std::vector<std::string> cards;
    };
    // Cards need both a question and a background. With "甲" but no background the page shows
    // neither, and the expected card list is empty although the answer held a question.
    const std::vector<Case> cases = {
        {"one question",
         Reply::text(askPageOperationXML({"猜个谜语"}, true)),
         {true, true, false, false, true},
         {"猜个谜语"}},
        {"two questions",
         Reply::text(askPageOperationXML({"猜个谜语", "附近的美食"}, true)),
         {true, true, true, true, true},
         {"猜个谜语", "附近的美食"}},
        {"three questions: the first two",
         Reply::text(askPageOperationXML({"甲", "乙", "丙"}, true)),
         {true, true, true, true, true},
         {"甲", "乙"}},
        {"no background: the default page",
         Reply::text(askPageOperationXML({"甲"}, false)),
         {false, false, false, false, false},
         {}},
        {"no questions: the default page",
         Reply::text(askPageOperationXML({}, true)),
         {false, false, false, false, false},
         {}},
        {"a failed request: the default page", Reply::closing(), {false, false, false, false, false}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.reply);
        EXPECT_EQ(shown(), c.shown);
        // The array holds only the questions that are shown: three in the answer leave two here.
        EXPECT_EQ(page->dataArray, c.cards);
        if (c.cards.size() >= 1) {
            EXPECT_EQ(page->festivalBtn->currentTitle(), c.cards[0]);
            // The card starts at the centre − 40 and is as wide as its title + 20; the dot sits on
            // its centre line.
            EXPECT_EQ(page->festivalBtn->frame().origin.x, 120);
            // Ten points left of the card's edge at 120.
            EXPECT_EQ(page->festivalDot->center().x, 110);
            EXPECT_EQ(page->festivalDot->center().y, centreY(*page->festivalBtn));
            const double underSearch = 205 + 56;  // a tall screen
            // The first card sits higher when it has to share the space: its top is 291 alone and
            // 271 with a second card.
            EXPECT_EQ(page->festivalBtn->frame().origin.y, underSearch + (c.cards.size() == 1 ? 30 : 10));
        }
        if (c.cards.size() == 2) {
            EXPECT_EQ(page->festivalBtn2->currentTitle(), c.cards[1]);
            EXPECT_EQ(page->festivalDot2->center().x, 190);
            // The second card is anchored on its right: its edge touches the dot, so a longer
            // title reaches further left while the dot stays centred at 190.
            EXPECT_EQ(CGRectGetMaxX(page->festivalBtn2->frame()), page->festivalDot2->frame().origin.x);
            EXPECT_EQ(page->festivalBtn2->frame().origin.y, CGRectGetMaxY(page->festivalBtn->frame()) + 15);
            EXPECT_EQ(page->festivalDot2->center().y, centreY(*page->festivalBtn2));
        }
    }
}

TEST_F(AskPage, Layout) {
    open(Reply::text(askPageOperationXML({"猜个谜语", "附近的美食"}, true, "#ffffff")));
    // An empty string is the comparison's result for a match, so a failure prints what differs.
    EXPECT_EQ(testenv::compareWithDump(page->view()->recursiveDescription(), "Yovenaiphone/answertab", "ask-page"), "");
}

// The slogan's words read over the demo service's sky behind them (its first background), on the
// tall and the short screen: the moon stays clear of them (white on it read at 1.2:1).
TEST_F(AskPage, TheSloganReadsOverTheDemoSky) {
    const auto svg = yv::Files::read(yv::Resources::folder() + "/demo/yvcover_bg1.svg");
    ASSERT_TRUE(svg);
    // 640 by 1136 pixels read at scale 2 make an image of 320 by 568 points, the size of the tall
    // screen.
    const auto png = yv::VectorPictures::renderPNG(*svg, 640, 1136);
    ASSERT_FALSE(png.empty());
    auto sky = UIImage::imageWithData(png, 2);
    // The slogan picture's words, in its own points: the title in white, the line under it.
    struct Words {
        // The rectangles are in the slogan view's own coordinates and are converted for each
        // screen height, since the view may sit elsewhere on the short one.
        const char* name;
        CGRect rect;
        const char* ink;
    } words[] = {{"title", CGRectMake(44, 3, 140, 19), "#ffffff"}, {"line", CGRectMake(44, 26, 140, 12), "#a9cdf3"}};
    // The device profile is shared state, so the height is put back at the end. The checks inside
    // the loop are EXPECTs, which let the test run on to that point even when one fails.
    const double original = yv::DeviceProfile::current().screenHeight;
    for (const double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // Height and window frame change before the page is opened, so that the page is built and
        // laid out for that screen.
        yv::DeviceProfile::current().screenHeight = height;
        window->setFrame(CGRectMake(0, 0, 320, height));
        open(Reply::text(askPageOperationXML({"猜个谜语", "附近的美食"}, true, "#ffffff")));
        page->backgroundImg->setImage(sky);
        // With the slogan hidden, the screenshot holds only what is behind the words. Otherwise
        // the letters' own pixels would be measured against their own colour and give the lowest
        // contrast. The hidden view can still convert coordinates.
        page->questionImgView->setHidden(true);  // what lies behind the words
        const double scale = 2;
        auto shot = yv::UIRender::renderScreen(scale);
        // The stride is divided by four to count whole pixels rather than bytes, because the pixel
        // data is indexed one pixel at a time as row times stride plus column.
        const int stride = shot->pixelStride() / 4;
        for (const auto& w : words) {
            SCOPED_TRACE(w.name);
            const CGRect r = page->questionImgView->convertRectToView(w.rect, nullptr);
            const double ink = yv::relativeLuminance(*colorFromHexString(w.ink));
            // 21 is the highest possible contrast ratio, white against black (1.05 / 0.05), so
            // starting there lets the minimum come from the pixels.
            double worst = 21;
            // Points are multiplied by the scale to get pixels, and the far edges are left out.
            // The title's 140 by 19 points become 280 columns by 38 rows.
            for (int y = int(r.origin.y * scale); y < int(CGRectGetMaxY(r) * scale); ++y)
                for (int x = int(r.origin.x * scale); x < int(CGRectGetMaxX(r) * scale); ++x)
                    worst =
                        std::min(worst, yv::contrastRatio(ink, yv::pixelLuminance(shot->pixelData()[y * stride + x])));
            // The worst pixel decides, not the average: one bright spot of the moon behind a word
            // is enough to fail.
            EXPECT_GE(worst, yv::kReadableContrast);
        }
    }
    yv::DeviceProfile::current().screenHeight = original;
    window->setFrame(CGRectMake(0, 0, 320, original));
}

TEST_F(AskPage, HintColourFromTheAnswerOrBlack) {
    open(Reply::text(askPageOperationXML({"甲"}, true, "#ff0000")));
    EXPECT_TRUE(*page->recorderView->indicatorLabel->textColor() == *colorFromHexString("#ff0000"));
    // The second answer has no colour. The label has to go back to black rather than keep the red
    // of the first.
    server.on("/front/frontcover", Reply::text(askPageOperationXML({"甲"}, true)));
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", nullptr);
    settle(0.2);
    EXPECT_TRUE(*page->recorderView->indicatorLabel->textColor() == *UIColor::blackColor());
}

TEST_F(AskPage, ToGetMsgAsksAgainAndOnlyTheNewestAnswerCounts) {
    open(Reply::text(askPageOperationXML({"甲"}, true)));
    EXPECT_EQ(server.requestCountTo("/front/frontcover"), 1u);
    // The copy keeps the first provider alive after the page has replaced it, so its address
    // cannot be reused by the new one and still identifies the old request below.
    auto first = page->provider;
    server.on("/front/frontcover", Reply::text(askPageOperationXML({"乙", "丙"}, true)));
    NSNotificationCenter::defaultCenter().postNotificationName("toGetMsg", nullptr);
    settle(0.2);
    EXPECT_EQ(server.requestCountTo("/front/frontcover"), 2u);
    EXPECT_EQ(page->dataArray, (std::vector<std::string>{"乙", "丙"}));
    // A late answer of the replaced request changes nothing.
    auto stale = std::make_shared<YVHomePageOperationContainerObject>();
    // Both kinds of late answer are delivered by hand with the old provider. An empty result or an
    // error would bring up the default page if it were accepted, so the five flags still being
    // true shows that both were dropped.
    page->modelDidFinishLoadWithResult(first.get(), stale);
    page->modelDidFinishLoadWithError(first.get(), NSError("NSURLErrorDomain", -1));
    EXPECT_EQ(shown(), (Shown{true, true, true, true, true}));
}

TEST_F(AskPage, CardTaps) {
    struct Case {
        const char* name;
        bool online;
        int card;
        std::string pushed;  // "" none
        std::string click;
    };
    const std::vector<Case> cases = {
        {"first card", true, 1, "猜个谜语", "festivalBtn@AnswerViewController>(null)"},
        {"second card", true, 2, "附近的美食", "festivalBtn2@AnswerViewController>(null)"},
        {"offline", false, 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVStatisticsManager::resetForTesting();
        // The click log is a file that outlives a page, so it is removed before each case;
        // otherwise the clicks of the case before would be counted again.
        std::filesystem::remove(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName);
        open(Reply::text(askPageOperationXML({"猜个谜语", "附近的美食"}, true)));
        server.clearRequests();
        // The network goes off only after the page has loaded, so the offline case still has a
        // card to tap. Requests are cleared just before, leaving only those the tap causes.
        setOnline(c.online);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(c.card == 1 ? *page->festivalBtn : *page->festivalBtn2));
        settle(0.5);
        // The cast gives null while the ask page is still on top, so the same variable serves for
        // both outcomes: pushed or not.
        auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
        if (c.pushed.empty()) {
            EXPECT_FALSE(robot);
            EXPECT_EQ(toast(), "网络不给力");
            EXPECT_TRUE(covertest::loggedClicks("toA:", ">").empty());
        } else {
            ASSERT_TRUE(robot);
            EXPECT_EQ(robot->question(), c.pushed);
            EXPECT_TRUE(robot->hidesBottomBarWhenPushed());
            EXPECT_EQ(covertest::loggedClicks("toA:", ">"), std::vector<std::string>{c.click});
            // A tap sends exactly one report, with the card's title as the query, besides the line
            // in the local click log.
            auto reports = server.requestsTo("/front/report");
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].queryValue("type").value_or(""), "homePageOperation");
            EXPECT_EQ(reports[0].queryValue("query").value_or(""), c.pushed);
        }
        // Puts the forced status back so that a case added after the offline one could load its
        // page.
        setOnline(true);
        settle(3);
    }
}

TEST_F(AskPage, SearchButtonAndVoiceOpenTheSearch) {
    YVStatisticsManager::resetForTesting();
    open(Reply::text(askPageOperationXML({"甲"}, true)));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*page->searchBtn));
    settle(0.5);
    auto search = std::dynamic_pointer_cast<YVSearchViewController>(nav->presentedViewController());
    ASSERT_TRUE(search);
    // The search page refers to the ask page and the navigation controller through weak pointers,
    // so locking them checks both that they are set and that their targets are alive.
    EXPECT_EQ(search->answerViewController.lock(), page);
    EXPECT_EQ(search->navDelegate.lock(), nav);
    EXPECT_TRUE(search->bHistory);
    EXPECT_EQ(covertest::loggedClicks("toA:", ">"),
              std::vector<std::string>{"searchBtn@AnswerViewController>SearchViewController"});
    // The first search page must be gone before the voice part, or the check for no presented page
    // after the error would find this one.
    search->dismissViewControllerAnimated(false);
    settle(0.5);

    // An error from the recorder must not open the search. The result that follows does, with the
    // spoken text already in the search bar.
    page->recorderViewWithError(page->recorderView.get(), NSError("KZSpeech", 7));
    EXPECT_FALSE(nav->presentedViewController());
    page->recorderViewWithResult(page->recorderView.get(), "长城有多长");
    settle(1.0);
    search = std::dynamic_pointer_cast<YVSearchViewController>(nav->presentedViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->m_searchBar->text(), "长城有多长");
    // The one click is still the button's from above.
    EXPECT_EQ(covertest::loggedClicks("toA:", ">").size(), 1u);  // no event for the voice
}

TEST_F(AskPage, DotsPulseWhileShownAndActive) {
    open(Reply::text(askPageOperationXML({"甲", "乙"}, true)));
    // A dot counts as pulsing when its blackView's layer has at least one animation attached;
    // neither the kind of animation nor its progress is looked at.
    auto pulsing = [&](const YVFestivalDot& dot) { return !dot.blackView->layer()->animationKeys().empty(); };
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(pulsing(*page->festivalDot));
    // The notifications are posted by hand, so this covers how the page reacts to them without the
    // application really changing state.
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidEnterBackgroundNotification, nullptr);
    EXPECT_FALSE(pulsing(*page->festivalDot));
    EXPECT_FALSE(pulsing(*page->festivalDot2));
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    EXPECT_TRUE(pulsing(*page->festivalDot2));
    // Covering the page is the other way to stop the pulse. The push is not animated, but the run
    // loop still gets a turn before the check.
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.5);
    EXPECT_FALSE(pulsing(*page->festivalDot));
}

}  // namespace
