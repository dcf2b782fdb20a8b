#include "Yovenaiphone/robot/YVExpandCell.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVRobotRowLayout.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
std::shared_ptr<YVSpacingLabel> makeSpacingValue(const UILabel& tag, double W) {
    const CGRect t = tag.frame();
    auto label = std::make_shared<YVSpacingLabel>(CGRectMake(t.origin.x + t.size.width, t.origin.y - 3, W - 83, 35));
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(colorFromHexString("#666666"));
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}
}  // namespace

YVExpandCell::YVExpandCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    using namespace yv::robotrow;
    const double W = frame().size.width;
    setClipsToBounds(true);
    cellHeaderView = std::make_shared<UIView>(CGRectMake(0, 0, W, kHeaderHeight));
    iconImgView = std::make_shared<UIImageView>(UIImage::imageNamed("qaDictionary.png"));
    iconImgView->setFrame(CGRectMake(11, 12, 13, 17));
    nameLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(16),
                               .color = colorFromHexString("#0c82da"),
                               .frame = CGRectMake(32, 11, 140, 18),
                               .background = UIColor::clearColor()});
    dicArrowImgView = std::make_shared<UIImageView>(UIImage::imageNamed("qaDictionaryArrow.png"));
    dicArrowImgView->setFrame(CGRectMake(W - 30, 17, 8, 4));
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{iconImgView, nameLabel, dicArrowImgView})
        cellHeaderView->addSubview(v);
    addSubview(cellHeaderView);

    pinyinLabel = yv::makeLabel({.font = UIFont::systemFontOfSize(14),
                                 .color = colorFromHexString("#999999"),
                                 .frame = CGRectMake(12, 40, W - 90, 16),
                                 .background = UIColor::clearColor()});
    meanInfoLabel = makeTagLabel(CGRectGetMaxY(pinyinLabel->frame()) + 15, "【释义】");
    sourceInfoLabel = makeTagLabel(CGRectGetMaxY(meanInfoLabel->frame()) + 30, "【出处】");
    meaningLabel = makeSpacingValue(*meanInfoLabel, W);
    sourceLabel = makeSpacingValue(*sourceInfoLabel, W);
    detailButton = makeDetailButton(CGRectMake(W - 80, CGRectGetMaxY(sourceLabel->frame()) + 10, 56, 15));
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{pinyinLabel, meanInfoLabel, sourceInfoLabel,
                                                                  meaningLabel, sourceLabel, detailButton})
        addSubview(v);
}

double YVExpandCell::update(const std::shared_ptr<YVIdiom>& idiom) {
    using namespace yv::robotrow;
    if (!connected_) {
        // Connected here: a cell has no shared owner yet while it is being built.
        connected_ = true;
        cellHeaderView->addGestureRecognizer(
            std::make_shared<UITapGestureRecognizer>(self<YVExpandCell>(), &YVExpandCell::tapGuesture));
        detailButton->addTarget(self<YVExpandCell>(), &YVExpandCell::detailBtnClick, UIControlEventTouchUpInside);
    }
    currentItem = idiom;
    static const YVIdiom kNone;
    const YVIdiom& i = idiom ? *idiom : kNone;
    nameLabel->setText(i.name.value_or(""));
    pinyinLabel->setText(i.pronunciation.value_or(""));
    meaningLabel->setTextWithSpaceHeight(i.meaning, kLineSpacing);
    sourceLabel->setTextWithSpaceHeight(i.source, kLineSpacing);
    turnArrow(*dicArrowImgView, i.bOpen);

    // An empty text is shown as an absent one: no tag over an empty value.
    const bool pronunciation = YVRobotHasText(i.pronunciation), meaning = YVRobotHasText(i.meaning),
               source = YVRobotHasText(i.source), lid = YVRobotHasText(i.lid);
    double y = 37;
    pinyinLabel->setHidden(!pronunciation);
    if (pronunciation) y = 37 + pinyinLabel->frame().size.height + 15;
    y = placeLine(*meanInfoLabel, *meaningLabel, meaning, y, 10, -2);
    y = placeLine(*sourceInfoLabel, *sourceLabel, source, y, 10, -2);
    detailButton->setHidden(!lid);
    if (lid) {
        moveTop(*detailButton, y);
        y += 15;
    }
    if (meaning || source || pronunciation) {
        nameLabel->setTextColor(colorFromHexString("#0c82da"));
    } else {
        nameLabel->setTextColor(colorFromHexString("#999999"));
        if (lid) moveTop(*detailButton, nameLabel->frame().origin.y);
        y = kHeaderHeight - 12;
    }
    const double height = i.bOpen ? y + 10 : kHeaderHeight;
    setRowHeight(*this, height);
    dicArrowImgView->setHidden(i.bSingle);
    cellHeaderView->setUserInteractionEnabled(!i.bSingle);
    return height;
}

void YVExpandCell::tapGuesture() {
    if (auto d = delegate.lock()) d->cellHeaderViewClick(indexPath);
}

void YVExpandCell::detailBtnClick() {
    if (auto d = delegate.lock()) d->baikeSeeMore(currentItem ? currentItem->lid : std::nullopt);
}
