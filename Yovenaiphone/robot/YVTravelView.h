#pragma once
// The travel card: a fixed information line, four transport buttons (tags 0 train, 1 flight,
// 2 coach, 3 own car) and a web area. A tapped button shows its chosen picture ("<base>_h.png"),
// the others their plain ones ("<base>.png"), and the delegate hears trimode with the button.
// A page loaded with updateContentByTrimode fits the web area and the card to its height
// (card = page + 98); nobody is told.
//
// The design loads the card from a layout file; loadFromNib() builds that layout (310 × 136) and
// runs awakeFromNib. The delegate is held weakly.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWebView.h"

class UIButton;
class UIImageView;
class UILabel;

class YVTravelView : public UIView, public UIWebViewDelegate {
public:
    explicit YVTravelView(const CGRect& frame);
    static std::shared_ptr<YVTravelView> loadFromNib();

    // The base names of the transport pictures, by tag.
    static constexpr const char* kBaseNames[4] = {"qaLongTrain", "qaPlane", "qaSelfDrive", "qaTrain"};

    std::weak_ptr<YVQACardDelegate> delegate;
    // The trip the answer was about: the transport buttons ask again about it (the page reads it).
    std::optional<std::string> tripFrom, tripTo;
    std::weak_ptr<UIWebView> webView;
    std::weak_ptr<UILabel> infoLabel;
    std::weak_ptr<UIButton> button1, button2, button3, button4;
    std::weak_ptr<UIImageView> lineImgView;

    // Rounds the corners (4), becomes the web view's delegate, makes the separator 0.5 high.
    void awakeFromNib();
    // The four buttons' action.
    void travel(UIButton* sender);
    void updateContentByTrimode(const std::string& address);

    void webViewDidFinishLoad(UIWebView* webView) override;
};
