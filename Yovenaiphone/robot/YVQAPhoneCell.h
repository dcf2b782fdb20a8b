#pragma once
// One entry of the phone-directory card: the firm's name over its number, and a phone icon at
// the right (no action of its own: selecting the row offers the call). Rows are 61 high; the
// selected look is a plain #f9f9f9 background.
#include <cstdint>
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewCell.h"

class UILabel;
class UIImageView;
class YVFirm;

class YVQAPhoneCell : public UITableViewCell {
public:
    YVQAPhoneCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    int64_t width = 0;                 // set by the card to its own width; not read
    std::weak_ptr<NSObject> delegate;  // the card; never called
    NSIndexPath path{0, 0};
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIImageView> iconImgView;
    std::shared_ptr<UILabel> phoneLabel;

    // Keeps the index path and shows the firm's name and number.
    void updateCellWithDataIndexPath(const std::shared_ptr<YVFirm>& firm, const NSIndexPath& indexPath);
};
