#include "Yovenaiphone/robot/YVQAPoemCell.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/shell/UIFontTextSize.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
std::shared_ptr<UILabel> makeLabel(const CGRect& frame, double size, uint32_t colour, const std::string& text = "") {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colorWithRGBAHex(colour));
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

bool hasTitle(const YVVerseObject& v) { return v.title && !v.title->empty(); }

double placeLine(UILabel& tag, UILabel& value, const std::optional<std::string>& text, double y) {
    tag.setHidden(!text);
    value.setHidden(!text);
    if (!text) return y;
    const double h = YVQAPoemCell::textHeight(*text);
    tag.setFrame(CGRectMake(11, y, 60, 17));
    value.setText(*text);
    value.setFrame(CGRectMake(YVQAPoemCell::kValueX, y, YVQAPoemCell::kValueWidth, h));
    return y + h + 8;
}
}  // namespace

YVQAPoemCell::YVQAPoemCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    auto content = contentView();
    const double W = content->bounds().size.width > 0 ? content->bounds().size.width : 320;
    setClipsToBounds(true);
    titleLabel = makeLabel(CGRectMake(11, 0, W - 60, 40), 16, 0x333333FF);
    titleLabel->setNumberOfLines(1);
    content->addSubview(titleLabel);
    arrowView = std::make_shared<UIImageView>(CGRectMake(W - 31, 14, 12, 12));
    content->addSubview(arrowView);
    headerButton = UIButton::buttonWithType(UIButtonType::Custom);
    headerButton->setFrame(CGRectMake(0, 0, W, 40));
    content->addSubview(headerButton);
    authorTag = makeLabel(CGRectMake(11, 40, 60, 17), 14, 0xC5995AFF, "【作者】");
    authorLabel = makeLabel(CGRectMake(kValueX, 40, kValueWidth, 17), 14, 0x666666FF);
    dynastyTag = makeLabel(CGRectMake(11, 65, 60, 17), 14, 0xC5995AFF, "【朝代】");
    dynastyLabel = makeLabel(CGRectMake(kValueX, 65, kValueWidth, 17), 14, 0x666666FF);
    contentLabel = makeLabel(CGRectMake(kValueX, 90, kValueWidth, kTextLimit), 14, 0x666666FF);
    contentLabel->setNumberOfLines(2);
    contentLabel->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    for (auto& v : {authorTag, authorLabel, dynastyTag, dynastyLabel, contentLabel}) content->addSubview(v);
    detailButton = UIButton::buttonWithType(UIButtonType::Custom);
    detailButton->setFrame(CGRectMake(W - 81, 0, 70, 15));
    detailButton->setTitle("了解详情", UIControlStateNormal);
    detailButton->setTitleColor(colorWithRGBAHex(0x0C82DAFF), UIControlStateNormal);
    detailButton->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    content->addSubview(detailButton);
}

double YVQAPoemCell::textHeight(const std::string& text) {
    return std::ceil(sizeOfString(*UIFont::systemFontOfSize(14), text, kValueWidth).height);
}

double YVQAPoemCell::openHeight(const YVVerseObject& v) {
    if (!v.author && !v.dynasty && !v.content) return 28 + 15;
    double h = hasTitle(v) ? 40 : 10;
    if (v.author) h += textHeight(*v.author) + 8;
    if (v.dynasty) h += textHeight(*v.dynasty) + 8;
    if (v.content) h += std::min(textHeight(*v.content), kTextLimit) + 10;
    if (v.annotation) h += 15;
    return h + 15;
}

void YVQAPoemCell::update(const std::shared_ptr<YVVerseObject>& verse) {
    item = verse;
    // Connected here: a cell has no shared owner yet while it is being built.
    headerButton->addTarget(self<YVQAPoemCell>(), &YVQAPoemCell::headerClick, UIControlEventTouchUpInside);
    detailButton->addTarget(self<YVQAPoemCell>(), &YVQAPoemCell::detailClick, UIControlEventTouchUpInside);
    static const YVVerseObject kNone;
    const YVVerseObject& v = verse ? *verse : kNone;
    const double header = hasTitle(v) ? 40 : 10;
    titleLabel->setText(v.title.value_or(""));
    titleLabel->setHidden(!hasTitle(v));
    arrowView->setHidden(!hasTitle(v));
    arrowView->setImage(UIImage::imageNamed(v.bOpen ? "qaArrowUp.png" : "qaArrowDown.png"));
    CGRect hb = headerButton->frame();
    hb.size.height = header;
    headerButton->setFrame(hb);
    double y = placeLine(*authorTag, *authorLabel, v.author, header);
    y = placeLine(*dynastyTag, *dynastyLabel, v.dynasty, y);
    contentLabel->setHidden(!v.content);
    if (v.content) {
        const double h = std::min(textHeight(*v.content), kTextLimit);
        contentLabel->setText(*v.content);
        contentLabel->setFrame(CGRectMake(kValueX, y, kValueWidth, h));
    }
    CGRect d = detailButton->frame();
    d.origin.y = openHeight(v) - 17;
    detailButton->setFrame(d);
    detailButton->setHidden(!v.bOpen);
}

void YVQAPoemCell::headerClick() {
    if (auto d = delegate.lock()) d->cellHeaderViewClick(indexPath);
}

void YVQAPoemCell::detailClick() {
    if (auto d = delegate.lock()) d->poemDetail(sourceItem);
}
