#pragma once
// One entry row of the expandable chooser: the entry's name and a choice mark. A row that the
// table selects posts "allDeselect" (every header and row hides its mark) and then shows its own
// mark; a deselection changes nothing (no platform selection look). Made from its interface file
// (reuse identifier "MoreViewCell"); main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class YVBoxTableViewCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVBoxTableViewCell";
    static constexpr const char* kReuseIdentifier = "MoreViewCell";
    static constexpr double kHeight = 44;

    static std::shared_ptr<YVBoxTableViewCell> loadFromInterfaceFile();
    YVBoxTableViewCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    ~YVBoxTableViewCell() override;
    void awakeFromNib();

    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIImageView> chooseImg;
    std::shared_ptr<UIView> separateLine;

    void showImage(bool show);
    void deSelectChooseImg();
    void setSelected(bool selected, bool animated) override;
    void dealWithCellChooseCancel();
};
