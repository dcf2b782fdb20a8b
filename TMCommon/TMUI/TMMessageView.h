#pragma once
// The toast box: a dark rounded box with white text, optionally with a picture above the text,
// or, in spinner mode, a large white spinner above it. It lays itself out again whenever its
// text, picture, font or mode changes, changing only its bounds, so it stays centred where it
// is; it starts as a 100 × 100 box centred on the main screen.
#include <memory>
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIView.h"

class TMMessageView : public UIView {
public:
    // The frame is ignored: the box starts 100 × 100 at the centre of the main screen.
    explicit TMMessageView(const CGRect& frame = CGRectZero);

    const std::string& msgText() const { return msgText_; }
    void setMsgText(const std::string& text);
    std::shared_ptr<UIImage> msgImage() const { return msgImage_; }
    void setMsgImage(std::shared_ptr<UIImage> image);
    // System font of 14 unless set; a null font is ignored.
    UIFontRef msgFont() const { return msgFont_; }
    void setMsgFont(UIFontRef font);
    bool isShowLoading() const { return isShowLoading_; }
    void setIsShowLoading(bool loading);

    // Spinner mode on and the spinner turning / off and the spinner stopped and hidden.
    void startLoading();
    void stopLoading();

    // Text: measured in the font within half the screen width and a third of its height, cut
    // with "…" at its end. Top of the text: 10, or the spinner's height + 20 in spinner mode, or
    // the picture's height + 20. Width: the larger of text and picture widths + 20, at least
    // 100; height: text top + text height + 10.
    void layoutViews();
    // The rounded black box (alpha 0.8), the picture (unless in spinner mode) and the text.
    void drawRect(const CGRect& rect) override;
    // Fills a rectangle with rounded corners in the current context.
    void drawRoundRectangleInRect(const CGRect& rect, double radius);
    void appendDumpAttributes(std::string& line) const override;

    std::shared_ptr<UIActivityIndicatorView> indicator() const { return indicator_; }
    CGRect textRect() const { return textRect_; }

private:
    std::string msgText_;
    std::shared_ptr<UIImage> msgImage_;
    UIFontRef msgFont_;
    bool isShowLoading_ = false;
    std::shared_ptr<UIActivityIndicatorView> indicator_;
    CGRect textRect_{};
};
