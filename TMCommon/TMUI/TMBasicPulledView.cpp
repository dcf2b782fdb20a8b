/*
 * Shows a pull prompt in one label, looking the text up by status and style. The constructor and
 * the style setter both go through setPulledViewStatus, the one place here that writes the text.
 */
#include "TMCommon/TMUI/TMBasicPulledView.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "platform/uikit/UILabel.h"

namespace {
// Texts by status (rows) and style (columns 0, 16, 17).
constexpr const char* kTexts[4][3] = {
    {"下拉可以刷新", "上拉加载更多", "更多.."},
    {"松开即可刷新", "松开加载更多", "更多.."},
    {"加载中", "加载中", "加载中"},
    {"", "", ""},
};

// Turns the sparse style values into table columns, for example 17 into 2; callers must check for
// -1 before indexing.
int styleColumn(int32_t style) {
    switch (style) {
        case TMPulledViewStyleHeader:
            return 0;
        case TMPulledViewStyleFooter:
            return 1;
        case TMPulledViewStyleFooterFixed:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

TMBasicPulledView::TMBasicPulledView() : TMBasicPulledView(CGRectZero) {}

TMBasicPulledView::TMBasicPulledView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    pullStatusLabel = std::make_shared<UILabel>(bounds());
    pullStatusLabel->setBackgroundColor(UIColor::clearColor());
    pullStatusLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(pullStatusLabel);
    // The label must exist by now, because this call writes its first text.
    setPulledViewStatus(TMPulledViewStatusNormal);
}

void TMBasicPulledView::setPulledViewStatus(int32_t status) {
    const int column = styleColumn(style_);
    if (column < 0)
        TMLogWarn("Unknown style %d.", style_);
    else if (status < 0 || status > TMPulledViewStatusDisabled)
        TMLogWarn("Unknown status %d.", status);
    else
        pullStatusLabel->setText(kTexts[status][column]);
    status_ = status;
}

// The style is stored first because setPulledViewStatus reads it: at status 1, changing 0 to 16
// moves the lookup from column 0 to 1.
void TMBasicPulledView::setPulledViewStyle(int32_t style) {
    style_ = style;
    setPulledViewStatus(status_);
}

void TMBasicPulledView::layoutSubviews() { pullStatusLabel->setFrame(bounds()); }
