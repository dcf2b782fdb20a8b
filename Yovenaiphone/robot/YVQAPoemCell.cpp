/*
 * Fills one folding poem row from a record and works out its height. The constructor makes the
 * tags, values and detail button; update() then runs a y position down the row, each present field
 * pushing the next one lower, and leaves the final height to finishUpdate. The record shown and
 * the record handed on by the detail button are separate, since the owner may have altered the
 * first.
 */
#include "Yovenaiphone/robot/YVQAPoemCell.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotRowLayout.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
struct PropertyName {
    const char* property;
    const char* display;
};
constexpr PropertyName kPropertyNames[] = {
    {"author", "作者"}, {"dynasty", "朝代"}, {"category", "类别"}, {"source", "出处"}};

// Used for the title only: an empty title counts as none, whereas the other fields count as
// present even when empty.
bool poemCellHasText(const std::optional<std::string>& text) { return text && !text->empty(); }
}  // namespace

std::optional<std::string> YVQAPoemCell::propertyDisplayName(const std::optional<std::string>& property) {
    if (!property) return std::nullopt;
    // The match is exact and case-sensitive. The poem card also uses this lookup to decide whether
    // a tag puts it in property mode.
    for (const auto& p : kPropertyNames)
        if (*property == p.property) return std::string(p.display);
    return std::nullopt;
}

YVQAPoemCell::YVQAPoemCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : YVRobotExpandRow(style, reuseIdentifier, "qaPoemIcon.png", CGRectMake(11, 12, 15, 16), 0) {
    using namespace yv::robotrow;
    // With a width of 320 the title runs from 32 to 288 and the detail button from 240 to 296. The
    // y values given to the tags and values are only starting positions, as update() places the
    // lines again.
    const double W = frame().size.width;
    nameLabel->setFrame(CGRectMake(32, 11, W - 64, 18));  // a title takes the header's width
    authorInfoLabel = makeTagLabel(55, "【作者】");
    dynastyInfoLabel = makeTagLabel(100, "【朝代】");
    poemInfoLabel = makeTagLabel(130, "【原文】");
    poemInfoLabel->setNumberOfLines(2);
    authorLabel = makeValueLabel(W, 55);
    dynastyLabel = makeValueLabel(W, 100);
    poemLabel = makeValueLabel(W, 130);
    poemLabel->setNumberOfLines(2);
    for (auto& v : {authorInfoLabel, dynastyInfoLabel, poemInfoLabel, authorLabel, dynastyLabel, poemLabel})
        addSubview(v);
    detailButton = makeDetailButton(CGRectMake(W - 80, 30, 56, 15));
    addSubview(detailButton);
}

double YVQAPoemCell::update(const std::shared_ptr<YVVerseObject>& verse) {
    using namespace yv::robotrow;
    connectTaps();
    currentItem = verse;
    // A blank record takes the place of a null verse, so the steps below need no null checks.
    static const YVVerseObject kNone;
    const YVVerseObject& v = verse ? *verse : kNone;
    const bool titled = poemCellHasText(v.title);
    cellHeaderView->setHidden(!titled);
    // For a titled poem whose author and dynasty are 17 high and text 34, y goes from 40 to 65, 90
    // and then 134; without a title it would start at 10 and end at 104.
    double y = titled ? kHeaderHeight : 10;
    nameLabel->setText(v.title.value_or(""));
    setSpacedText(*poemLabel, v.content.value_or(""));
    turnArrow(*dicArrowImgView, v.bOpen);

    // The tag is written in both cases, because a reused cell may still carry another property's
    // name.
    if (const auto name = propertyDisplayName(property))
        authorInfoLabel->setText("【" + *name + "】");
    else
        authorInfoLabel->setText("【作者】");
    if (v.author) authorLabel->setText(*v.author);
    y = placeLine(*authorInfoLabel, *authorLabel, v.author.has_value(), y, 8);
    if (v.dynasty) dynastyLabel->setText(*v.dynasty);
    y = placeLine(*dynastyInfoLabel, *dynastyLabel, v.dynasty.has_value(), y, 8);
    y = placeLine(*poemInfoLabel, *poemLabel, v.content.has_value(), y, 10);

    return finishUpdate(y, v.author || v.dynasty || v.content, v.annotation.has_value(), v.bOpen, v.bSingle);
}

void YVQAPoemCell::detailBtnClick() {
    // Passes sourceItem, not currentItem: in property mode the shown record has lost its title and
    // other fields. If the owner is gone, the tap does nothing.
    if (auto d = delegate.lock()) d->poemDetail(sourceItem);
}
