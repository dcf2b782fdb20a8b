/*
 * Lays loading covers over the key window, below the top bar, and takes them down again. Each
 * variant clears its own earlier views, gets a new cover from makeCoverView and puts a turning
 * picture on it. A step posted to the main loop then notes the screen in front, and when that
 * screen disappears the cover goes with it. All variants share loadingView, so the idiom and
 * riddle dismissals check that the cover is theirs, while dismissLoading removes whichever one is
 * up.
 */
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"

#include <cmath>
#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {
// Returns a reference to the slot itself, so that defaultManager can fill it and resetForTesting
// can empty it.
std::shared_ptr<YVLoadingCoverManager>& sharedSlot() {
    static std::shared_ptr<YVLoadingCoverManager> manager;
    return manager;
}

void setCenter(UIView& view, double x, double y) { view.setCenter(CGPointMake(x, y)); }

}  // namespace

std::shared_ptr<YVLoadingCoverManager> YVLoadingCoverManager::defaultManager() {
    auto& m = sharedSlot();
    if (!m) m = std::make_shared<YVLoadingCoverManager>();
    return m;
}

void YVLoadingCoverManager::resetForTesting() { sharedSlot().reset(); }

std::shared_ptr<UIView> YVLoadingCoverManager::makeCoverView() {
    const double top = YVTopBarHeight();
    auto screen = UIScreen::mainScreen();
    // Before system version 7 the height is that of the application frame, which leaves out the
    // status bar. With a screen height of 568 and a top of 64, the cover is 504 high.
    const double screenHeight =
        YVSystemVersionAtLeast7() ? screen->bounds().size.height : screen->applicationFrame().size.height;
    auto cover = std::make_shared<UIView>(CGRectMake(0, top, 320, screenHeight - top));
    cover->setBackgroundColor(UIColor::clearColor());
    // The new cover replaces whatever cover is up, of any variant.
    if (loadingView) loadingView->removeFromSuperview();
    // Without a key window the cover is still stored and returned, so callers can go on adding
    // their views to it.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(cover);
    loadingView = cover;
    // Whose it is shows once the code that laid it has run (a push lays the incoming screen's
    // cover as its view loads, before the screen comes in).
    coveredScreen_.reset();
    // A new scope ties the step posted below to this cover and not to the one before.
    coverSteps_ = yv::CancelScope();
    // The observer is registered with the first cover only; without the flag each further cover
    // would add another.
    if (!watchingScreens_) {
        watchingScreens_ = true;
        UIViewController::observeWillDisappear(self<YVLoadingCoverManager>(),
                                               yv::weakBind(this, &YVLoadingCoverManager::screenWillDisappear));
    }
    yv::RunLoop::main().post(coverSteps_.bind(this, &YVLoadingCoverManager::noteCoveredScreen));
    return cover;
}

void YVLoadingCoverManager::noteCoveredScreen() {
    if (!loadingView) return;
    // If no screen is in front, coveredScreen_ stays empty and the cover waits for an explicit
    // dismissal or a replacement.
    if (UIViewController* screen = UIApplication::sharedApplication()->frontmostScreen())
        coveredScreen_ = screen->self<UIViewController>();
}

void YVLoadingCoverManager::screenWillDisappear(UIViewController& screen) {
    // Until the covered screen has been noted, the empty weak reference yields null, which matches
    // no screen, so the cover stays.
    if (!loadingView || coveredScreen_.lock().get() != &screen) return;
    coveredScreen_.reset();
    // The cover can be of any variant: the first two calls stop and release their own spinners,
    // and the last takes down what is left.
    dismissIdiomLoading();
    dismissRiddleLoading();
    dismissLoading();
}

void YVLoadingCoverManager::spin(UIView& view) {
    auto rotation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // One full turn takes 0.7 seconds. Being cumulative, each repetition goes on from where the
    // last one ended, until the animation is removed.
    rotation->toValue = 2 * M_PI;
    rotation->duration = 0.7;
    rotation->cumulative = true;
    rotation->repeatCount = std::numeric_limits<float>::infinity();
    view.layer()->addAnimation(rotation, kSpinAnimationKey);
}

void YVLoadingCoverManager::showLoading() { showLoadingWithContent(std::nullopt); }

void YVLoadingCoverManager::showLoadingWithContent(const std::optional<std::string>& text) {
    // Stops the previous ring while its field still points to it; makeCoverView would only take
    // away the cover.
    dismissLoading();
    auto cover = makeCoverView();
    const CGSize size = cover->bounds().size;
    // On a cover of 320 × 504 this is the point (160, 168).
    const CGPoint middle = CGPointMake(size.width / 2, size.height / 3);

    indicatorBG = std::make_shared<UIImageView>(UIImage::imageNamed("loading_logo_big.png"));
    setCenter(*indicatorBG, middle.x, middle.y);
    cover->addSubview(indicatorBG);

    indicatorCircle = std::make_shared<UIImageView>(UIImage::imageNamed("loading_big.png"));
    setCenter(*indicatorCircle, middle.x, middle.y);
    cover->addSubview(indicatorCircle);
    spin(*indicatorCircle);

    // Drops the label of an earlier cover, so that a null label reliably means that this one has
    // no text.
    textLabel = nullptr;
    if (text) {
        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(14);
        style.numberOfLines = 1;
        CGSize textSize = yv::TextLayout::measure(*text, style, CGSizeZero);
        textLabel = std::make_shared<UILabel>(CGRectMake(0, 0, textSize.width, textSize.height));
        textLabel->setText(*text);
        textLabel->setFont(style.font);
        textLabel->setTextColor(colorFromHexString("#999999"));
        textLabel->setTextAlignment(NSTextAlignment::Center);
        textLabel->setBackgroundColor(UIColor::clearColor());
        // The label's centre lies the ring's full height plus 10 below the ring's centre: with a
        // ring 60 high centred at y 168, it is at y 238.
        setCenter(*textLabel, middle.x, middle.y + indicatorCircle->frame().size.height + 10);
        cover->addSubview(textLabel);
    }
}

