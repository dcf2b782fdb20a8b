#pragma once
// Progress bars: a track and the filled part from the left, progress from 0 to 1 (pictures for
// either when set). Two points high by default.
#include <memory>

#include "platform/uikit/UIView.h"

class UIImage;

enum class UIProgressViewStyle { Default = 0, Bar };

class UIProgressView : public UIView {
public:
    static constexpr double kHeight = 2;

    UIProgressView();
    explicit UIProgressView(const CGRect& frame);
    // initWithProgressViewStyle: (the frame is 2 points high).
    explicit UIProgressView(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle = UIProgressViewStyle::Default;
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    UIColorRef progressTintColor;  // null: the tint colour
    UIColorRef trackTintColor;     // null: light grey
    std::shared_ptr<UIImage> progressImage, trackImage;

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    double progress_ = 0;
};
