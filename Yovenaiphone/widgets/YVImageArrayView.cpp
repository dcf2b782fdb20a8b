/*
 * Turns a list of pictures into tappable thumbnails and hands the same list to a full-screen
 * browser on a tap. Both kinds of input are converted to browser entries and go through fill,
 * which keeps them in imageArrayRemember. The buttons carry only a position in that list as their
 * tag, so the list and the cells have to change together. The kind of entry decides how a
 * thumbnail gets its picture, while the flag given to fill affects only the measurements of the
 * stacked cell.
 */
#include "Yovenaiphone/widgets/YVImageArrayView.h"

#include <variant>

#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace {

// A thumbnail from an entry: an id's address with the placeholder, or decoded data.
std::shared_ptr<YVImageView> thumbnail(const CGRect& frame, const PHBImageDataSource::Entry& entry) {
    auto view = std::make_shared<YVImageView>(frame);
    if (auto id = std::get_if<std::string>(&entry)) {
        // An empty address is passed on as nullopt, so the picture view is told that there is no
        // URL instead of being given an empty one.
        std::string address = YVDataUtility::getImageURLString(*id);
        view->setImageWithURL(address.empty() ? std::nullopt : std::optional<std::string>(address),
                              UIImage::imageNamed("newImgPlaceHolder.png"));
    } else if (auto data = std::get_if<std::vector<uint8_t>>(&entry)) {
        view->setImage(UIImage::imageWithData(*data));
    }
    return view;
}

}  // namespace

YVImageArrayView::YVImageArrayView(const CGRect& frame) : UIView(frame) { setBackgroundColor(UIColor::clearColor()); }

void YVImageArrayView::initData(const std::vector<std::string>& pictureIds) {
    fill({pictureIds.begin(), pictureIds.end()}, false);
}

void YVImageArrayView::initFakeData(const std::vector<std::vector<uint8_t>>& pictures) {
    fill({pictures.begin(), pictures.end()}, true);
}

std::shared_ptr<UIButton> YVImageArrayView::makeButton(int64_t tag) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTag(tag);
    button->setAccessibilityLabel("图片");
    // frame() is that of the whole row at the moment of the fill, so the row needs its frame
    // before it is filled.
    button->setFrame(CGRectMake(0, 0, frame().size.width, frame().size.height));
    button->addTarget(self<YVImageArrayView>(), &YVImageArrayView::onImageClicked, UIControlEventTouchUpInside);
    return button;
}

void YVImageArrayView::fill(std::vector<PHBImageDataSource::Entry> list, bool fake) {
    // Walks a copy, because removing a view changes the list of subviews.
    for (auto sub : std::vector(subviews())) sub->removeFromSuperview();
    imageArrayRemember = std::move(list);
    // The previous object is left unchanged, since a browser may have been started on it.
    dataSource = std::make_shared<PHBImageDataSource>();
    setBackgroundColor(UIColor::clearColor());
    if (imageArrayRemember.empty()) return;

    // Five pictures still get a cell each, the last at x 47 × 4 = 188; six give one stacked cell
    // whose label reads 6.
    if (imageArrayRemember.size() > kMaxSingleCells) {
        const double cellHeight = fake ? 57 : 43;
        auto cell = std::make_shared<UIView>(CGRectMake(0, 0, 57, cellHeight));
        auto frameImage = std::make_shared<UIImageView>(CGRectMake(0, 0.5, 57, cellHeight));
        frameImage->setImage(UIImage::imageNamed("mutiImageBG"));
        cell->addSubview(frameImage);
        cell->addSubview(thumbnail(CGRectMake(3, 3, 38, 38), imageArrayRemember.front()));
        auto count = std::make_shared<UILabel>(fake ? CGRectMake(47, 15, 8, 10) : CGRectMake(45, 16, 12, 10));
        count->setText(std::to_string(imageArrayRemember.size()));
        count->setFont(UIFont::systemFontOfSize(fake ? 9 : 7));
        count->setTextAlignment(NSTextAlignment::Center);
        count->setTextColor(UIColor::whiteColor());
        count->setBackgroundColor(UIColor::clearColor());
        cell->addSubview(count);
        // The first tag stands for index 0, so the stacked cell opens the browser at the picture
        // it shows.
        cell->addSubview(makeButton(kFirstButtonTag));
        addSubview(cell);
        return;
    }
    for (size_t i = 0; i < imageArrayRemember.size(); ++i) {
        auto cell = std::make_shared<UIView>(CGRectMake(kCellStep * static_cast<double>(i), 0, 43, 43));
        cell->addSubview(thumbnail(CGRectMake(1.5, 1.5, 40, 40), imageArrayRemember[i]));
        cell->addSubview(makeButton(kFirstButtonTag + static_cast<int64_t>(i)));
        addSubview(cell);
    }
}

void YVImageArrayView::onImageClicked(UIButton* button) {
    if (!button) return;
    // Tag 12 gives index 2, the third entry.
    showImageByDataAtIndex(imageArrayRemember, button->tag() - kFirstButtonTag);
}

void YVImageArrayView::showImageByDataAtIndex(const std::vector<PHBImageDataSource::Entry>& list, int64_t index) {
    // This method can be called with a list before the first fill, when there is no data source
    // yet.
    if (!dataSource) dataSource = std::make_shared<PHBImageDataSource>();
    dataSource->images = list;
    // A negative index becomes 0, as the cast to unsigned would turn it into a huge number. The
    // member holds on to the controller, because only its view is handed to the window.
    phbPhotoScrollViewController = PHBPhotoScrollViewController::initWithDataSourceAndStartWithPhotoAtIndex(
        dataSource, static_cast<uint64_t>(std::max<int64_t>(0, index)));
    if (auto window = UIApplication::sharedApplication()->keyWindow())
        window->addSubview(phbPhotoScrollViewController->view());
    if (yv::DeviceProfile::current().systemVersionNumber() >= 7.0)
        UIApplication::sharedApplication()->setStatusBarHidden(true);
}
