#pragma once
// A row of the more page: the title (17-point system font, 35 points from the left, centred
// vertically), a sign picture 8 points right of the title, a grey detail text at the right and
// the "cellRightArrow" accessory. initData sets the title and hides the sign and the detail; the
// page shows them as a row needs. Laid out from the cell's width (the interface file is code).
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class YVAutoResizeLabel;

class YVMoreViewCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "YVMoreViewCell";
    static constexpr double kHeight = 48;
    static constexpr double kTitleLeft = 35;

    static std::shared_ptr<YVMoreViewCell> loadFromInterfaceFile(double width);
    explicit YVMoreViewCell(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<YVAutoResizeLabel> cellTitleLabel;
    std::shared_ptr<UIImageView> bgImgView;
    std::shared_ptr<UIImageView> signImage;
    std::shared_ptr<UILabel> mDetailLabel;

    void initData(const std::string& title);
};
