/*
 * Plays an overlay on the key window in which a coin drops, bounces and settles above two lines of
 * text. showAnimation builds the views and fades them in; the end of that fade starts the coin, by
 * UIKit Dynamics from system 7 on and by a chain of timed steps before it. Both paths end in
 * dismissLoading, which waits, fades the overlay out and removes it. The completions are bound to
 * run_, so a new showAnimation cancels whatever the previous one left pending.
 */
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
// The coin's resting place in the fallback; translation 0 is the floor of the square.
constexpr double kFallbackCoinY = 166;
// One leg of the fallback bounce, relative to the coin's rest with negative meaning up: from −166
// the coin falls to 0, then rises to −126, −86 and −46 between falls. Falls ease in and rises ease
// out, as under gravity, and the durations add up to 1.8 seconds.
struct DropStep {
    double translation;
    double duration;
    UIViewAnimationOptions curve;
};
// Each bounce tops out 40 points lower than the one before.
constexpr DropStep kDropSteps[] = {
    {0, 0.5, UIViewAnimationOptionCurveEaseIn},  {-126, 0.4, UIViewAnimationOptionCurveEaseOut},
    {0, 0.3, UIViewAnimationOptionCurveEaseIn},  {-86, 0.2, UIViewAnimationOptionCurveEaseOut},
    {0, 0.17, UIViewAnimationOptionCurveEaseIn}, {-46, 0.13, UIViewAnimationOptionCurveEaseOut},
    {0, 0.1, UIViewAnimationOptionCurveEaseIn},
};

}  // namespace

namespace {
// Returned by reference so that resetForTesting empties the same slot defaultManager fills; the
// next defaultManager call then makes a new manager.
std::shared_ptr<YVPublishAnswerSuccessAnimationManager>& animationManagerSlot() {
    static std::shared_ptr<YVPublishAnswerSuccessAnimationManager> instance;
    return instance;
}
}  // namespace

std::shared_ptr<YVPublishAnswerSuccessAnimationManager> YVPublishAnswerSuccessAnimationManager::defaultManager() {
    auto& instance = animationManagerSlot();
    if (!instance) instance = std::make_shared<YVPublishAnswerSuccessAnimationManager>();
    return instance;
}

void YVPublishAnswerSuccessAnimationManager::resetForTesting() {
    auto& instance = animationManagerSlot();
    // Stops the coin being driven even if another owner keeps the manager alive after the slot is
    // emptied.
    if (instance && instance->animator) instance->animator->removeAllBehaviors();
    instance.reset();
}

void YVPublishAnswerSuccessAnimationManager::showAnimation() {
    // A run still going is replaced: its pending steps must not touch the new views.
    run_.cancel();
    // With the old animator dropped, a late pause report from it fails the pointer test in
    // dynamicAnimatorDidPause. The old overlay is taken down here because the cancelled run no
    // longer removes it.
    if (animator) animator->removeAllBehaviors();
    animator.reset();
    if (backView) backView->removeFromSuperview();

    const bool modern = YVSystemVersionAtLeast7();
    const double top = YVTopBarHeight();
    auto screen = UIScreen::mainScreen();
    // The overlay fills what lies below the top bar: a height of 568 and a top of 64 would give
    // 504. Before system 7 the height comes from applicationFrame, which leaves out the status
    // bar.
    const double height = modern ? screen->bounds().size.height : screen->applicationFrame().size.height;
    backView = std::make_shared<UIView>(CGRectMake(0, top, 320, height - top));
    backView->setBackgroundColor(UIColor::clearColor());
    backView->setAlpha(0);
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(backView);

    // The panel is a sibling of the coin's square and the labels, not their parent, so its 0.8
    // alpha does not dim them. The square ends at y 245 and the labels start at 250, so the coin
    // settles within the panel (200 to 300), just above the text.
    innerBlackView = std::make_shared<UIView>(CGRectMake(60, 200, 200, 100));
    innerBlackView->setBackgroundColor(UIColor::blackColor());
    innerBlackView->setAlpha(0.8);
    innerBlackView->layer()->setCornerRadius(5);
    animationView = std::make_shared<UIView>(CGRectMake(60, 45, 200, 200));
    animationView->setBackgroundColor(UIColor::clearColor());
    // Dynamics lets the coin fall from the top of the square. The fallback lays it out at its
    // rest, where 166 + 34 = 200 is the square's floor, and moves it by transform.
    coinView = std::make_shared<UIImageView>(CGRectMake(80, modern ? 0 : kFallbackCoinY, 34, 34));
    coinView->setImage(UIImage::imageNamed(kCoinImage));
    coinView->setHidden(true);
    animationView->addSubview(coinView);
    const yv::LabelOptions whiteLabelLook{
        .color = UIColor::whiteColor(), .alignment = NSTextAlignment::Center, .background = UIColor::clearColor()};
    textLabel1 = yv::makeLabel(whiteLabelLook, {.text = kTitleText, .frame = CGRectMake(60, 250, 200, 20)});
    textLabel2 = yv::makeLabel(whiteLabelLook, {.text = kRewardText, .frame = CGRectMake(60, 270, 200, 20)});
    backView->addSubview(innerBlackView);
    backView->addSubview(animationView);
    backView->addSubview(textLabel1);
    backView->addSubview(textLabel2);

    // The blocks hold this run's overlay themselves, so replacing backView later cannot redirect
    // the fade.
    auto fading = backView;
    UIView::animateWithDuration(
        kFadeInDuration, 0, UIViewAnimationOptionCurveEaseOut, [fading] { fading->setAlpha(1); },
        run_.bind(this, &YVPublishAnswerSuccessAnimationManager::ShowLoadingAnimationView));
}

