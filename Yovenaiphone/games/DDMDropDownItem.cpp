/*
 * Builds one idiom row and turns taps on it into calls to its delegate or a notification. make
 * constructs the object first and then runs initView, which stacks the background, the detail and
 * continue areas, the check button and the label. After that the row keeps two pieces of state,
 * the text and whether it is chosen, and the setters push both into the views. The continue area
 * and the check button report to the weakly held delegate, while the detail area posts
 * kDetailNotification and needs no delegate.
 */
#include "Yovenaiphone/games/DDMDropDownItem.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"

namespace {
// In the row's own coordinates and independent of its width, so a wider or narrower row keeps the
// button at the same distance from its left edge.
constexpr CGPoint kCheckCentre{275, 27};
// Stands in for the picture's size when the image can't be loaded, so the button still gets an
// area.
constexpr CGSize kCheckDrawnFor{14, 14};
}  // namespace

std::shared_ptr<DDMDropDownItem> DDMDropDownItem::make(const CGRect& frame, int32_t tag, bool lastOne) {
    auto item = std::make_shared<DDMDropDownItem>(frame, tag, lastOne);
    // The button targets need self(), so the views are made here and not in the constructor. An
    // item made by the constructor alone has no label or buttons, which is why the setters check
    // for null.
    item->initView();
    return item;
}

std::shared_ptr<DDMDropDownItem> DDMDropDownItem::make(const CGRect& frame) { return make(frame, 0, false); }

DDMDropDownItem::DDMDropDownItem(const CGRect& frame, int32_t tag, bool last) : UIView(frame), lastOne(last) {
    setTag(tag);
}

std::string DDMDropDownItem::artwork(const char* stem) const {
    // The artwork comes in the four colour variants of the chain pages' rows (tags 1 to 4); the
    // menu's own head row (tag 0) stays hidden and asks for none.
    if (tag() < 1 || tag() > 4) return {};
    // The stem and the tag make the file name: "idiomResultListCellBG_" with tag 3 gives
    // "idiomResultListCellBG_3.png".
    return std::string(stem) + std::to_string(tag()) + ".png";
}

void DDMDropDownItem::initView() {
    const double W = frame().size.width, H = frame().size.height;
    setUserInteractionEnabled(true);
    addSubview(YVGamePicture::viewNamed(artwork("idiomResultListCellBG_"), {W, H}));

    detailInfoBtn = UIButton::buttonWithType(UIButtonType::Custom);
    detailInfoBtn->setBackgroundColor(UIColor::clearColor());
    // The two tap areas meet without a gap. In a row 300 wide the detail area runs from 40 to 115
    // and the continue area below takes the remaining 185 points, from 115 to 300.
    detailInfoBtn->setFrame(CGRectMake(40, 0, W / 4, H));
    detailInfoBtn->addTarget(self<DDMDropDownItem>(), &DDMDropDownItem::detailInfoBtnClicked,
                             UIControlEventTouchUpInside);
    addSubview(detailInfoBtn);
    auto icon = YVGamePicture::viewNamed(artwork("idiomResultListCellInfoIcon_"), {20, 20});
    icon->setCenter(CGPointMake(46, 28));
    // The icon lies above the detail button, so it must let touches through or a tap on the
    // picture itself would not open the details.
    icon->setUserInteractionEnabled(false);
    addSubview(icon);

    solitaireBtn = UIButton::buttonWithType(UIButtonType::Custom);
    solitaireBtn->setFrame(CGRectMake(40 + W / 4, 0, W - 40 - W / 4, H));
    solitaireBtn->addTarget(self<DDMDropDownItem>(), &DDMDropDownItem::selected, UIControlEventTouchUpInside);
    addSubview(solitaireBtn);

    closeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    auto arrow = UIImage::imageNamed(artwork("idiomResultListCellRightArrow_"));
    const CGSize size = arrow ? arrow->size() : kCheckDrawnFor;
    closeBtn->setFrame(CGRectMake(0, 0, size.width, size.height));
    closeBtn->addTarget(self<DDMDropDownItem>(), &DDMDropDownItem::checkMarkBtnClicked, UIControlEventTouchUpInside);
    closeBtn->setImage(arrow, UIControlStateNormal);
    // A new row is not chosen; setIdiomSelected enables the button later.
    closeBtn->setEnabled(false);
    addSubview(closeBtn);

    textLabel = std::make_shared<UILabel>(CGRectZero);
    textLabel->setNumberOfLines(1);
    textLabel->setTextColor(colorFromHexString("#423e37"));
    textLabel->setFont(UIFont::systemFontOfSize(17));
    textLabel->setTextAlignment(NSTextAlignment::Center);
    textLabel->setBackgroundColor(UIColor::clearColor());
    // The label lies on top but lets touches through to the areas below it.
    textLabel->setUserInteractionEnabled(false);
    addSubview(textLabel);
    updateLayout();
}

void DDMDropDownItem::setFrame(const CGRect& frame) {
    // The label's width follows the new frame. The background and the two tap areas keep the size
    // they got in initView.
    UIView::setFrame(frame);
    updateLayout();
}

void DDMDropDownItem::updateLayout() {
    if (closeBtn) closeBtn->setCenter(kCheckCentre);
    // With a height of 54 the text is centred on y = 27, level with the check button.
    if (textLabel) textLabel->setFrame(CGRectMake(0, 0, frame().size.width, 54));
}

void DDMDropDownItem::setText(const std::optional<std::string>& text) {
    text_ = text;
    if (textLabel) textLabel->setText(text.value_or(""));
}

void DDMDropDownItem::setIdiomSelected(bool selected) {
    idiomSelected_ = selected;
    if (!closeBtn) return;
    closeBtn->setEnabled(selected);
    auto image =
        UIImage::imageNamed(selected ? "idiomResultListRightBtn.png" : artwork("idiomResultListCellRightArrow_"));
    const CGSize size = image ? image->size() : kCheckDrawnFor;
    // Setting the frame moves the button to the row's corner, so updateLayout has to run
    // afterwards to centre it again. The size is tripled in both states: a 14 by 14 picture gives
    // a 42 by 42 button, covering x from 254 to 296.
    closeBtn->setFrame(CGRectMake(0, 0, 3 * size.width, 3 * size.height));
    closeBtn->setImage(image, UIControlStateNormal);
    updateLayout();
}

void DDMDropDownItem::setPaddingLeft(double padding) {
    paddingLeft_ = padding;
    updateLayout();
}

void DDMDropDownItem::selected() {
    if (auto d = delegate()) d->DropDowmItemSelected(this);
}

void DDMDropDownItem::detailInfoBtnClicked() {
    // Both keys are present in each notification; a row without a dataId sends an empty string for
    // it.
    nlohmann::json info = {{"dataId", dataId.value_or("")}, {"text", textLabel ? textLabel->text() : ""}};
    NSNotificationCenter::defaultCenter().postNotificationName(kDetailNotification, nullptr, info);
}

void DDMDropDownItem::checkMarkBtnClicked() {
    // The button is enabled only on the chosen row, so this is the one way to the menu's
    // confirmation of taking the choice (and every later step) back.
    if (!idiomSelected_) return;
    if (auto d = delegate()) d->DropDowmItemClickedCloseBtn(this);
}
