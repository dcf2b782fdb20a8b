/*
 * Places itself between the platform's search events and one outside delegate. Creation stores the
 * size and type, makes the bar its own delegate and restyles it for the running system version;
 * the first layout of a type 1 bar then adds the speaker button, placed by the frame the platform
 * has just given the field. From then on an edit passes through the bar twice: before the change
 * the button is hidden, and after it the button is set by the new text and the text is handed on.
 */
#include "Yovenaiphone/answertab/YVSearchBar.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITextField.h"

namespace {
double searchBarSystemVersion() { return yv::DeviceProfile::current().systemVersionNumber(); }
}  // namespace

YVSearchBar::YVSearchBar(const CGRect& frame) : UISearchBar(frame) {}

// The delegate is set here and not in the constructor because it needs a shared pointer to the
// bar, which exists only once make_shared has returned. textFiledFrame must be filled before
// changeBackGroundColor, which takes the corner radius from its height before version 7.0.
std::shared_ptr<YVSearchBar> YVSearchBar::create(const CGRect& frame, int64_t type) {
    auto bar = std::make_shared<YVSearchBar>(frame);
    bar->textFiledFrame = CGRectMake(0, 0, frame.size.width, frame.size.height);
    bar->barType = type;
    bar->setDelegate(bar);
    bar->changeBackGroundColor();
    return bar;
}

void YVSearchBar::changeBackGroundColor() {
    // The platform bar draws its standard grey background itself; the minimal style is this
    // stand-in's way of removing that background.
    const double version = searchBarSystemVersion();
    if (version >= 8.0) {
        searchBarStyle = UISearchBarStyle::Minimal;
        setBackgroundColor(UIColor::clearColor());
        return;
    }
    // For a bar 262 points wide the picture is 256 wide, from x 3 to 259. On 7.0 it has to go
    // behind the bar's other subviews, or it would cover the field.
    if (version >= 7.0) {
        const CGRect b = bounds();
        backgroundImageView = std::make_shared<UIImageView>(CGRectMake(3, 15, b.size.width - 6, b.size.height));
        backgroundImageView->setImage(UIImage::imageNamed("bgSearchBar.png"));
        addSubview(backgroundImageView);
        if (version >= 7.1)
            searchBarStyle = UISearchBarStyle::Minimal;
        else
            sendSubviewToBack(backgroundImageView.get());
        setBackgroundColor(UIColor::clearColor());
        return;
    }
    searchBarStyle = UISearchBarStyle::Minimal;
    setBackgroundColor(UIColor::clearColor());
    auto field = searchField();
    field->borderStyle = UITextBorderStyle::None;
    field->setBackgroundColor(UIColor::whiteColor());
    field->layer()->setBorderWidth(1);
    field->layer()->setBorderColor(colorFromHexString("#0C83DA"));
    // A bar 33 points high gets a radius of 5.5.
    field->layer()->setCornerRadius(textFiledFrame.size.height / 6);
    field->setClipsToBounds(true);
    textField = field;
}

void YVSearchBar::layoutSubviews() {
    UISearchBar::layoutSubviews();
    const double version = searchBarSystemVersion();
    if (version >= 7.0) textField = searchField();
    // Layout runs many times, so an existing button ends the work here; a second one would
    // otherwise be stacked on the first.
    if (barType != kTypeWithSpeaker || audioBtn || !textField) return;
    audioBtn = UIButton::buttonWithType(UIButtonType::Custom);
    audioBtn->setImage(UIImage::imageNamed("iconSpeaker.png"), UIControlStateNormal);
    audioBtn->setImageEdgeInsets(UIEdgeInsetsMake(7, 4, 7, 4));
    audioBtn->addTarget(self<YVSearchBar>(), &YVSearchBar::audioBtnClick, UIControlEventTouchUpInside);
    const CGRect field = textField->frame();
    // For a field 240 points wide, x is 221 from 8.0 on, 230 on 7.x and 222 before.
    const double x = version >= 8.0   ? field.size.width - 19
                     : version >= 7.0 ? field.size.width - 10
                                      : field.size.width - 18;
    const double y = version >= 7.0 ? field.origin.y - 2 : field.origin.y;
    audioBtn->setFrame(CGRectMake(x, y, 20, 31));
    addSubview(audioBtn);
    if (version >= 8.0) textField->becomeFirstResponder();
}

void YVSearchBar::hideAudioBtn() {
    if (barType == kTypeWithSpeaker && audioBtn) audioBtn->setHidden(true);
}

void YVSearchBar::audioBtnClick(UIButton*) {
    if (auto d = barDelegate()) d->searchBarAudioBtnClick();
}

bool YVSearchBar::searchBarShouldChangeTextInRangeReplacementText(UISearchBar*, NSRange, const std::string&) {
    if (barType == kTypeWithSpeaker && audioBtn) audioBtn->setHidden(true);
    return true;
}

void YVSearchBar::searchBarTextDidChange(UISearchBar*, const std::string& searchText) {
    auto keep = self<YVSearchBar>();
    if (barType == kTypeWithSpeaker && audioBtn) audioBtn->setHidden(!searchText.empty());
    auto d = barDelegate();
    // The cast gives null both for no delegate and for one that takes no search-bar events, so
    // either case ends quietly.
    if (auto forward = dynamic_cast<UISearchBarDelegate*>(d.get())) forward->searchBarTextDidChange(this, searchText);
}

void YVSearchBar::searchBarSearchButtonClicked(UISearchBar*) {
    // The delegate may dismiss the screen that owns this bar; this reference holds the bar until
    // the call returns.
    auto keep = self<YVSearchBar>();
    auto d = barDelegate();
    if (auto forward = dynamic_cast<UISearchBarDelegate*>(d.get())) forward->searchBarSearchButtonClicked(this);
}
