#include "Yovenaiphone/robot/YVExpandCell.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kLineSpacing = 5;

std::shared_ptr<UILabel> makeLabel(const CGRect& frame, double size, uint32_t colour) {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colorWithRGBAHex(colour));
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(0);
    return label;
}

// Lays a tag and its value out at y; answers the y below them.
double placeLine(UILabel& tag, UILabel& value, const std::optional<std::string>& text, double y) {
    tag.setHidden(!text);
    value.setHidden(!text);
    if (!text) return y;
    const double h = YVExpandCell::valueHeight(*text);
    tag.setFrame(CGRectMake(11, y, 60, 17));
    value.setAttributedText(yv::AttributedText{yv::TextRun{*text, nullptr, nullptr}}, kLineSpacing);
    value.setFrame(CGRectMake(YVExpandCell::kValueX, y, YVExpandCell::kValueWidth, h));
    return y + h + 10;
}
}  // namespace

YVExpandCell::YVExpandCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    auto content = contentView();
    const double W = content->bounds().size.width > 0 ? content->bounds().size.width : 320;
    setClipsToBounds(true);
    nameLabel = makeLabel(CGRectMake(11, 0, W - 60, kHeaderHeight), 16, 0x333333FF);
    nameLabel->setNumberOfLines(1);
    content->addSubview(nameLabel);
    arrowView = std::make_shared<UIImageView>(CGRectMake(W - 31, 14, 12, 12));
    content->addSubview(arrowView);
    headerButton = UIButton::buttonWithType(UIButtonType::Custom);
    headerButton->setFrame(CGRectMake(0, 0, W, kHeaderHeight));
    content->addSubview(headerButton);
    pronunciationLabel = makeLabel(CGRectMake(11, 37, W - 22, 21), 14, 0x999999FF);
    pronunciationLabel->setNumberOfLines(1);
    content->addSubview(pronunciationLabel);
    meaningTag = makeLabel(CGRectMake(11, 68, 60, 17), 14, 0xC5995AFF);
    meaningTag->setText("【释义】");
    meaningLabel = makeLabel(CGRectMake(kValueX, 68, kValueWidth, 17), 14, 0x666666FF);
    sourceTag = makeLabel(CGRectMake(11, 95, 60, 17), 14, 0xC5995AFF);
    sourceTag->setText("【出处】");
    sourceLabel = makeLabel(CGRectMake(kValueX, 95, kValueWidth, 17), 14, 0x666666FF);
    for (auto& v : {meaningTag, meaningLabel, sourceTag, sourceLabel}) content->addSubview(v);
    baikeButton = UIButton::buttonWithType(UIButtonType::Custom);
    baikeButton->setFrame(CGRectMake(W - 91, 0, 80, 15));
    baikeButton->setTitle("查看百科", UIControlStateNormal);
    baikeButton->setTitleColor(colorWithRGBAHex(0x0C82DAFF), UIControlStateNormal);
    baikeButton->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    content->addSubview(baikeButton);
}

double YVExpandCell::valueHeight(const std::string& text) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(14);
    style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    style.lineSpacing = kLineSpacing;
    return std::ceil(std::min(1000.0, yv::TextLayout::boundingSize(text, style, {kValueWidth, 1000}).height));
}

double YVExpandCell::openHeight(const YVIdiom& idiom) {
    if (!idiom.meaning && !idiom.source && !idiom.pronunciation) return 28 + 8;
    double h = idiom.pronunciation ? 68 : 37;
    if (idiom.meaning) h += valueHeight(*idiom.meaning) + 10;
    if (idiom.source) h += valueHeight(*idiom.source) + 10;
    if (idiom.lid) h += 15;
    return h + (idiom.source ? 12 : 8);
}

void YVExpandCell::update(const std::shared_ptr<YVIdiom>& idiom) {
    item = idiom;
    // Connected here: a cell has no shared owner yet while it is being built.
    headerButton->addTarget(self<YVExpandCell>(), &YVExpandCell::headerClick, UIControlEventTouchUpInside);
    baikeButton->addTarget(self<YVExpandCell>(), &YVExpandCell::baikeClick, UIControlEventTouchUpInside);
    static const YVIdiom kNone;
    const YVIdiom& i = idiom ? *idiom : kNone;
    nameLabel->setText(i.name.value_or(""));
    arrowView->setImage(UIImage::imageNamed(i.bOpen ? "qaArrowUp.png" : "qaArrowDown.png"));
    pronunciationLabel->setHidden(!i.pronunciation);
    pronunciationLabel->setText(i.pronunciation.value_or(""));
    double y = i.pronunciation ? 68 : 37;
    y = placeLine(*meaningTag, *meaningLabel, i.meaning, y);
    y = placeLine(*sourceTag, *sourceLabel, i.source, y);
    baikeButton->setHidden(!i.lid);
    CGRect b = baikeButton->frame();
    b.origin.y = y;
    baikeButton->setFrame(b);
}

void YVExpandCell::headerClick() {
    if (auto d = delegate.lock()) d->cellHeaderViewClick(indexPath);
}

void YVExpandCell::baikeClick() {
    if (!item) return;
    if (auto d = delegate.lock()) d->baikeSeeMore(item->lid);
}
