#pragma once
// Spinners: twelve spokes turning once a second on the run loop's clock while animating. The
// large white style is 37 points, the others 20. With hidesWhenStopped (the default) the
// spinner is hidden whenever it is not animating.
#include "platform/uikit/UIView.h"

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White, Gray };

class UIActivityIndicatorView : public UIView {
public:
    UIActivityIndicatorView();
    explicit UIActivityIndicatorView(const CGRect& frame);
    // initWithActivityIndicatorStyle: (the frame takes the style's size).
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    UIColorRef color() const;
    void setColor(UIColorRef color) { color_ = std::move(color); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyle::White;
    UIColorRef color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    double start_ = 0;
};
