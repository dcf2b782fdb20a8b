#pragma once
// The row of the two world-records lists (one category, keyword search): the record's picture,
// its title and its description over a half-point line along the bottom. 102 points high.
// Both lists register the row's interface file (loadFromInterfaceFile) under kReuseIdentifier
// and hand each dequeued row its record with initData.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UILabel;
class YVImageView;
class YVTopWorld;

class YVSTopWoldListTableViewCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVSTopWoldListTableViewCell";
    static constexpr const char* kReuseIdentifier = "topWorldListCell";
    static constexpr double kHeight = 102;
    static constexpr const char* kPlaceholderPicture = "topWorldNoImg.png";
    static constexpr double kDescriptionLineSpacing = 3.0;

    // The row as its interface file holds it, set up (awakeFromNib), 320 × 102 points.
    static std::shared_ptr<YVSTopWoldListTableViewCell> loadFromInterfaceFile(const std::string& reuseIdentifier);
    // The interface file's views, outlets connected.
    YVSTopWoldListTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    // initWithStyle:reuseIdentifier: — no outlets.
    YVSTopWoldListTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<YVImageView> theImage;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> desLabel;
    std::shared_ptr<UIView> seperateLine;

    // Colours of the texts and the line; the line along the content view's bottom edge.
    void awakeFromNib();
    // Fills the row: the picture (none without an address; the placeholder while it downloads),
    // the title, the description with 3 points between its lines. A record without a title or
    // description leaves that label empty, so a reused row never shows an earlier record's text.
    void initData(const YVTopWorld& record);
};
