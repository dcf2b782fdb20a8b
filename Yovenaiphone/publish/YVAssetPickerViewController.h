#pragma once
// The picker's second screen: the photo grid of one album with its preview bar at the bottom.
// The grid is made with the screen and is its child; the album list sets the grid's parent,
// limit and album before the screen is shown.
#include <memory>

#include "platform/uikit/UIViewController.h"

class PKAAssetTablePicker;

class YVAssetPickerViewController : public UIViewController {
public:
    static std::shared_ptr<YVAssetPickerViewController> create();

    std::shared_ptr<PKAAssetTablePicker> tablePicker;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