void YVLoadingCoverManager::showAcrosticFestivalLoadingWithContent(const std::optional<std::string>& text) {
    // The image views take their size from the ordinary pictures, and setting another image
    // afterwards does not change their frames.
    showLoadingWithContent(text);
    indicatorBG->setImage(UIImage::imageNamed("acrostic_festeval_loading_logo_big.png"));
    indicatorCircle->setImage(UIImage::imageNamed("acrostic_festeval_loading_big.png"));
    if (textLabel) textLabel->setTextColor(colorFromHexString("#9c221a"));
}

void YVLoadingCoverManager::dismissLoading() {
    if (indicatorCircle) {
        indicatorCircle->layer()->removeAllAnimations();
        indicatorCircle->removeFromSuperview();
    }
    if (indicatorBG) indicatorBG->removeFromSuperview();
    if (loadingView) loadingView->removeFromSuperview();
    // Only the cover's field is cleared. The picture views stay in theirs, already detached, so a
    // repeated call does no harm to them and finds no cover to remove.
    loadingView = nullptr;
}

void YVLoadingCoverManager::dismissLoadingWithContent(const std::string& text) {
    dismissLoading();
    showLoadingWithContent(text);
    // Local copies keep the fade on the views of this call, even if the fields move on to another
    // cover.
    auto cover = loadingView;
    auto ring = indicatorCircle;
    auto logo = indicatorBG;
    // The ring keeps turning beside the text until ring and logo fade out together.
    std::weak_ptr<UIView> shown = cover;
    // The fade starts after 1.5 seconds and lasts 1.0, so the cover goes about 2.5 seconds after
    // the call.
    UIView::animateWithDuration(
        1.0, 1.5, UIViewAnimationOptionCurveLinear,
        [ring, logo] {
            ring->setAlpha(0);
            logo->setAlpha(0);
        },
        yv::weakBind(this, [shown](YVLoadingCoverManager& manager) {
            // Only the cover this call showed goes; one shown since by another request stays.
            auto cover = shown.lock();
            if (cover && manager.loadingView == cover) manager.dismissLoading();
        }));
}

void YVLoadingCoverManager::showIdiomLoading() {
    dismissIdiomLoading();
    auto cover = makeCoverView();
    idiomIndicatorCircle = std::make_shared<UIImageView>(UIImage::imageNamed("idiomLoading.png"));
    CGRect f = idiomIndicatorCircle->frame();
    f.origin.x = (cover->bounds().size.width - f.size.width) / 2;
    f.origin.y = YVSystemVersionAtLeast7() ? 9 : 29;
    idiomIndicatorCircle->setFrame(f);
    cover->addSubview(idiomIndicatorCircle);
    idiomIndicatorCircle->setHidden(false);
    spin(*idiomIndicatorCircle);
}

void YVLoadingCoverManager::dismissIdiomLoading() { dismissSpinnerCover(idiomIndicatorCircle); }

// The parameter refers to the field of one variant, so setting it to null here empties that field,
// and a second dismissal leaves the current cover alone.
void YVLoadingCoverManager::dismissSpinnerCover(std::shared_ptr<UIImageView>& spinner) {
    // A game screen dismisses its cover when it is left; by then the next screen may have laid
    // its own cover, which must stay until that screen's answer comes.
    const bool own = spinner && loadingView && spinner->superview() == loadingView;
    // Whether the cover is this spinner's own had to be settled first, because removal clears the
    // superview it is judged by.
    if (spinner) {
        spinner->layer()->removeAllAnimations();
        spinner->removeFromSuperview();
        spinner = nullptr;
    }
    if (!own) return;
    loadingView->removeFromSuperview();
    loadingView = nullptr;
}

void YVLoadingCoverManager::showRiddleLoading() {
    dismissRiddleLoading();
    auto cover = makeCoverView();
    const double width = cover->bounds().size.width;

    auto box = std::make_shared<UIView>(CGRectMake(0, 0, 74, 55));
    setCenter(*box, width / 2, 275);
    box->setBackgroundColor(colorFromHexString("#000000")->colorWithAlphaComponent(0.6));
    box->layer()->setCornerRadius(10);
    box->layer()->setShadowColor(colorFromHexString("#000000"));
    cover->addSubview(box);
    // The box is 55 high around y 275, so its top is at 247.5; that puts the label's centre at
    // 289.5 and the spinner's top at 257.5.
    const double boxTop = box->frame().origin.y;

    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 70, 15));
    setCenter(*label, width / 2, boxTop + 42);
    label->setText("加载中");
    label->setFont(UIFont::systemFontOfSize(11));
    label->setTextColor(colorFromHexString("#efcb97"));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    cover->addSubview(label);

    riddleIndicatorCircle = std::make_shared<UIImageView>(UIImage::imageNamed("riddleLoading.png"));
    CGRect f = riddleIndicatorCircle->frame();
    f.origin.x = (width - f.size.width) / 2;
    f.origin.y = boxTop + 10;
    riddleIndicatorCircle->setFrame(f);
    // The spinner goes on the cover and not into the box, because dismissSpinnerCover compares its
    // superview with loadingView.
    cover->addSubview(riddleIndicatorCircle);
    riddleIndicatorCircle->setHidden(false);
    spin(*riddleIndicatorCircle);
}

void YVLoadingCoverManager::dismissRiddleLoading() { dismissSpinnerCover(riddleIndicatorCircle); }
