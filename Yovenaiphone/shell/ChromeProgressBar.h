#pragma once
// The thin blue line under a web page screen's bar that shows how far the page has loaded: the
// filled part (#0C82DA) from the left, nothing else drawn. Before system version 7.0 the fill is
// 2 points lower than the line.
#include "platform/uikit/UIProgressView.h"

class ChromeProgressBar : public UIProgressView {
public:
    // Style "bar" from system version 7.0 on, the default style before; progress 0.
    explicit ChromeProgressBar(const CGRect& frame);

    // Passes both on; then, when animated or when the view holds less than `progress`, sets the
    // value once more without animation, so the line never lags behind the load.
    void setProgress(double progress, bool animated);
    void drawRect(const CGRect& rect) override;
};
