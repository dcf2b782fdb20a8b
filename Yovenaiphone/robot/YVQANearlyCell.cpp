/*
 * Shows one place in a table row and forwards the taps on its action strip. loadFromNib() builds
 * the views at the open size and wires the buttons; updateCellWithData() then fills them from a
 * place and settles rowHeight, which the table's owner reads through getHeight(). The place is
 * kept in curItem, and the click handlers take their link or phone number from it at the moment of
 * the tap. The delegate is held weakly, so a tap after it has gone does nothing.
 */
#include "Yovenaiphone/robot/YVQANearlyCell.h"

#include <cstdio>
#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/robot/YVQANearlyAttachView.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVSecondaryText.h"
#include "Yovenaiphone/widgets/YVStarGroupView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace {
// The comparison with "NULL" is exact, so "null" in small letters counts as a real value.
// priceText, distanceText and the phone check share this rule.
bool absent(const std::optional<std::string>& text) { return !YVRobotHasText(text) || *text == "NULL"; }

}  // namespace

std::string YVQANearlyCell::priceText(const std::optional<std::string>& avgPrice) {
    return absent(avgPrice) ? std::string("暂无") : *avgPrice;
}

// Splits at each bar and puts a blank after each piece: "a|b" gives "a b ". The loop body runs at
// least once, so missing tags give a single blank, and an empty piece, as in "a||b", leaves two
// blanks in a row.
std::string YVQANearlyCell::tagsText(const std::optional<std::string>& snapTags) {
    std::string out;
    const std::string tags = snapTags.value_or("");
    size_t start = 0;
    while (true) {
        // In "a|b" the first bar is at 1, so the piece is one character long and the next starts
        // at 2; there no bar is found, and the rest of the string is taken before the loop ends.
        const size_t bar = tags.find('|', start);
        out += tags.substr(start, bar == std::string::npos ? std::string::npos : bar - start) + " ";
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

std::string YVQANearlyCell::distanceText(const std::optional<std::string>& distance) {
    if (absent(distance)) return "";
    // strtod reads the leading number and gives 0 when there is none, so a text without digits
    // such as "abc" shows as "0.0m".
    const double d = std::strtod(distance->c_str(), nullptr);
    char text[64];
    // The unit is chosen before rounding: "850" gives "850.0m" and "1500" gives "1.5Km", while
    // "999.96" is still below 1000 and shows as "1000.0m".
    if (d < 1000)
        std::snprintf(text, sizeof text, "%.1fm", d);
    else
        std::snprintf(text, sizeof text, "%.1fKm", d / 1000);
    return text;
}

YVQANearlyCell::YVQANearlyCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

std::shared_ptr<YVQANearlyCell> YVQANearlyCell::loadFromNib() {
    auto cell = std::make_shared<YVQANearlyCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->setFrame(CGRectMake(0, 0, 310, kOpenHeight));
    // A closed row is 97 high and the strip starts at 99; clipping is what keeps the strip out of
    // sight until the row opens.
    cell->setClipsToBounds(true);
    // The row's secondary texts are a grey and an orange dark enough to read on white (4.5:1).
    const yv::LabelOptions nearlyLabelLook{.background = UIColor::clearColor()};
    const auto secondary = colorFromHexString(kYVSecondaryTextGrey);
    cell->positionNameLabel = yv::makeLabel(nearlyLabelLook, {.font = UIFont::systemFontOfSize(16),
                                                              .color = colorFromHexString("#333333"),
                                                              .frame = CGRectMake(10, 10, 200, 20)});
    cell->distanceLabel =
        yv::makeLabel(nearlyLabelLook,
                      {.font = UIFont::systemFontOfSize(12), .color = secondary, .frame = CGRectMake(210, 12, 90, 16)});
    cell->distanceLabel->setTextAlignment(NSTextAlignment::Right);
    cell->starGroupView = std::make_shared<YVStarGroupView>(CGRectMake(10, 40, 54, 9));
    cell->AvgPriceInfoLabel =
        yv::makeLabel(nearlyLabelLook,
                      {.font = UIFont::systemFontOfSize(13), .color = secondary, .frame = CGRectMake(80, 35, 40, 18)});
    cell->AvgPriceInfoLabel->setText("人均：");
    cell->AvgPriceLabel = yv::makeLabel(nearlyLabelLook, {.font = UIFont::systemFontOfSize(13),
                                                          .color = colorFromHexString("#b85a00"),
                                                          .frame = CGRectMake(120, 35, 120, 18)});
    cell->snapLabel =
        yv::makeLabel(nearlyLabelLook,
                      {.font = UIFont::systemFontOfSize(13), .color = secondary, .frame = CGRectMake(10, 62, 290, 18)});
    cell->QANearlyAttachView = YVQANearlyAttachView::loadFromNib();
    cell->seperatorView = std::make_shared<UIView>(CGRectMake(0, kOpenHeight - 1, 310, 1));
    cell->seperatorView->setBackgroundColor(colorWithRGBHex(0xe9e9e9));
    for (auto& v : std::initializer_list<std::shared_ptr<UIView>>{
             cell->positionNameLabel, cell->distanceLabel, cell->starGroupView, cell->AvgPriceInfoLabel,
             cell->AvgPriceLabel, cell->snapLabel, cell->QANearlyAttachView, cell->seperatorView})
        cell->addSubview(v);
    auto& strip = *cell->QANearlyAttachView;
    auto me = cell;
    // Both buttons of a pair get the same handler, so icon and text act alike.
    for (auto& b : {strip.positionBtn, strip.posIconBtn})
        b->addTarget(me, &YVQANearlyCell::attachPostionClick, UIControlEventTouchUpInside);
    for (auto& b : {strip.gotoBtn, strip.gotoIconBtn})
        b->addTarget(me, &YVQANearlyCell::attchGotoClick, UIControlEventTouchUpInside);
    for (auto& b : {strip.leftBtn, strip.leftIconBtn})
        b->addTarget(me, &YVQANearlyCell::attchLeftClick, UIControlEventTouchUpInside);
    for (auto& b : {strip.dailBtn, strip.dailIconBtn})
        b->addTarget(me, &YVQANearlyCell::attchDailClick, UIControlEventTouchUpInside);
    return cell;
}

// Fills the row from scratch, as a reused cell still carries the previous place's texts and
// frames. A null item is replaced by a default-constructed place, so the fields below need no null
// checks of their own.
void YVQANearlyCell::updateCellWithData(const std::shared_ptr<YVQAItem>& item, const NSIndexPath&) {
    curItem = item;
    static const YVQAItem kNone;
    const YVQAItem& p = item ? *item : kNone;
    const double H = p.bOpen ? kOpenHeight : kClosedHeight;
    setFrame(CGRectMake(0, 0, 310, H));
    rowHeight = H;
    positionNameLabel->setText(p.ShopName.value_or(""));
    AvgPriceLabel->setText(priceText(p.AvgPrice));
    snapLabel->setText(tagsText(p.SnapTags));
    distanceLabel->setText(distanceText(p.distance));
    // The rate is a tenth of the stored number: "45" gives 4.5 stars, and a missing value gives 0.
    starGroupView->setStarRate(std::strtod(p.Star.value_or("0").c_str(), nullptr) / 10);
    auto& strip = *QANearlyAttachView;
    strip.positionBtn->setTitle(p.Address.value_or(""), UIControlStateNormal);
    if (absent(p.PhoneNo)) {
        // Without a phone number the strip ends at 99 + 82 = 181, inside the 183 of an open row;
        // with one it ends at 220, inside 222.
        CGRect s = strip.frame();
        s.size.height = 82;
        strip.setFrame(s);
        CGRect d = strip.dailView->frame();
        d.size = CGSizeMake(0, 0);
        strip.dailView->setFrame(d);
        // Replaces the value set above: an open row now reports 183, while a closed one stays at
        // 97 whether or not there is a number.
        rowHeight = p.bOpen ? kOpenWithoutPhoneHeight : kClosedHeight;
    } else {
        // Restores the full frames, because this cell may have been shrunk earlier for a place
        // without a phone number.
        strip.setFrame(CGRectMake(10, 99, 290, 121));
        strip.dailView->setFrame(CGRectMake(16, 90, 254, 26));
        strip.dailBtn->setTitle("呼叫 " + *p.PhoneNo, UIControlStateNormal);
    }
    CGRect line = seperatorView->frame();
    // This has to come after the phone check, which may change rowHeight. The line then covers the
    // row's last point: y 96 closed, 182 or 221 open.
    line.origin.y = rowHeight - 1;
    line.size.height = 1;
    seperatorView->setFrame(line);
}

// The source type belongs to the whole reply, not to a place, so the owner passes the reply in
// addition to the row's item.
void YVQANearlyCell::configPriceLabel(const std::shared_ptr<YVQAReplyObject>& reply) {
    if (reply && reply->results && reply->results->sourceType == kNoPriceSource) {
        AvgPriceLabel->setHidden(true);
        AvgPriceInfoLabel->setHidden(true);
    }
}

// Like the three handlers below, this still calls the delegate when there is no place, passing an
// empty optional, so the receiver has to cope with a missing value.
void YVQANearlyCell::attachPostionClick() {
    if (auto d = delegate.lock()) d->attachPostionClick(curItem ? curItem->coord_url : std::nullopt);
}

void YVQANearlyCell::attchGotoClick() {
    if (auto d = delegate.lock()) d->attachGotoClick(curItem ? curItem->goto_url : std::nullopt);
}

void YVQANearlyCell::attchLeftClick() {
    if (auto d = delegate.lock()) d->attachLeftClick(curItem ? curItem->left_url : std::nullopt);
}

void YVQANearlyCell::attchDailClick() {
    if (auto d = delegate.lock()) d->attachDailClick(curItem ? curItem->PhoneNo : std::nullopt);
}
