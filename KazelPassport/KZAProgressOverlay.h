#pragma once
// The progress overlay the account library's screens show on the key window: a clear view
// covering the view it is added to, with a dark rounded box in the middle holding a spinner
// (not in text-only mode) and a label.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIView.h"

class UIActivityIndicatorView;
class UILabel;

class KZAProgressOverlay : public UIView {
public:
    // A new overlay covering the view, added to it and shown.
    static std::shared_ptr<KZAProgressOverlay> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // A new overlay with the window's bounds, not yet added.
    static std::shared_ptr<KZAProgressOverlay> initWithWindow(const std::shared_ptr<UIView>& window);

    explicit KZAProgressOverlay(const CGRect& frame);

    void show(bool animated);
    // Fades out (0.3 s when animated); removed from its superview afterwards when asked to.
    void hide(bool animated);
    void setLabelText(const std::optional<std::string>& text);
    std::optional<std::string> labelText() const;
    void setTextOnly(bool textOnly);
    bool removeFromSuperViewOnHide = false;
    bool isShowing() const { return showing_; }

    void layoutSubviews() override;

private:
    void finishHiding();
    std::shared_ptr<UIView> box_;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
    bool textOnly_ = false;
    bool showing_ = false;
    yv::CancelScope steps_;
};
