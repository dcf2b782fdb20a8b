// Toasts on the manual clock: queued toasts one after another, an immediate toast first, the
// blocking loading toast turning into a result toast, the box's layout and the keyboard.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMLoadingView.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using testenv::settle;

namespace {
// Every test starts with a fresh application object and toast centre.
const bool toastResets = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        TMMessageCenter::resetForTesting();
    });
    return true;
}();

// The opacity a view is drawn with now (its animations applied).
double drawnAlpha(const UIView& view) { return view.layer()->presentation(yv::RunLoop::main().now()).opacity; }

struct Toasts {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<TMMessageCenter> center = TMMessageCenter::defaultCenter();
    std::shared_ptr<TMMessageView> view = center->msgView();

    bool onScreen() const { return view->superview() == window; }
    // What the screen shows of the toast now: its text, or "" when none shows.
    std::string shown() const { return onScreen() && drawnAlpha(*view) > 0.01 ? view->msgText() : ""; }
};

struct TapTarget : NSObject {
    int taps = 0;
    void tapped() { ++taps; }
};
}  // namespace

TEST(Toasts, QueuedToastsShowOneAfterAnother) {
    Toasts t;
    t.center->sendMessage("第一条");
    t.center->sendMessage("第二条");
    EXPECT_TRUE(t.onScreen());
    EXPECT_EQ(t.view->msgText(), "第一条");
    EXPECT_EQ(t.center->queuedMessageCount(), 1u);

    // A timeline of what shows: 1 s in, 2 s held, 1 s out, then the next one.
    struct Step {
        double at;
        std::string text;
        double alphaMin, alphaMax;
    } steps[] = {
        {0.5, "第一条", 0.2, 0.8}, {1.0, "第一条", 0.99, 1}, {2.9, "第一条", 0.99, 1}, {3.5, "第一条", 0.2, 0.8},
        {4.5, "第二条", 0.2, 0.8}, {5.0, "第二条", 0.99, 1}, {6.9, "第二条", 0.99, 1}, {7.5, "第二条", 0.2, 0.8},
    };
    double now = 0;
    for (const auto& s : steps) {
        settle(s.at - now);
        now = s.at;
        SCOPED_TRACE("at " + std::to_string(s.at));
        EXPECT_EQ(t.shown(), s.text);
        double a = drawnAlpha(*t.view);
        EXPECT_GE(a, s.alphaMin);
        EXPECT_LE(a, s.alphaMax);
    }
    settle(8.01 - now);
    EXPECT_FALSE(t.onScreen());
    EXPECT_FALSE(t.center->isShowing());
    EXPECT_EQ(t.center->queuedMessageCount(), 0u);
}

TEST(Toasts, AnImmediateToastGoesFirst) {
    Toasts t;
    t.center->sendMessage("排队一");
    settle(1.5);
    t.center->sendMessage("排队二");
    // Sent while the first one is held: it replaces it at once, the queued one waits.
    t.center->sendMessage("网络不给力", true);
    EXPECT_TRUE(t.onScreen());
    EXPECT_EQ(t.view->msgText(), "网络不给力");
    EXPECT_EQ(t.center->queuedMessageCount(), 1u);
    settle(1.0);
    EXPECT_EQ(t.shown(), "网络不给力");
    EXPECT_GT(drawnAlpha(*t.view), 0.99);
    // Nothing left over from the interrupted toast cuts the new one short.
    settle(1.9);
    EXPECT_EQ(t.shown(), "网络不给力");
    EXPECT_GT(drawnAlpha(*t.view), 0.99);
    settle(1.2);  // 4.1 s after it came
    EXPECT_EQ(t.view->msgText(), "排队二");
    settle(4);
    EXPECT_FALSE(t.onScreen());
    EXPECT_FALSE(t.center->isShowing());
}

