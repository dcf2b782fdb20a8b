#pragma once
// A view that draws one laid-out text frame and pictures at given places: the column of the
// markup page view (CTView). The frame and the rectangles are in the y-up space of rich-text
// layout (origin at the view's bottom-left corner). It draws the text first, then the pictures
// in list order.
//
// yv::richTextHeight is the height rule the rich-text views share for a text at a width.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/CTFramesetter.h"
#include "platform/uikit/UIView.h"

class UIImage;

// The text laid out in a box of the width and 10000 points: 10001 − the last line's origin y +
// its descent, each cut to an integer; 0 for a text that lays out no line.
namespace yv {
int64_t richTextHeight(const NSAttributedString& text, int64_t width);
}

class CTColumnView : public UIView {
public:
    // A picture and its rectangle as text ("{{x, y}, {w, h}}", the platform's rectangle text).
    struct Picture {
        std::shared_ptr<UIImage> image;
        std::string rect;
    };

    CTColumnView();
    explicit CTColumnView(const CGRect& frame);

    // Not the column's to keep alive in the design; held here all the same, so a column never
    // draws a frame that is gone.
    void setCTFrame(std::shared_ptr<CTFrame> frame) { ctFrame_ = std::move(frame); }
    const std::shared_ptr<CTFrame>& ctFrame() const { return ctFrame_; }
    std::vector<Picture> images;

    void drawRect(const CGRect& rect) override;

private:
    std::shared_ptr<CTFrame> ctFrame_;
};
