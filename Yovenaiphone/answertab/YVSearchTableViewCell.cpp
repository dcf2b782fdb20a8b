/*
 * Corrects the platform's cell layout after each pass, moving picture and text right and setting
 * the line at the bottom edge.
 */
#include "Yovenaiphone/answertab/YVSearchTableViewCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVSearchTableViewCell::YVSearchTableViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {
    selectionStyle = UITableViewCellSelectionStyle::Gray;
    lineImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 0.5));
    lineImgView->setBackgroundColor(colorFromHexString("#C8C8C8"));
    addSubview(lineImgView);
}

// The base call must come first: it places picture and text afresh, so the shifts do not add up
// over repeated layouts. A label put at x 15 ends at 17 from 7.0 on, at 27 before.
void YVSearchTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const bool seven = yv::DeviceProfile::current().systemVersionNumber() >= 7.0;
    CGRect line = lineImgView->frame();
    line.origin.y = frame().size.height - 1;
    lineImgView->setFrame(line);
    auto shift = [](UIView& view, double dx) {
        CGRect f = view.frame();
        f.origin.x += dx;
        view.setFrame(f);
    };
    if (auto image = imageView()) shift(*image, seven ? 5 : 12);
    if (auto label = textLabel()) shift(*label, seven ? 2 : 12);
}
