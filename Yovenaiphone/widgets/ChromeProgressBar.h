#pragma once
// The thin blue line under a web page screen's bar that shows how far the page has loaded: the
// filled part (#0C82DA) from the left, nothing else drawn. Before system version 7.0 the fill is
// 2 points lower than the line.
#include "platform/uikit/UIProgressView.h"

struct NSError;

class ChromeProgressBar : public UIProgressView {
public:
    // Style "bar" from system version 7.0 on, the default style before; progress 0.
    explicit ChromeProgressBar(const CGRect& frame);

    // Passes both on; then, when animated or when the view holds less than `progress`, sets the
    // value once more without animation, so the line never lags behind the load.
    void setProgress(double progress, bool animated);
    void drawRect(const CGRect& rect) override;

    static constexpr double kFadeDuration = 0.27;

    // Follows a page load's progress as the web page screens show it: at 0 the network
    // activity indicator goes on, the line drops to 0 and fades in over kFadeDuration; at 1 the
    // indicator goes off and the line fades out over kFadeDuration after a delay of (1 − the
    // progress shown before); then the line shows `progress` without animation.
    void followLoadProgress(float progress);
    // A failed load: the line drops to 0 at once and keeps its visibility. A failed load never
    // reaches 1, so the indicator goes off here, unless the next load replaced this one.
    void loadDidFail(const NSError& error);
};
