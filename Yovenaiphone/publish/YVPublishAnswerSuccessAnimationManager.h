#pragma once
// The reward overlay after a successful answer: below the navigation bar of the key window, a
// dark box reading "提交成功！" and "恭喜您获得5积分" with a coin ("answerCoin5.png") that drops
// from the top of a 200-point square and bounces until it lies still; then the overlay fades out
// and removes itself. It has no controls and blocks touches to what lies under it.
//
// One run: fade in (kFadeInDuration) → coin drop (physics from system 7.0 on, a fixed chain of
// view animations before) → at rest → kDismissDelay → fade out (kFadeOutDuration) → removed.
// One overlay at a time: showAnimation replaces the views of the previous run, whose remaining
// steps then do nothing. Main thread only.
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIDynamicAnimator.h"

class UIImageView;
class UILabel;
class UIView;

class YVPublishAnswerSuccessAnimationManager : public NSObject,
                                               public UIDynamicAnimatorDelegate,
                                               public UICollisionBehaviorDelegate {
public:
    static constexpr const char* kCoinImage = "answerCoin5.png";
    static constexpr const char* kTitleText = "提交成功！";
    static constexpr const char* kRewardText = "恭喜您获得5积分";
    static constexpr double kFadeInDuration = 0.3;
    static constexpr double kDismissDelay = 0.7;
    static constexpr double kFadeOutDuration = 0.5;
    static constexpr double kGravity = 2.5;
    static constexpr double kElasticity = 0.6;

    static std::shared_ptr<YVPublishAnswerSuccessAnimationManager> defaultManager();
    // Drops the manager; the steps of its run left pending then do nothing (tests, between cases).
    static void resetForTesting();

    void showAnimation();
    void ShowLoadingAnimationView();
    void dismissLoading();
    void dynamicAnimatorDidPause(UIDynamicAnimator* animator) override;

    // The views of the current (or last) run.
    std::shared_ptr<UIView> backView;
    std::shared_ptr<UIView> innerBlackView;
    std::shared_ptr<UIView> animationView;
    std::shared_ptr<UIImageView> coinView;
    std::shared_ptr<UILabel> textLabel1, textLabel2;
    std::shared_ptr<UIDynamicAnimator> animator;

private:
    void dropStep(size_t index);
    yv::CancelScope run_;  // the steps of the current run
};
