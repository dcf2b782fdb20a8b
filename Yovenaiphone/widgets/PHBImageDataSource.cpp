/*
 * Fills one photo browser page from an entry that holds either a picture id or picture bytes.
 */
#include "Yovenaiphone/widgets/PHBImageDataSource.h"

#include "Yovenaiphone/data/YVDataUtility.h"
#include "Yovenaiphone/widgets/PHBPhotoView.h"
#include "platform/graphics/UIImage.h"

void PHBImageDataSource::imageAtIndexPhotoView(int64_t index, PHBPhotoView* photoView) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!photoView || index < 0 || static_cast<size_t>(index) >= images.size()) return;
    const Entry& entry = images[static_cast<size_t>(index)];
    if (const auto* id = std::get_if<std::string>(&entry)) {
        const std::string address = YVDataUtility::getImageURLString(*id);
        // An empty address is passed on as no address at all.
        photoView->setImageWithURL(address.empty() ? std::nullopt : std::optional<std::string>(address),
                                   UIImage::imageNamed("photoDefault.png"));
    } else if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&entry)) {
        photoView->setImage(UIImage::imageWithData(*bytes));
    }
}
