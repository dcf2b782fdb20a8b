/*
 * Hosts the photo grid as a child controller and stacks it above its preview bar. The child is
 * attached on creation, its views join on load, and the frames are worked out at each appearance
 * from the current bounds.
 */
#include "Yovenaiphone/publish/YVAssetPickerViewController.h"

#include "Yovenaiphone/publish/PKAAssetTablePicker.h"
#include "Yovenaiphone/publish/PKAImagePickerController.h"
#include "platform/uikit/UITableView.h"

std::shared_ptr<YVAssetPickerViewController> YVAssetPickerViewController::create() {
    auto screen = std::make_shared<YVAssetPickerViewController>();
    screen->tablePicker = std::make_shared<PKAAssetTablePicker>();
    screen->addChildViewController(screen->tablePicker);
    return screen;
}

void YVAssetPickerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (!tablePicker) return;
    view()->addSubview(tablePicker->view());
    if (tablePicker->previewBar) view()->addSubview(tablePicker->previewBar);
    tablePicker->didMoveToParentViewController(this);
}

void YVAssetPickerViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (!tablePicker) return;
    const CGRect b = view()->bounds();
    double barHeight = 0;
    if (auto bar = tablePicker->previewBar) {
        CGRect f = bar->frame();
        barHeight = f.size.height;
        f.origin.y = b.size.height - barHeight;
        bar->setFrame(f);
    }
    // The grid gets what the bar leaves: in bounds 568 high with a bar of 44, the bar sits at y
    // 524 and the grid is 524 high. Without a bar it fills the view.
    tablePicker->view()->setFrame(CGRectMake(0, 0, b.size.width, b.size.height - barHeight));
    if (tablePicker->tableView) PKAImagePickerController::insetBelowNavigationBar(*tablePicker->tableView);
}
