#pragma once
// The world-records card's large record: a white rounded panel with the title (bold 16), the
// picture (10, 45, W − 20, 135; hidden without an image), the text (at most 2 lines, line
// spacing 2, its breaks removed; at 193, or 45 without a picture) and the strip "了解详情" 13
// below the text. The panel's height is the strip's bottom. A tap anywhere, or "了解详情", hands
// the record to the card and records "worldTopCellClicked".
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class UIImageView;
class YVImageButton;
class YVTopWorldItem;
class YVWorldTopView;

class YVWTCellView : public UIView {
public:
    explicit YVWTCellView(const CGRect& frame);
    // Builds the panel for the card (its weak delegate); the card owns it by then.
    void build(const std::shared_ptr<YVWorldTopView>& card);

    std::weak_ptr<YVWorldTopView> delegate;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<YVImageButton> infoImgView;
    std::shared_ptr<UILabel> infoLabel;
    std::shared_ptr<UIView> infoView;
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIImageView> lineImgView;
    std::shared_ptr<YVTopWorldItem> currentItem;

    void updateContent(const std::shared_ptr<YVTopWorldItem>& record);
    void itemClick();

    // A record's text as the card shows it: every "\n", then every "\r" removed.
    static std::string cleanContent(const std::optional<std::string>& content);
};
