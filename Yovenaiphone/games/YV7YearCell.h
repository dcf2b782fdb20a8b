#pragma once
// A row of the anniversary red-envelope list: the envelope's picture and title, when it was
// received, its value ("5Q币") and, right after the value, its state: "/可提现" once enough
// friends have opened it, else "/还需%d人拆开" with the friends still needed. 68 points high.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIImageView;
class UILabel;
class YV7YearLuckyItemObject;

class YV7YearCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YV7YearCell";
    static constexpr const char* kReuseIdentifier = "cellidentifer";
    static constexpr double kHeight = 68;
    static constexpr const char* kTitle = "七周年红包";
    static constexpr const char* kIcon = "luckyListIcon.png";

    // The row as its layout file holds it, set up (awakeFromNib), 320 × 68 points.
    static std::shared_ptr<YV7YearCell> loadFromInterfaceFile();
    // The layout file's views: titleLabel, timeLabel and IconImgView.
    YV7YearCell(yv::InterfaceFile file, const std::string& reuseIdentifier);

    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> QBNumber;
    std::shared_ptr<UILabel> QBCopies;
    std::shared_ptr<UIImageView> IconImgView;

    // White, and the value and state labels.
    void awakeFromNib();
    // Fills the row with the envelope. An envelope opened by as many friends as it needs, or
    // more, can be cashed out (never "还需0人" or a negative count).
    void updateData(const YV7YearLuckyItemObject& record);
};
