#pragma once
// A small badge: the picture "hintImage.png" with a white, centred "<n>条新消息" over it.
// Nothing in the application shows one yet.
#include <cstdint>
#include <memory>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

class YVHintMessageView : public UIView {
public:
    // The picture view and then the label, both of the view's bounds, added in that order.
    explicit YVHintMessageView(const CGRect& frame);

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> numberLabel;

    // The label's text becomes "<n>条新消息".
    void setNumberLabelNumber(int64_t n);
};
