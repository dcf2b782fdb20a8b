#pragma once
// A category cell of the world-records grid: the category's picture over its name. Made from
// its interface file (loadFromInterfaceFile), which the grid registers; the frame
// initializer leaves both outlets empty.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UICollectionView.h"

class UIImageView;
class UILabel;

class YVSTopWorldCollectionViewCell : public UICollectionViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVSTopWorldCollectionViewCell";
    // The cell's size in its interface file, which is also the grid's item size.
    static constexpr double kWidth = 145;
    static constexpr double kHeight = 112;

    static std::shared_ptr<YVSTopWorldCollectionViewCell> loadFromInterfaceFile();
    explicit YVSTopWorldCollectionViewCell(yv::InterfaceFile file);
    explicit YVSTopWorldCollectionViewCell(const CGRect& frame);

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> titleLabel;

    void awakeFromNib() {}
};
