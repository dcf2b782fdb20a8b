#include "Yovenaiphone/robot/YVPoemDetailViewController.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVPoemAnnotationView.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIBarButtonItem.h"

YVPoemDetailViewController::YVPoemDetailViewController() : YVPlaceholderViewController("诗词详情", "返回") {}

void YVPoemDetailViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    navigationBar->setRightItem(std::make_shared<UIBarButtonItem>("注释", UIBarButtonItemStyle::Plain,
                                                                  self<YVPoemDetailViewController>(),
                                                                  &YVPoemDetailViewController::annotationBtnClick));
}

void YVPoemDetailViewController::annotationBtnClick() {
    if (sliding_) return;
    const CGRect b = view()->frame();
    const double top = YVTopBarHeight();
    auto panel = YVPoemAnnotationView::createWithFrameWithAnnotaion(
        CGRectMake(b.origin.x, b.size.height, b.size.width, b.size.height - top),
        verse ? verse->annotation : std::nullopt);
    view()->addSubview(panel);
    annotationView = panel;
    sliding_ = true;
    const CGRect to = CGRectMake(b.origin.x, top, b.size.width, b.size.height - top);
    UIView::animateWithDuration(YVPoemAnnotationView::kSlideDuration,
                                yv::weakBind(panel.get(), [to](YVPoemAnnotationView& p) { p.setFrame(to); }),
                                yv::weakBind(this, [](YVPoemDetailViewController& page) { page.sliding_ = false; }));
}
