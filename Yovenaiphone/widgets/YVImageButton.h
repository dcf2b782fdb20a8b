#pragma once
// A button that shows a remote picture as its image for the normal state, through the shared
// remote-image manager (the steps of YVRemoteImageLoading); with needCrop it fits itself to the
// picture against a right edge at x 290 (changeFrame). Without an address it is a plain
// button: screens also give it pictures of their own with setImage.
//
// The framed subclasses add a frame picture over themselves when loaded from an interface
// file (addFrame, from awakeFromNib).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "Yovenaiphone/widgets/YVRemoteImageLoading.h"
#include "platform/uikit/UIButton.h"

// The optional operation of the button's delegate, asked before each call.
class YVImageButtonDelegate {
public:
    virtual ~YVImageButtonDelegate() = default;
    // downloadImgFinishWithWidth:height: — the fitted size after changeFrame.
    virtual void downloadImgFinishWithWidthHeight(double width, double height) = 0;
};

class YVImageButton : public UIButton, public YVRemoteImageLoading {
public:
    static constexpr double kRightEdge = 290;

    YVImageButton();
    explicit YVImageButton(const CGRect& frame);
    explicit YVImageButton(yv::InterfaceFile file);

    bool needCrop = false;
    // Any object; not retained. It is told of changeFrame when it is a YVImageButtonDelegate.
    std::shared_ptr<NSObject> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSObject>& delegate) { delegate_ = delegate; }

    void setImageWithURL(const std::optional<std::string>& URL);
    void setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);

    // Fits the button to the picture: r = the smaller of width / picture width and height /
    // picture height; the frame becomes (290 − w, y, w, h) with w, h the picture's size × r;
    // then the delegate hears w and h.
    void changeFrame(const std::shared_ptr<UIImage>& image);
    // Adds the frame picture; nothing here.
    virtual void addFrame() {}
    // A frame picture view of the framed subclasses: the named picture in the rectangle,
    // hidden when the button is hidden now.
    std::shared_ptr<UIImageView> makeFramePicture(const std::string& name, const CGRect& rect) const;
    virtual void awakeFromNib() {}

protected:
    void showCachedImage(const std::shared_ptr<UIImage>& image) override;
    void showPlaceholderImage(const std::shared_ptr<UIImage>& image) override;

private:
    std::weak_ptr<NSObject> delegate_;
};
