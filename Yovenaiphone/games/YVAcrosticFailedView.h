#pragma once
// The acrostic writer's failure board: a picture and two centred lines saying why no poem could
// be written, with the base board's create-poem button to try again. The writer fills in the
// lines, runs the appear and disappear animations and hears the one callback. Build with
// make(). Main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/games/YVAcrosticBaseView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

class YVAcrosticFailedViewDelegate {
public:
    virtual ~YVAcrosticFailedViewDelegate() = default;
    // Back to the input board.
    virtual void YVAcrosticFailedViewFlip() = 0;
};

class YVAcrosticFailedView : public YVAcrosticBaseView {
public:
    // initWithFrame:
    static std::shared_ptr<YVAcrosticFailedView> make(const CGRect& frame);
    using YVAcrosticBaseView::YVAcrosticBaseView;

    std::shared_ptr<UIImageView> failView;
    std::shared_ptr<UILabel> infoLabel;
    std::shared_ptr<UILabel> infoLabelTwo;
    std::weak_ptr<YVAcrosticFailedViewDelegate> delegate;

    void SetInfoLabelTextSecondLabelText(const std::string& first, const std::string& second);
    // Both ignore their arguments. Appear: after 0.3 s, over 0.3 s, picture and lines fade in
    // and the create-poem button rises to 53 points above the board's bottom. Disappear:
    // picture and lines hidden at once, the button sinks out of sight over 0.5 s.
    void startAppearAnimationWithDuration(double duration, double delay) override;
    void startDisappearAnimationWithDuration(double duration, double delay) override;
    void createPoemBtnClicked() override;

private:
    void buildFailure();
};
