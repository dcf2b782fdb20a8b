// Cards in the answer page: each card's height change re-stacks every card below it.
#include <gtest/gtest.h>

#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/robot/YVQATitleView.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/uikit/UIButton.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using testenv::TestServer;

// Each test starts with the page's debug mode, the navigation manager and the shared location
// manager reset, so nothing set by an earlier test carries over.
class CardStacking : public robottest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        YVNewQAViewController::resetDebugModeForTesting();
        YVQANavigationManager::resetForTesting();
        YVLocationManager::sharedManager()->resetForTesting();
    }
    void TearDown() override {
        YVLocationManager::sharedManager()->resetForTesting();
        ScreenTest::TearDown();
    }
};

// The sections become siblings of the result element, whose status is 0. They go in unescaped, so
// the caller must pass well-formed XML.
std::string answerWith(const std::string& sections) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><debug>r1</debug></result>" +
           sections + "</yovena>";
}

TEST_F(CardStacking, HeightChangesRestackThroughThePage) {
    std::string body = "<riddles><hitType>by_face</hitType>";
    for (int i = 0; i < 4; ++i)
        body += "<riddle><face>谜面" + std::to_string(i) + "</face><answer>底</answer></riddle>";
    body += "</riddles><firmtel>";
    // Eight firms are more than the five rows the phone card shows at first, which leaves three
    // for its more button to reveal.
    for (int i = 0; i < 8; ++i)
        body += "<firm><name>客服" + std::to_string(i) + "</name><tel>9558" + std::to_string(i) + "</tel></firm>";
    body += "</firmtel><search><itemCount>2</itemCount></search>";
    for (int i = 0; i < 2; ++i) body += "<question><id>q" + std::to_string(i) + "</id><title>问题</title></question>";
    // The reply is registered before the page is pushed, so it is in place whenever the page asks.
    server.on(front("say"), TestServer::Reply::text(answerWith(body)));
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString("问题");
    push(page);
    testenv::settle(10, [&] { return page->answered(); });
    // The extra half second lets layout that follows the answer finish before frames are read.
    testenv::settle(0.5);
    ASSERT_TRUE(page->card<YVRiddleView>() && page->card<YVQAPhoneView>() && page->card<YVQARecommendView>());

    // Walks down from ten points below the title card. Each card must start exactly at y, and y
    // then moves on by its height plus ten, so a card left behind or a wrong gap fails. At the end
    // y is ten points below the last card, and the scrollable content must reach that far.
    auto stackedWithGaps = [&] {
        double y = page->titleCard()->frame().origin.y + page->titleCard()->frame().size.height + 10;
        for (UIView* card : {static_cast<UIView*>(page->card<YVRiddleView>().get()),
                             static_cast<UIView*>(page->card<YVQAPhoneView>().get()),
                             static_cast<UIView*>(page->card<YVQARecommendView>().get())}) {
            if (card->frame().origin.y != y) return false;
            y += card->frame().size.height + 10;
        }
        return page->scrollView()->contentSize().height >= y;
    };
    EXPECT_TRUE(stackedWithGaps());
    const double before = page->card<YVQARecommendView>()->frame().origin.y;
    // Five rows of 61 less one point, plus the 37-point footer: 341.
    EXPECT_DOUBLE_EQ(page->card<YVQAPhoneView>()->frame().size.height, 5 * 61 - 1 + 37);

    // The phone card grows; every card below it moves by the change.
    page->card<YVQAPhoneView>()->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(stackedWithGaps());
    // Three more rows make the phone card 3 * 61 = 183 points taller, so the card below it moves
    // down by 183.
    EXPECT_DOUBLE_EQ(page->card<YVQARecommendView>()->frame().origin.y, before + 3 * 61);
    EXPECT_TRUE(page->card<YVQAPhoneView>()->moreBtn->isHidden());
}

}  // namespace
