#pragma once
// What the web screens show when their web view's load fails (yv::webPageFailureText: the
// network, a refused page, a page that cannot be shown; nothing for a load the screen stopped):
// without a page shown, a centred grey label over the web view says it until hide(); a page that
// stays shown (a link whose page failed) gets a toast instead. Main thread only.
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/uikit/UILabel.h"

class UIView;
class UIWebView;

namespace yv {

class WebPageFailureView {
public:
    // `container` holds `web` (the label goes above it there).
    void show(UIView& container, UIWebView& web, const NSError& error);
    void hide();
    // Null until the first failure shown without a page.
    const std::shared_ptr<UILabel>& label() const { return label_; }

private:
    std::shared_ptr<UILabel> label_;
};

}  // namespace yv
