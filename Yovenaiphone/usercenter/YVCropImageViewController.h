#pragma once
// The photo crop screen: the picked picture under a fixed round frame, moved and zoomed by the
// user (a zooming view in its crop mode: it always covers at least 320 × 330 points), cut out
// under the 320-point crop square, transparent outside the circle, scaled to 148 × 148 pixels
// and uploaded as PNG ("setuser", file part "photo"). An accepted upload posts
// "needUpdateUserInfo", pops the screen and tells the delegate (cropFinished); a refused one
// shows its text and keeps the framing, so done may be pressed again. The back button pops it
// without any request (cropCanceled).
//
// Geometry (a tall screen reports the current mode 640 × 1136 pixels): zooming view at
// (10, 135) on a tall screen and (10, 80) otherwise, 300 × 300, not clipping; the crop square on
// the screen at (0, 124) or (0, 80), side 320. The zooming view's limits are the crop square's
// edges (its content insets): a picture dragged or zoomed past them springs back to cover it. Pushed on the picker's
// own navigation stack; it hides the status bar and that stack's bar while it shows. The delegate is held weakly. Main
// thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "platform/uikit/UIApplicationTypes.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

class TMFormDataSubmiter;
class TMZoomingImageView;
class UIButton;
class UIImage;
class UIImageView;
class YVCropImageViewController;

class YVCropImageViewControllerDelegate {
public:
    virtual ~YVCropImageViewControllerDelegate() = default;
    virtual void cropCanceled(YVCropImageViewController* controller) = 0;
    virtual void cropFinished(YVCropImageViewController* controller) = 0;
};

// Black; the zooming view under the mask picture ("mask.png", centred, not scaled).
class YVCropImageView : public UIView {
    struct Token {
        explicit Token() = default;
    };

public:
    static std::shared_ptr<YVCropImageView> createWithFrame(const CGRect& frame);
    YVCropImageView(Token, const CGRect& frame);

    std::shared_ptr<TMZoomingImageView> zoomingImageView;
    std::shared_ptr<UIImageView> maskView;
};

class YVCropImageViewController : public UIViewController, public TMFormDataSubmiterDelegate {
public:
    static constexpr double kCropSide = 320;
    static constexpr double kUploadSide = 148;
    static constexpr const char* kPhotoKey = "photo";

    YVCropImageViewController();

    std::weak_ptr<YVCropImageViewControllerDelegate> delegate;
    std::shared_ptr<YVCropImageView> cropImageView;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<UIImageView> overlayView;
    std::shared_ptr<UIButton> backButton;
    std::shared_ptr<UIButton> doneButton;

    static bool isTallScreen();
    // The zooming view's frame in the crop view and the crop square on the screen.
    static CGRect zoomingFrame();
    static CGRect cropSquare();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Shows the picture at the zoom floor, centred under the crop square (it covers the circle).
    void updateTargetImage(const std::shared_ptr<UIImage>& image);
    // The 320 × 320 cut-out (scale 1), transparent outside the circle and where the picture
    // does not reach; null without a picture.
    std::shared_ptr<UIImage> getTransformedImage() const;
    std::shared_ptr<UIImage> getSelectedImage() const { return getTransformedImage(); }
    // The PNG bytes sent: the cut-out at 148 × 148 pixels.
    std::vector<uint8_t> uploadBytes() const;

    // Upright portrait only.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
        return orientation == UIInterfaceOrientation::Portrait;
    }

    void cancelCrop();
    void cropFinished();
    void onUpdateFinished(const std::optional<std::string>& failure);
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
};
