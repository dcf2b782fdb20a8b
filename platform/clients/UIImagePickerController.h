#pragma once
// The system's image picker, as a navigation controller with the stand-in's own screens:
//
// - photo library: a list of the albums of the photo library stand-in ("相机胶卷" first), then a
//   grid of an album's pictures; a tap on a picture picks it. Saved-photos album: the camera
//   roll's grid at once. A denied or restricted photo permission shows the platform's notice
//   instead of the albums; a permission not yet determined is asked for first.
// - camera: what the camera stand-in sees, a shutter, then "重拍" / "使用照片". A denied or
//   restricted camera permission shows the notice instead.
//
// Every page has "取消" on the right of its bar. Picking calls the delegate's
// imagePickerControllerDidFinishPickingMediaWithInfo; the delegate dismisses the picker.
// Cancelling calls imagePickerControllerDidCancel when the delegate takes it
// (UIImagePickerControllerCancelDelegate), otherwise the picker dismisses itself. A delegate
// that is gone hears nothing.
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UINavigationController.h"

class UIImage;
class UIImagePickerController;
class UIImagePickerPage;

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

inline const std::string UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline const std::string UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline const std::string UIImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";
inline const std::string UIImagePickerControllerReferenceURL = "UIImagePickerControllerReferenceURL";
inline const std::string UIImagePickerControllerMediaMetadata = "UIImagePickerControllerMediaMetadata";
inline const std::string kUTTypeImage = "public.image";

// The picked media under the platform's key names: the media type and the reference URL are
// texts, the original image a picture, the camera's metadata a dictionary.
class UIImagePickerMediaInfo {
public:
    using Value = std::variant<std::string, std::shared_ptr<UIImage>, std::shared_ptr<const nlohmann::json>>;
    void set(const std::string& key, Value value) { values_[key] = std::move(value); }
    bool contains(const std::string& key) const { return values_.count(key) != 0; }
    // Null or empty when the key is missing or holds another kind of value.
    std::shared_ptr<UIImage> image(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    nlohmann::json dictionary(const std::string& key) const;  // null when missing
    const std::map<std::string, Value>& values() const { return values_; }

private:
    std::map<std::string, Value> values_;
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                    const UIImagePickerMediaInfo& info) {}
};

// The optional cancel operation, whose presence decides who dismisses the picker.
class UIImagePickerControllerCancelDelegate {
public:
    virtual ~UIImagePickerControllerCancelDelegate() = default;
    virtual void imagePickerControllerDidCancel(UIImagePickerController* picker) = 0;
};

class UIImagePickerController : public UINavigationController {
public:
    UIImagePickerController();

    // Camera: the camera stand-in has a camera; library sources: the photo library is offered.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // Chooses the pages; a source that is not available is refused (the picker keeps its
    // source), as the platform refused it.
    void setSourceType(UIImagePickerControllerSourceType sourceType);

    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return pickerDelegate_.lock(); }
    // Also the navigation controller's delegate when the object is one.
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate);

    // The camera's shutter without the preview step: the picture goes to the delegate at once.
    // False when the source is not the camera or the camera may not be used.
    bool takePicture();

    void viewDidLoad() override;

    // Scripting (tests): what a tap on a picture of an album, or on "取消", does.
    bool simulatePickPhoto(size_t albumIndex, size_t photoIndex);
    void simulateCancel();

    // What the picker's own pages (UIImagePickerPage, the only maker of the key) report: a
    // picture chosen, "取消"; and the "取消" item each page shows on its bar.
    void finishPicking(yv::Badge<UIImagePickerPage>, const UIImagePickerMediaInfo& info) { finish(info); }
    void cancelPicking(yv::Badge<UIImagePickerPage>) { cancel(); }
    std::shared_ptr<UIBarButtonItem> makeCancelItem(yv::Badge<UIImagePickerPage>);

private:
    void finish(const UIImagePickerMediaInfo& info);
    void cancel();
    void installPages();
    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
    std::weak_ptr<UIImagePickerControllerDelegate> pickerDelegate_;
};
