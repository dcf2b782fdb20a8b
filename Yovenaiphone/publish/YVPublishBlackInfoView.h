#pragma once
// A small black tooltip bubble with a downward arrow under it. It turns transparent by itself 3
// seconds after it is made, and 1.5 seconds after an update (which shows it again); it stays in
// its superview. Main thread only.
#include <memory>
#include <string>

#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;

class YVPublishBlackInfoView : public UIView {
public:
    static constexpr double kFirstHideDelay = 3;
    static constexpr double kUpdateHideDelay = 1.5;

    // initWithText:
    static std::shared_ptr<YVPublishBlackInfoView> create(const std::string& text);
    YVPublishBlackInfoView();

    std::shared_ptr<UILabel> label;
    std::shared_ptr<UIImageView> arrowView;

    // upateText: — the new text, visible again; the caller places the bubble again.
    void upateText(const std::string& text);
    // Transparent (alpha 0).
    void clearSelf();

private:
    CGSize sizeOfText(const std::string& text) const;
    void placeArrow();
    yv::CancelScope hide_;
};