void YVPublishAnswerSuccessAnimationManager::ShowLoadingAnimationView() {
    if (!coinView || !animationView) return;
    if (!YVSystemVersionAtLeast7()) {
        // Lifts the coin from its rest to y 0 before it is shown, so that step 0, which animates
        // to translation 0, is the full fall.
        coinView->setTransform(CGAffineTransformMakeTranslation(0, -kFallbackCoinY));
        coinView->setHidden(false);
        dropStep(0);
        return;
    }
    coinView->setFrame(CGRectMake(80, 0, 34, 34));
    coinView->setHidden(false);
    // Kept in a member because UIKit does not retain the animator; a local one would be gone on
    // return and the coin would not fall.
    animator = std::make_shared<UIDynamicAnimator>(animationView);
    animator->delegate = self<YVPublishAnswerSuccessAnimationManager>();
    auto gravity = std::make_shared<UIGravityBehavior>(std::vector<std::shared_ptr<UIView>>{coinView});
    gravity->magnitude = kGravity;
    auto collision = std::make_shared<UICollisionBehavior>(std::vector<std::shared_ptr<UIView>>{coinView});
    // Makes the edges of the 200-point square into walls, so the coin bounces on its floor. Once
    // it comes to rest the animator reports a pause, which ends this path.
    collision->translatesReferenceBoundsIntoBoundary = true;
    collision->collisionDelegate = self<YVPublishAnswerSuccessAnimationManager>();
    auto item = std::make_shared<UIDynamicItemBehavior>(std::vector<std::shared_ptr<UIView>>{coinView});
    item->elasticity = kElasticity;
    animator->addBehavior(gravity);
    animator->addBehavior(collision);
    animator->addBehavior(item);
}

// Each step is started by the completion of the one before, so cancelling run_ breaks the chain.
// Index 7, one past the last step, leads to the dismissal.
void YVPublishAnswerSuccessAnimationManager::dropStep(size_t index) {
    if (index >= std::size(kDropSteps)) {
        dismissLoading();
        return;
    }
    const DropStep step = kDropSteps[index];
    auto coin = coinView;
    UIView::animateWithDuration(
        step.duration, 0, step.curve,
        [coin, step] { coin->setTransform(CGAffineTransformMakeTranslation(0, step.translation)); },
        run_.bind(this, [index](YVPublishAnswerSuccessAnimationManager& m) { m.dropStep(index + 1); }));
}

void YVPublishAnswerSuccessAnimationManager::dynamicAnimatorDidPause(UIDynamicAnimator* paused) {
    // The null test matters because animator is itself null in the fallback and between runs,
    // where two null pointers would compare equal.
    if (!paused || paused != animator.get()) return;
    dismissLoading();
}

// The delayed fade and the removal act on the overlay captured here and are both bound to run_. A
// new showAnimation during the wait or the fade therefore cancels them and removes the overlay
// itself.
void YVPublishAnswerSuccessAnimationManager::dismissLoading() {
    auto fading = backView;
    if (!fading) return;
    auto fadeOut = [fading](YVPublishAnswerSuccessAnimationManager& m) {
        UIView::animateWithDuration(
            kFadeOutDuration, 0, UIViewAnimationOptionCurveLinear, [fading] { fading->setAlpha(0); },
            m.run_.bind([fading] { fading->removeFromSuperview(); }));
    };
    yv::RunLoop::main().postDelayed(kDismissDelay, run_.bind(this, fadeOut));
}
