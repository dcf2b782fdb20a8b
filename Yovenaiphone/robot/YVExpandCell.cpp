/*
 * Lays out one idiom as a header with optional texts below it, and reuses the same views for
 * whichever idiom comes next. The constructor makes the views at starting positions, and update()
 * fills them, hides what is absent and stacks the rest by a running y. Taps go to a weakly held
 * delegate with the index path or the lemma id, so both setters belong before the cell is shown.
 */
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
// The value begins at the tag's right edge and 3 points above it. Zero lines means no line limit,
// so a long text can wrap fully.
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
    : YVRobotExpandRow(style, reuseIdentifier, "qaDictionary.png", CGRectMake(11, 12, 13, 17), 140) {
    using namespace yv::robotrow;
    // The width is read once here, so the views made below keep sizes based on it if the cell is
    // widened later.
    const double W = frame().size.width;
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
    connectTaps();
    currentItem = idiom;
    // A null idiom is shown as one without texts, which also clears what a reused cell had from
    // its earlier row.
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
    // With a pronunciation the texts start at 37 + 16 + 15 = 68, without one at 37. The running y
    // then passes through both placeLine() calls, so the source follows the meaning or takes its
    // place.
    double y = 37;
    pinyinLabel->setHidden(!pronunciation);
    if (pronunciation) y = 37 + pinyinLabel->frame().size.height + 15;
    y = placeLine(*meanInfoLabel, *meaningLabel, meaning, y, 10, -2);
    y = placeLine(*sourceInfoLabel, *sourceLabel, source, y, 10, -2);
    // The second argument is false when there is no text at all, which selects the short form of
    // the row even if the idiom is flagged open.
    return finishUpdate(y, meaning || source || pronunciation, lid, i.bOpen, i.bSingle);
}

void YVExpandCell::detailBtnClick() {
    // The id is taken from the idiom last passed to update(), so a reused cell reports its current
    // row.
    if (auto d = delegate.lock()) d->baikeSeeMore(currentItem ? currentItem->lid : std::nullopt);
}