TEST(Toasts, LoadingToastBlocksTouchesAndTurnsIntoAResult) {
    Toasts t;
    auto target = std::make_shared<TapTarget>();
    auto button = std::make_shared<UIButton>(CGRectMake(20, 100, 100, 44));
    button->addTarget(target, &TapTarget::tapped, UIControlEventTouchUpInside);
    t.window->addSubview(button);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*button));
    ASSERT_EQ(target->taps, 1);

    t.center->sendMessage("排队");
    t.center->sendMessageWithLoading("正在提交...");
    EXPECT_TRUE(t.center->isShowLoading());
    EXPECT_EQ(t.center->queuedMessageCount(), 0u);
    EXPECT_EQ(t.view->msgText(), "正在提交...");
    EXPECT_TRUE(t.view->isShowLoading());
    EXPECT_TRUE(t.view->indicator()->isAnimating());
    EXPECT_FALSE(t.window->isUserInteractionEnabled());
    std::string dump = t.window->recursiveDescription();
    EXPECT_NE(dump.find("TMMessageView"), std::string::npos) << dump;
    EXPECT_NE(dump.find("loading"), std::string::npos) << dump;

    // Touches go nowhere, however long it lasts; a second loading toast changes nothing.
    settle(30);
    yv::UITouchSimulation::tapView(*button);
    EXPECT_EQ(target->taps, 1);
    t.center->sendMessageWithLoading("别的");
    EXPECT_EQ(t.view->msgText(), "正在提交...");
    EXPECT_TRUE(t.onScreen());
    EXPECT_GT(drawnAlpha(*t.view), 0.99);

    // The result: touches work again at once, the box stays with the text and no spinner.
    t.center->dissmissLoadingWithMessage("提交成功", nullptr);
    EXPECT_TRUE(t.window->isUserInteractionEnabled());
    EXPECT_TRUE(yv::UITouchSimulation::tapView(*button));
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(t.view->msgText(), "提交成功");
    EXPECT_FALSE(t.view->isShowLoading());
    EXPECT_TRUE(t.view->indicator()->isHidden());
    settle(3.9);
    EXPECT_EQ(t.shown(), "提交成功");
    EXPECT_GT(drawnAlpha(*t.view), 0.99);
    settle(0.6);
    EXPECT_LT(drawnAlpha(*t.view), 0.6);
    settle(0.6);
    EXPECT_FALSE(t.onScreen());
    EXPECT_FALSE(t.center->isShowing());
}

TEST(Toasts, SilentEndOfLoadingGoesOnWithTheQueue) {
    Toasts t;
    // dissmissLoading without a loading toast leaves a normal toast alone.
    t.center->sendMessage("普通");
    t.center->dissmissLoading();
    EXPECT_TRUE(t.onScreen());
    EXPECT_EQ(t.view->msgText(), "普通");

    t.center->sendMessageWithLoading("加载中...");
    t.center->sendMessage("稍后");  // waits behind the loading toast
    EXPECT_EQ(t.center->queuedMessageCount(), 1u);
    settle(10);
    EXPECT_EQ(t.view->msgText(), "加载中...");
    t.center->dissmissLoading();
    EXPECT_TRUE(t.window->isUserInteractionEnabled());
    EXPECT_EQ(t.view->msgText(), "稍后");
    settle(4.1);
    EXPECT_FALSE(t.onScreen());
}

TEST(Toasts, ALoadingToastStartedDuringAResultToastStaysUp) {
    // Started while the result toast is still coming in, and while it is held.
    for (double startAt : {0.5, 1.5, 2.5}) {
        SCOPED_TRACE("loading again after " + std::to_string(startAt));
        UIApplication::resetForTesting();
        TMMessageCenter::resetForTesting();
        Toasts t;
        t.center->sendMessageWithLoading("加载中...");
        t.center->dissmissLoadingWithMessage("加载失败", nullptr);
        settle(startAt);
        t.center->sendMessageWithLoading("重新加载...");
        // When the result toast would have faded, and long after.
        for (double step : {3.0, 20.0}) {
            settle(step);
            EXPECT_EQ(t.shown(), "重新加载...");
            EXPECT_GT(drawnAlpha(*t.view), 0.99);
        }
        EXPECT_FALSE(t.window->isUserInteractionEnabled());
        t.center->dissmissLoading();
        EXPECT_FALSE(t.onScreen());
    }
}

TEST(Toasts, BlockTimeEndsTheLoadingToastByItself) {
    Toasts t;
    t.center->sendMessageWithLoading("请稍候", 3);
    settle(2.9);
    EXPECT_TRUE(t.center->isShowLoading());
    settle(0.2);
    EXPECT_FALSE(t.center->isShowLoading());
    EXPECT_TRUE(t.window->isUserInteractionEnabled());
    // A later loading toast is not ended by an earlier toast's timer.
    t.center->sendMessageWithLoading("第一次", 5);
    t.center->dissmissLoading();
    t.center->sendMessageWithLoading("第二次");
    settle(10);
    EXPECT_TRUE(t.center->isShowLoading());
}

