/*
 * Keeps a picture view in step with the session's user by reading the session afresh at each
 * notification, so no photo address travels with the post or is stored here. Both ways of making
 * the view end in observeInfoChanged, whose observer leads through refreshImgView to
 * loadImageWithURL, with this view passed along as the target. The two show overrides then put the
 * pictures they receive on screen through setImage.
 */
#include "Yovenaiphone/widgets/YVPortraitView.h"

#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<YVPortraitView> YVPortraitView::createWithFrame(const CGRect& frame) {
    auto view = std::make_shared<YVPortraitView>(Token{}, frame);
    // Registration waits until make_shared has returned, because observeInfoChanged takes shared
    // and weak references to the view, which a constructor cannot hand out yet.
    view->observeInfoChanged();
    return view;
}

YVPortraitView::YVPortraitView(Token, const CGRect& frame) : UIImageView(frame) {}

YVPortraitView::YVPortraitView(yv::InterfaceFile file) : UIImageView(file.frame) {}

// Removes the observer under the same object that observeInfoChanged registered.
YVPortraitView::~YVPortraitView() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void YVPortraitView::awakeFromNib() { observeInfoChanged(); }

void YVPortraitView::observeInfoChanged() {
    // Delivered on the main queue: a post from another thread reaches the view there.
    NSNotificationCenter::defaultCenter().addObserver(
        self(), kYVInfoChangedNotification, [weak = weakSelf<YVPortraitView>()](const NSNotification&) {
            // The closure holds the view weakly, so being registered does not keep the view alive.
            auto refresh = yv::weakBind(weak, &YVPortraitView::refreshImgView);
            if (yv::RunLoop::main().isMainThread())
                refresh();
            else
                yv::RunLoop::main().post(refresh);
        });
}

void YVPortraitView::refreshImgView() {
    // Stays empty when nobody is signed in; the load is still asked for, with no address and the
    // default avatar as placeholder.
    std::optional<std::string> photo;
    if (auto user = YVSession::current().userObject) photo = user->photo;
    setImageWithURL(photo, UIImage::imageNamed("defaultAvatarLarge.png"));
}

void YVPortraitView::setImageWithURL(const std::optional<std::string>& URL) { setImageWithURL(URL, nullptr); }

void YVPortraitView::setImageWithURL(const std::optional<std::string>& URL,
                                     const std::shared_ptr<UIImage>& placeholder) {
    loadImageWithURL(URL, placeholder, self<YVPortraitView>());
}

void YVPortraitView::showCachedImage(const std::shared_ptr<UIImage>& image) { setImage(image); }

void YVPortraitView::showPlaceholderImage(const std::shared_ptr<UIImage>& image) { setImage(image); }
