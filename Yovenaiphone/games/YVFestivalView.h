#pragma once
// A tappable banner showing a festival's name, centred over the whole banner. A tap tells the
// delegate (festivalViewDidTap) when there is one; without one taps do nothing.
#include <memory>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

class YVFestivalViewDelegate {
public:
    virtual ~YVFestivalViewDelegate() = default;
    virtual void festivalViewDidTap() = 0;
};

class YVFestivalView : public UIView {
public:
    // initWithFrame: — the label and the tap recognizer.
    static std::shared_ptr<YVFestivalView> create(const CGRect& frame);
    explicit YVFestivalView(const CGRect& frame);

    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<YVFestivalViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVFestivalViewDelegate>& delegate) { delegate_ = delegate; }

    void doTap();

private:
    std::weak_ptr<YVFestivalViewDelegate> delegate_;
};