TEST(Toasts, CancelAllMessageClearsTheScreenAndTheQueue) {
    Toasts t;
    t.center->sendMessage("一");
    t.center->sendMessage("二");
    t.center->cancelAllMessage();
    EXPECT_FALSE(t.onScreen());
    EXPECT_EQ(t.center->queuedMessageCount(), 0u);
    settle(10);
    EXPECT_FALSE(t.onScreen());
    // The next toast starts afresh.
    t.center->sendMessage("三");
    EXPECT_EQ(t.view->msgText(), "三");
}

TEST(ToastBox, LayoutBySizeOfTextPictureAndSpinner) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    TMMessageView box;
    EXPECT_EQ(box.frame(), CGRectMake(110, 234, 100, 100));
    const CGPoint centre = box.center();

    box.setMsgText("好");
    EXPECT_EQ(box.bounds().size.width, 100);  // a short text still makes a box 100 wide
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(14);
    CGSize one = yv::TextLayout::measure("好", style, CGSizeMake(160, 1000));
    EXPECT_EQ(box.bounds().size.height, 10 + one.height + 10);
    EXPECT_EQ(box.textRect().origin.y, 10);
    EXPECT_EQ(box.center(), centre);

    // A long text fills half the screen width and a third of its height, cut at its end.
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "这是一段很长的提示文字";
    box.setMsgText(longText);
    EXPECT_LE(box.textRect().size.width, 160);
    EXPECT_GT(box.textRect().size.width, 150);
    EXPECT_LE(box.textRect().size.height, 568.0 / 3);
    EXPECT_EQ(box.bounds().size.width, box.textRect().size.width + 20);
    EXPECT_EQ(box.center(), centre);

    // A picture above the text, wider than the text.
    auto picture = UIImage::imageNamed("loading_big.png");
    ASSERT_TRUE(picture);
    box.setMsgText("好");
    box.setMsgImage(picture);
    EXPECT_EQ(box.textRect().origin.y, picture->size().height + 20);
    EXPECT_EQ(box.bounds().size.width, std::max(100.0, picture->size().width + 20));

    // Spinner mode: the spinner's height decides the text's top; it sits centred at y 10.
    box.setMsgImage(nullptr);
    box.startLoading();
    EXPECT_EQ(box.textRect().origin.y, 37 + 20);
    EXPECT_EQ(box.indicator()->frame(), CGRectMake((box.bounds().size.width - 37) / 2, 10, 37, 37));
    box.stopLoading();
    EXPECT_TRUE(box.indicator()->isHidden());
    EXPECT_EQ(box.textRect().origin.y, 10);

    // A null font is ignored.
    box.setMsgFont(nullptr);
    EXPECT_EQ(box.msgFont()->pointSize(), 14);
}

TEST(ToastBox, LongTextEndsWithAnEllipsis) {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "这是一段很长的提示文字";
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(14);
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    TMMessageView box;
    box.setMsgText(longText);
    auto shown = yv::TextLayout::lines(yv::AttributedText{{longText, nullptr, nullptr}}, style, box.textRect().size);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().substr(shown.back().size() - 3), "…");
}

TEST(Toasts, KeyboardMovesTheBoxBetweenTheBarsAndTheKeyboard) {
    Toasts t;
    auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
    t.window->addSubview(field);
    t.center->sendMessage("已复制", true);
    const double h = t.view->frame().size.height;
    ASSERT_TRUE(field->becomeFirstResponder());
    settle(0.3);
    const double keyboardTop = 568 - yv::UIKeyboard::kHeight;
    EXPECT_DOUBLE_EQ(t.view->frame().origin.y, (keyboardTop + 64 - h) / 2);
    field->resignFirstResponder();
    settle(0.3);
    EXPECT_DOUBLE_EQ(t.view->frame().origin.y, (568 - h) / 2);
}

TEST(LoadingAlert, SpinsFromTheStartAndGoesAtOnce) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto alert = std::make_shared<TMLoadingView>("登录中");
    EXPECT_EQ(alert->title(), "登录中");
    ASSERT_TRUE(alert->loadingIndicator);
    EXPECT_TRUE(alert->loadingIndicator->isAnimating());
    EXPECT_EQ(alert->loadingIndicator->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle::WhiteLarge);
    alert->show();
    settle(0.3);
    EXPECT_TRUE(alert->isVisible());
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->loadingIndicator->center(),
              CGPointMake(CGRectGetMidX(alert->bounds()), CGRectGetMidY(alert->bounds())));
    alert->dismiss();
    EXPECT_FALSE(alert->isVisible());
    settle(0.5);
    EXPECT_FALSE(UIAlertView::visibleAlertView());
}
