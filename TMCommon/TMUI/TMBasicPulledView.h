#pragma once
// The standard pulled view: a label over the whole view, on a clear background, with centred
// text that follows the status and the style:
//
//   status  style 0 (header)  style 16 (footer)  style 17 (footer, fixed)
//   0       "下拉可以刷新"      "上拉加载更多"       "更多.."
//   1       "松开即可刷新"      "松开加载更多"       "更多.."
//   2       "加载中"            "加载中"             "加载中"
//   3       ""                  ""                   ""
//
// An unknown style or status logs a warning ("Unknown style %d." / "Unknown status %d.") and
// keeps the text; the status is stored all the same. Changing the style applies the current
// status again.
#include <cstdint>
#include <memory>

#include "TMCommon/TMUI/TMPulledView.h"
#include "platform/uikit/UIView.h"

class UILabel;

inline constexpr int32_t TMPulledViewStyleHeader = 0;
inline constexpr int32_t TMPulledViewStyleFooter = 16;
inline constexpr int32_t TMPulledViewStyleFooterFixed = 17;

class TMBasicPulledView : public UIView, public TMPulledView {
public:
    TMBasicPulledView();
    explicit TMBasicPulledView(const CGRect& frame);

    std::shared_ptr<UILabel> pullStatusLabel;

    int32_t pulledViewStatus() const override { return status_; }
    void setPulledViewStatus(int32_t status) override;
    int32_t pulledViewStyle() const override { return style_; }
    void setPulledViewStyle(int32_t style) override;

    void layoutSubviews() override;

private:
    int32_t status_ = TMPulledViewStatusNormal;
    int32_t style_ = TMPulledViewStyleHeader;
};
