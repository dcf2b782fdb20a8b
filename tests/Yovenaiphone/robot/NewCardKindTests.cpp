// A new kind of answer card is one maker and one row of the table: this file is the whole kind (a
// card counting the riddles of an answer), and the page shows it in its row's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/robot/YVQATitleView.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/robot/YVRobotCardKinds.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using testenv::TestServer;

// ---- the new kind: its card and its maker ----

class RiddleCountCard : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    std::shared_ptr<UILabel> label;
    void build() override {
        label = std::make_shared<UILabel>(CGRectMake(10, 10, 290, 20));
        addSubview(label);
    }
};

std::optional<yv::robotcard::Card> makeRiddleCountCard(const yv::robotcard::Answer& cards,
                                                       const yv::robotcard::Context& context) {
    if (!cards.answer.riddles) return std::nullopt;
    auto card = yv::robotcard::makeView<RiddleCountCard>(context, 40);
    card->label->setText("共" + std::to_string(cards.answer.riddles->riddle.size()) + "条谜语");
    return yv::robotcard::Card{card};
}

// ---- the page with the new row ----

class NewCardKind : public robottest::ScreenTest {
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

std::string answerWithRiddlesPhonesIdiomsAndQuestions() {
    std::string body = "<riddles><hitType>by_face</hitType>";
    for (int i = 0; i < 3; ++i)
        body += "<riddle><face>谜面" + std::to_string(i) + "</face><answer>底</answer></riddle>";
    body += "</riddles><firmtel><firm><name>客服</name><tel>95580</tel></firm></firmtel>";
    body += "<idioms><idiom><name>一心一意</name><lid>9</lid></idiom></idioms>";
    body += "<search><itemCount>2</itemCount></search>";
    for (int i = 0; i < 3; ++i) body += "<question><id>q" + std::to_string(i) + "</id><title>问题</title></question>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><debug>r1</debug></result>" +
           body + "</yovena>";
}

template <class T>
bool is(UIView* view) {
    return dynamic_cast<T*>(view) != nullptr;
}

TEST_F(NewCardKind, ItsCardShowsInItsRowsPlace) {
    struct Case {
        const char* name;
        size_t row;  // where the new row goes in the table
        yv::robotcard::Place place;
        size_t shownAt;  // where its card stacks among the page's cards
    };
    // The page's cards for this answer without the new one: riddles, phone numbers, idioms, the
    // recommended questions.
    const std::vector<Case> cases = {
        {"after the phone numbers", 2, yv::robotcard::Place::aboveQuestions, 2},
        {"first", 0, yv::robotcard::Place::aboveQuestions, 0},
        {"under the recommended questions", yv::robotcard::kinds().size(), yv::robotcard::Place::belowQuestions, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<yv::robotcard::Kind> table(yv::robotcard::kinds().begin(), yv::robotcard::kinds().end());
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(c.row), {makeRiddleCountCard, c.place});

        server.on(front("say"), TestServer::Reply::text(answerWithRiddlesPhonesIdiomsAndQuestions()));
        auto page = std::make_shared<YVNewQAViewController>(table);
        page->setQString("猜个谜语");
        push(page);
        testenv::settle(10, [&] { return page->answered(); });
        testenv::settle(0.5);

        const auto count = page->card<RiddleCountCard>();
        ASSERT_TRUE(count);
        EXPECT_EQ(count->label->text(), "共3条谜语");
        EXPECT_EQ(count->delegate(), page);
        EXPECT_EQ(count->superview().get(), page->scrollView().get());

        std::vector<UIView*> others;
        const auto cards = page->cardsInOrder();
        ASSERT_EQ(cards.size(), 5u);
        EXPECT_EQ(cards[c.shownAt], count.get());
        for (UIView* card : cards)
            if (card != count.get()) others.push_back(card);
        EXPECT_TRUE(is<YVRiddleView>(others[0]) && is<YVQAPhoneView>(others[1]) && is<YVChengyuView>(others[2]) &&
                    is<YVQARecommendView>(others[3]));

        // Stacked top to bottom in that order, 10 points apart, below the title card.
        double y = page->titleCard()->frame().origin.y + page->titleCard()->frame().size.height + 10;
        for (UIView* card : cards) {
            EXPECT_DOUBLE_EQ(card->frame().origin.y, y) << card->className();
            y += card->frame().size.height + 10;
        }
        EXPECT_DOUBLE_EQ(count->frame().size.height, 40);
        nav->popToRootViewControllerAnimated(false);
        testenv::settle(0.5);
    }
}

}  // namespace
