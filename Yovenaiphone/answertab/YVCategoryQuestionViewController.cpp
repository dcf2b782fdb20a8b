/*
 * Puts a question box underneath the question list and uncovers it by sliding the list and the bar
 * to the left together. Only the outward slide is written here; the base class decides whether the
 * list is slid and brings it back.
 */
#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"

#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/WeakBind.h"

YVCategoryQuestionViewController::YVCategoryQuestionViewController() = default;

void YVCategoryQuestionViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    boxView = std::make_shared<YVDadaQuestionBoxViewController>();
    // Set before the first call of view(), so the mode is in place when the box loads its view.
    boxView->contentKind = 2;
    addChildViewController(boxView);
    boxView->view()->setFrame(view()->bounds());
    view()->addSubview(boxView->view());
    // Added after the box, so the list and the bar lie above it and hide it until they slide.
    addListAndBar(2, kTitle);
}

void YVCategoryQuestionViewController::moveToLeft() {
    if (isSlid()) return moveBack();
    auto bar = navigationBar;
    auto list = contentView->view();
    // A slide of only 46 points would show nothing of the box but its right edge; sliding all but
    // 46 points uncovers the box and keeps the slide button (at the bar's right end) in reach.
    const double slide = view()->bounds().size.width - kSlideRemainder;
    UIView::animateWithDuration(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [bar, list, slide] {
            // On a 320-point screen slide is 320 - 46 = 274, so both views end at x = -274. Both
            // must move by the same amount, as isSlid looks at the list only.
            bar->setTransform(CGAffineTransformTranslate(bar->transform(), -slide, 0));
            list->setTransform(CGAffineTransformTranslate(list->transform(), -slide, 0));
        },
        yv::weakBind(this, [](YVCategoryQuestionViewController& screen) {
            // A recognizer left from an earlier slide goes first, so that one swipe is attached at
            // a time. slideBack later removes it and gives the table its touches again.
            if (screen.swipe) screen.view()->removeGestureRecognizer(screen.swipe.get());
            screen.swipe = std::make_shared<UISwipeGestureRecognizer>(screen.self<YVCategoryQuestionViewController>(),
                                                                      &YVCategoryQuestionViewController::doSwipe);
            screen.swipe->setDelegate(screen.self<YVCategoryQuestionViewController>());
            screen.view()->addGestureRecognizer(screen.swipe);
            if (screen.contentView->tableView) screen.contentView->tableView->setUserInteractionEnabled(false);
        }));
}
