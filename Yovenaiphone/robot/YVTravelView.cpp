/*
 * Lays out the travel card in code, then reacts to two events: a transport tap and a finished
 * page. A tap redraws the buttons and passes the choice to the delegate, which can answer through
 * updateContentByTrimode; when that page has loaded, its height resizes the web area and the card.
 * The subviews are owned by the view tree, and the card's own pointers to them are weak.
 */
#include "Yovenaiphone/robot/YVTravelView.h"

#include <cstdlib>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/NSURLRequest.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVTravelView::YVTravelView(const CGRect& frame) : UIView(frame) {}

std::shared_ptr<YVTravelView> YVTravelView::loadFromNib() {
    // The layout: information line on top, the four buttons in a row, a separator, the web area.
    auto card = std::make_shared<YVTravelView>(CGRectMake(0, 0, 310, 136));
    card->setBackgroundColor(UIColor::whiteColor());
    auto info = std::make_shared<UILabel>(CGRectMake(10, 8, 290, 20));
    info->setFont(UIFont::systemFontOfSize(14));
    info->setTextColor(colorFromHexString("#666666"));
    info->setText("请选择出行方式");
    card->addSubview(info);
    card->infoLabel = info;
    // The slots follow the tags, so button1 has tag 0 and button4 tag 3; travel relies on that
    // same order for the picture names.
    std::weak_ptr<UIButton>* slots[4] = {&card->button1, &card->button2, &card->button3, &card->button4};
    for (int tag = 0; tag < 4; ++tag) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        // A step of 72 leaves 8 between buttons 64 wide; the last one runs from 231 to 295.
        button->setFrame(CGRectMake(15 + tag * 72, 36, 64, 52));
        button->setTag(tag);
        button->setImage(UIImage::imageNamed(std::string(kBaseNames[tag]) + ".png"), UIControlStateNormal);
        button->addTarget(card, &YVTravelView::travel, UIControlEventTouchUpInside);
        card->addSubview(button);
        *slots[tag] = button;
    }
    auto line = std::make_shared<UIImageView>(CGRectMake(0, 96, 310, 2));
    line->setBackgroundColor(colorFromHexString("#e0e0e0"));
    card->addSubview(line);
    card->lineImgView = line;
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 98, 310, 38));
    card->addSubview(web);
    card->webView = web;
    // Runs last because it reaches the web view and separator through the pointers set above, and
    // registers the card itself as the web view's delegate.
    card->awakeFromNib();
    return card;
}

void YVTravelView::awakeFromNib() {
    layer()->setCornerRadius(4.0);
    if (auto web = webView.lock()) web->setDelegate(self<YVTravelView>());
    if (auto line = lineImgView.lock()) {
        CGRect f = line->frame();
        // Only the height shrinks; the top stays at 96 and the web area still starts at 98.
        f.size.height = 0.5;
        line->setFrame(f);
    }
}

void YVTravelView::travel(UIButton* sender) {
    const std::shared_ptr<UIButton> buttons[4] = {button1.lock(), button2.lock(), button3.lock(), button4.lock()};
    // All four go back to plain first, so at most one shows the chosen picture. A null sender
    // stops after this step, leaving no choice shown and the delegate untold.
    for (int i = 0; i < 4; ++i)
        if (buttons[i])
            buttons[i]->setImage(UIImage::imageNamed(std::string(kBaseNames[i]) + ".png"), UIControlStateNormal);
    if (!sender) return;
    const int64_t tag = sender->tag();
    if (tag >= 0 && tag < 4)
        sender->setImage(UIImage::imageNamed(std::string(kBaseNames[tag]) + "_h.png"), UIControlStateNormal);
    if (auto d = delegate.lock()) d->trimode(sender);
}

void YVTravelView::updateContentByTrimode(const std::string& address) {
    if (auto web = webView.lock()) web->loadRequest(NSURLRequest(address));
}

void YVTravelView::webViewDidFinishLoad(UIWebView* web) {
    if (!web) return;
    // A result that is not a number reads as 0.
    const double h = std::atof(web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;").c_str());
    // Heights are set outright, not added up, so loading another page starts afresh. A page 500
    // high gives a web area of 500 and a card of 598, where 98 is the web area's top; a reading of
    // 0 leaves just the part above it.
    CGRect wf = web->frame();
    wf.size.height = h;
    web->setFrame(wf);
    CGRect f = frame();
    f.size.height = h + 98.0;
    setFrame(f);
}
