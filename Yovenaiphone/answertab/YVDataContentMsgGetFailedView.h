#pragma once
// The empty state of a channel's question list: the picture "newMsgBoxEmpty.png" (122 × 122,
// centred, its top 50 points below the view's top) and under it, 20 points below the picture,
// the grey centred text "暂无相关问题" (localized; initInfoLabelWith replaces it). Main thread only.
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;

class YVDataContentMsgGetFailedView : public UIView {
public:
    static constexpr const char* kDefaultText = "暂无相关问题";

    explicit YVDataContentMsgGetFailedView(const CGRect& frame);

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> infoLabel;

    void initInfoLabelWith(const std::string& text);
};
