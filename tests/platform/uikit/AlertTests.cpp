/*
 * Drives alerts and action sheets through their buttons and checks the delegate calls, the button
 * indexes and what stays on screen. A recording delegate turns each callback into a line of text,
 * so one list comparison covers which calls came, in what order and with which index. Fades take
 * time on the main run loop, which the tests move forward by hand; a result that depends on the
 * end of a fade is checked only after such a step. The visible alert is state shared by the whole
 * process, so an alert left showing would reach into the next test.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/UIKitViewsTestSupport.h"

namespace {
// Serves both kinds of view with one log. Sheet entries start with "sheet" so that they cannot be
// taken for an alert's, and a callback that is not overridden here leaves no trace in the expected
// lists.
struct AlertLog : NSObject, UIAlertViewDelegate, UIActionSheetDelegate {
    std::vector<std::string> calls;
    // Filled by clicks alone; it shows that the callback is handed the very alert that was tapped.
    std::vector<int64_t> tags;
    void alertViewClickedButtonAtIndex(UIAlertView* a, int64_t i) override {
        calls.push_back("clicked " + std::to_string(i));
        tags.push_back(a->tag());
    }
    void willPresentAlertView(UIAlertView*) override { calls.push_back("willPresent"); }
    void didPresentAlertView(UIAlertView*) override { calls.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(UIAlertView*, int64_t i) override {
        calls.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int64_t i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
    void actionSheetClickedButtonAtIndex(UIActionSheet*, int64_t i) override {
        calls.push_back("sheet clicked " + std::to_string(i));
    }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet*, int64_t i) override {
        calls.push_back("sheet didDismiss " + std::to_string(i));
    }
};

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow();
        // The fixture keeps the log alive for the whole test, so the delegate is there however the
        // alerts and sheets refer to it.
        log = std::make_shared<AlertLog>();
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<AlertLog> log;
};
}  // namespace

TEST_F(AlertTest, ButtonTapReachesTheDelegateWithItsIndexAndTheAlertLeaves) {
    // The inner scope drops the test's only strong reference, so if the weak pointer can still be
    // locked afterwards, something on screen must own the alert.
    std::weak_ptr<UIAlertView> weak;
    {
        auto alert =
            std::make_shared<UIAlertView>("", "有新版本", log, "暂不更新", std::vector<std::string>{"立即更新"});
        alert->setTag(39294);
        alert->show();
        weak = alert;
    }
    // This is a strong reference again and has to be reset before the expiry check further down,
    // or the test itself would keep the alert alive.
    auto alert = weak.lock();
    ASSERT_TRUE(alert) << "a shown alert is kept by the screen";
    EXPECT_EQ(UIAlertView::visibleAlertView(), alert);
    EXPECT_EQ(alert->window()->windowLevel(), UIWindowLevelAlert);
    EXPECT_TRUE(window->isKeyWindow()) << "the alert shows over the key window without taking its place";
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即更新");
    yv::RunLoop::main().fastForwardBy(0.3);

    ASSERT_TRUE(alert->tapButtonAtIndex(1));
    // There is no didDismiss yet: the tap reports the click and the coming dismissal at once, and
    // the rest waits for the fade.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1"}));
    EXPECT_EQ(log->tags, (std::vector<int64_t>{39294}));
    // The two states part here. The alert stops counting as visible with the tap, but it stays in
    // its window until the fade is over.
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(alert->window()) << "it fades out first";
    yv::RunLoop::main().fastForwardBy(0.3);
    EXPECT_EQ(log->calls.back(), "didDismiss 1");
    EXPECT_FALSE(alert->window());
    EXPECT_FALSE(UIAlertView::visibleAlertView());
    alert.reset();
    EXPECT_TRUE(weak.expired()) << "nothing keeps a dismissed alert";

    // Touches reach the application's window again.
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(100, 200, 100, 100));
    window->addSubview(button);
    struct Target : NSObject {
        int taps = 0;
        void hit() { ++taps; }
    };
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::hit, UIControlEventTouchUpInside);
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(target->taps, 1);
}

TEST_F(AlertTest, StackedButtonsAndAlertsOverAlerts) {
    auto first = std::make_shared<UIAlertView>("错误", "", log, "知道了");
    first->show();
    auto second = std::make_shared<UIAlertView>("选择", "", log, "取消", std::vector<std::string>{"一", "二"});
    second->show();
    EXPECT_EQ(UIAlertView::visibleAlertView(), second);
    // The earlier alert is set aside, not dismissed: it gets no delegate call and comes back once
    // the later one has gone.
    EXPECT_TRUE(first->isHidden());
    // Three buttons stack with the cancel button at the bottom; indexes stay as given.
    EXPECT_GT(second->buttonAtIndex(0)->frame().origin.y, second->buttonAtIndex(2)->frame().origin.y);
    yv::RunLoop::main().fastForwardBy(0.3);
    // Drops the present calls of both alerts, so that the next comparison is about the dismissal
    // alone.
    log->calls.clear();
    ASSERT_TRUE(second->tapButtonAtIndex(0));
    yv::RunLoop::main().fastForwardBy(0.3);
    // The first alert is showing again by now, and the list proves that its return is not
    // announced with willPresent or didPresent.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 0", "willDismiss 0", "didDismiss 0"}));
    EXPECT_EQ(UIAlertView::visibleAlertView(), first);
    EXPECT_FALSE(first->isHidden());

    // Dismissing by code tells will/did dismiss but no click; without animation at once.
    log->calls.clear();
    // The index -1 stands for no button and reaches the delegate unchanged. Both calls are in the
    // log without a turn of the run loop because nothing is animated.
    first->dismissWithClickedButtonIndex(-1, false);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willDismiss -1", "didDismiss -1"}));
    EXPECT_FALSE(first->window());
}

TEST_F(AlertTest, ActionSheetIndexesAndCancelling) {
    auto sheet = std::make_shared<UIActionSheet>("", log, "取消", "确定");
    // The destructive button comes first and the cancel button last, so with no other buttons they
    // get 0 and 1.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    sheet->showInView(window);
    EXPECT_EQ(UIActionSheet::visibleActionSheet(), sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(0));
    yv::RunLoop::main().fastForwardBy(0.4);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"sheet clicked 0", "sheet didDismiss 0"}));
    EXPECT_FALSE(sheet->window());

    // Other buttons come after the destructive one; a tap on the dimmed screen cancels.
    auto photo = std::make_shared<UIActionSheet>("", log, "取消", "", std::vector<std::string>{"从相册选择", "拍照"});
    // The empty destructive title adds no button, which leaves the two others at 0 and 1 and
    // cancel at 2. Marking index 2 as destructive therefore hits the cancel button, and it must
    // remain the cancel button.
    photo->setDestructiveButtonIndex(2);
    EXPECT_EQ(photo->cancelButtonIndex(), 2);
    EXPECT_EQ(photo->firstOtherButtonIndex(), 0);
    photo->showInView(window);
    log->calls.clear();
    // A point high on the screen, clear of the panel at the bottom. The delegate hears of it as a
    // click on the cancel index, just as if that button had been tapped.
    yv::UITouchSimulation::tap({160, 100});
    yv::RunLoop::main().fastForwardBy(0.4);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"sheet clicked 2", "sheet didDismiss 2"}));
}

// The buttons' titles of alerts and sheets, the destructive one included, read on the panel's
// near-white (4.5:1).
TEST_F(AlertTest, ButtonTitlesReadOnThePanel) {
    auto alert = std::make_shared<UIAlertView>("", "有新版本", log, "暂不更新", std::vector<std::string>{"立即更新"});
    alert->show();
    auto sheet = std::make_shared<UIActionSheet>("", log, "取消", "呼叫95566", std::vector<std::string>{"拍照"});
    sheet->showInView(window);
    const double panel = yv::relativeLuminance(*UIColor::colorWithWhite(0.97, 1));
    // Takes a button's normal title colour against the panel colour. The trace names the title,
    // since the check runs for several buttons.
    auto readable = [&](const UIButton& button) {
        SCOPED_TRACE(button.titleForState(UIControlStateNormal));
        EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*button.titleColorForState(UIControlStateNormal)), panel),
                  yv::kReadableContrast);
    };
    // Going by index up to numberOfButtons() takes in the cancel buttons as well as the others.
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) readable(*alert->buttonAtIndex(i));
    for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) readable(*sheet->buttonAtIndex(i));
    // Both are taken down without animation so that neither is still on screen when the next test
    // starts.
    alert->dismissWithClickedButtonIndex(-1, false);
    sheet->dismissWithClickedButtonIndex(-1, false);
}
