#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"

#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/shell/YVNavigationBar.h"
#include "platform/foundation/WeakBind.h"

YVCategoryQuestionViewController::YVCategoryQuestionViewController() = default;

void YVCategoryQuestionViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    boxView = std::make_shared<YVDadaQuestionBoxViewController>();
    boxView->contentKind = 2;
    addChildViewController(boxView);
    boxView->view()->setFrame(view()->bounds());
    view()->addSubview(boxView->view());
    addListAndBar(2, kTitle);
}

void YVCategoryQuestionViewController::moveToLeft() {
    if (isSlid()) return moveBack();
    auto bar = navigationBar;
    auto list = contentView->view();
    UIView::animateWithDuration(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [bar, list] {
            bar->setTransform(CGAffineTransformTranslate(bar->transform(), -kSlide, 0));
            list->setTransform(CGAffineTransformTranslate(list->transform(), -kSlide, 0));
        },
        yv::weakBind(this, [](YVCategoryQuestionViewController& screen) {
            if (screen.swipe) screen.view()->removeGestureRecognizer(screen.swipe.get());
            screen.swipe = std::make_shared<UISwipeGestureRecognizer>(screen.self<YVCategoryQuestionViewController>(),
                                                                      &YVCategoryQuestionViewController::doSwipe);
            screen.swipe->setDelegate(screen.self<YVCategoryQuestionViewController>());
            screen.view()->addGestureRecognizer(screen.swipe);
            if (screen.contentView->tableView) screen.contentView->tableView->setUserInteractionEnabled(false);
        }));
}
