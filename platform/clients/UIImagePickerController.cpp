/*
 * Lets the user choose a picture from the photo library or take one with the camera, on pages held
 * in a navigation stack. installPages picks the root page by source type: the album list, the grid
 * of the first album, or the camera. The album list and camera pages ask for permission and show
 * either their content or a notice. A chosen picture is packed with its details into a media info
 * and handed to the picker, which tells its delegate. Cancelling takes a similar way back, and the
 * picker dismisses itself when no delegate is there to answer.
 */
#include "platform/clients/UIImagePickerController.h"

#include <nlohmann/json.hpp>

#include "platform/clients/ALAsset.h"
#include "platform/clients/CameraDevice.h"
#include "platform/clients/PhotoLibrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"

namespace {
using Status = yv::PrivacyPermission::Status;
const char* const kNoPhotoAccess = "此应用程序没有权限访问您的照片或视频。\n您可以在“隐私设置”中启用访问权限。";
const char* const kNoCameraAccess = "此应用程序没有权限访问您的相机。\n您可以在“隐私设置”中启用访问权限。";

// The camera roll shows a fixed title whatever name the album carries.
std::string displayName(const yv::PhotoLibrary::Album& album) { return album.cameraRoll ? "相机胶卷" : album.name; }

// From system 7 the pages reach under the status and navigation bars: what they list starts below.
CGRect belowBars(const CGRect& bounds) {
    // 64 is the 20-point status bar plus the 44-point navigation bar. In a view 480 high the list
    // starts at 64 and is 416 high; before system 7 it starts at 0 and takes all 480.
    const double top = yv::DeviceProfile::current().systemVersionNumber() >= 7 ? 64 : 0;
    return CGRectMake(0, top, bounds.size.width, bounds.size.height - top);
}

std::shared_ptr<UILabel> noticeLabel(const CGRect& bounds, const std::string& text, UIColorRef color) {
    // The box is 120 high and centred: in a 320 by 480 view it is at (20, 180) and 280 wide.
    auto label = std::make_shared<UILabel>(CGRectMake(20, bounds.size.height / 2 - 60, bounds.size.width - 40, 120));
    label->setText(text);
    // Zero lets the text take as many lines as it needs; the notices contain a line break.
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(std::move(color));
    return label;
}

}  // namespace

// A page of the picker: knows its picker (the picker owns its pages), shows "取消" and reports
// to the picker what the user chose.
class UIImagePickerPage : public UIViewController {
public:
    // A plain pointer, since a shared one back to the owner would keep picker and page alive for
    // good. It is valid only as long as the picker is.
    explicit UIImagePickerPage(UIImagePickerController* picker) : picker_(picker) {}
    void viewDidLoad() override {
        if (auto item = picker_->makeCancelItem({})) navigationItem()->setRightBarButtonItem(item);
    }

protected:
    void finishPicking(const UIImagePickerMediaInfo& info) { picker_->finishPicking({}, info); }
    void cancelPicking() { picker_->cancelPicking({}); }
    UIImagePickerController* picker_;
};

namespace {

// The pictures of one album, four to a row.
class PhotoGridPage : public UIImagePickerPage {
public:
    PhotoGridPage(UIImagePickerController* picker, yv::PhotoLibrary::Album album)
        : UIImagePickerPage(picker), album_(std::move(album)) {
        // Reads the member, because the parameter has been moved from by now.
        setTitle(displayName(album_));
    }
    void viewDidLoad() override {
        UIImagePickerPage::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        auto grid = std::make_shared<UIScrollView>(belowBars(view()->bounds()));
        grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        const int columns = 4;
        for (size_t i = 0; i < album_.files.size(); ++i) {
            // Cells are 75 wide with gaps of 4, hence the step of 79. Picture 5 falls in column 1
            // of row 1, at (83, 83); four columns fill 320 points.
            auto button =
                std::make_shared<UIButton>(CGRectMake(4 + 79.0 * (i % columns), 4 + 79.0 * (i / columns), 75, 75));
            // Tags count from 1, and photoTapped takes the 1 off again.
            button->setTag(static_cast<int64_t>(i) + 1);
            button->setImage(std::make_shared<ALAsset>(album_.files[i])->thumbnail(), UIControlStateNormal);
            button->addTarget(self<PhotoGridPage>(), &PhotoGridPage::photoTapped, UIControlEventTouchUpInside);
            grid->addSubview(button);
        }
        // Rounds up so that a part-filled row counts: 9 pictures give 12 / 4 = 3 rows and a
        // content height of 241.
        const size_t rows = (album_.files.size() + columns - 1) / columns;
        grid->setContentSize(CGSizeMake(view()->bounds().size.width, 4 + 79.0 * rows));
        view()->addSubview(grid);
    }
    void photoTapped(UIButton* sender) {
        // A tag of 0 would wrap to a huge index here, which pick refuses.
        if (sender) pick(static_cast<size_t>(sender->tag() - 1));
    }
    // Shared by taps and simulatePickPhoto. It works from the stored album alone, so the page's
    // view need not be loaded. False means the index is out of range or the picture gave no image,
    // and then nothing is reported.
    bool pick(size_t index) {
        if (index >= album_.files.size()) return false;
        auto asset = std::make_shared<ALAsset>(album_.files[index]);
        auto image = asset->defaultRepresentation()->fullScreenImage();
        if (!image) return false;
        UIImagePickerMediaInfo info;
        info.set(UIImagePickerControllerMediaType, kUTTypeImage);
        info.set(UIImagePickerControllerOriginalImage, image);
        info.set(UIImagePickerControllerReferenceURL, asset->url());
        finishPicking(info);
        return true;
    }

private:
    // The page's own copy: button tags index into it, so they stay right if the library changes
    // while the page is open.
    yv::PhotoLibrary::Album album_;
};

// The albums; asks for the photo permission first when it is not determined.
class AlbumListPage : public UIImagePickerPage {
public:
    explicit AlbumListPage(UIImagePickerController* picker) : UIImagePickerPage(picker) { setTitle("照片"); }
    void viewDidLoad() override {
        UIImagePickerPage::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        // Bound weakly, because the user's answer can come after the page has gone.
        yv::PhotoLibrary::shared().permission.request(yv::weakBind(this, &AlbumListPage::show));
    }
    // Receives the permission answer. Any status other than authorized puts up the notice and
    // leaves the list empty, so open then has no valid index.
    void show(Status status) {
        if (status != Status::Authorized) {
            view()->addSubview(noticeLabel(view()->bounds(), kNoPhotoAccess, UIColor::grayColor()));
            return;
        }
        // Kept because the row tags index into this list; reading the library again at a tap could
        // give a different order.
        albums_ = yv::PhotoLibrary::shared().albums();
        const CGRect list = belowBars(view()->bounds());
        for (size_t i = 0; i < albums_.size(); ++i) {
            auto row = UIButton::buttonWithType(UIButtonType::Custom);
            // Rows are 57 high: on system 7 the third one (i = 2) starts at 64 + 114 = 178.
            row->setFrame(CGRectMake(0, list.origin.y + 57.0 * i, list.size.width, 57));
            row->setTag(static_cast<int64_t>(i) + 1);
            auto poster = std::make_shared<UIImageView>(CGRectMake(8, 4, 49, 49));
            // The last file serves as the poster. An empty album has no last file, so its poster
            // stays blank.
            if (!albums_[i].files.empty())
                poster->setImage(std::make_shared<ALAsset>(albums_[i].files.back())->thumbnail());
            row->addSubview(poster);
            auto name = std::make_shared<UILabel>(CGRectMake(68, 0, view()->bounds().size.width - 90, 57));
            name->setText(displayName(albums_[i]) + " (" + std::to_string(albums_[i].files.size()) + ")");
            name->setFont(UIFont::systemFontOfSize(17));
            row->addSubview(name);
            row->addTarget(self<AlbumListPage>(), &AlbumListPage::albumTapped, UIControlEventTouchUpInside);
            view()->addSubview(row);
        }
    }
    void albumTapped(UIButton* sender) {
        if (sender) open(static_cast<size_t>(sender->tag() - 1), true);
    }
    // An index past the end is ignored. The grid gets its own copy of the album.
    void open(size_t index, bool animated) {
        if (index < albums_.size())
            picker_->pushViewController(std::make_shared<PhotoGridPage>(picker_, albums_[index]), animated);
    }

private:
    std::vector<yv::PhotoLibrary::Album> albums_;
};

// What the camera sees, the shutter, then the choice between the shot and another one.
class CameraPage : public UIImagePickerPage {
public:
    explicit CameraPage(UIImagePickerController* picker) : UIImagePickerPage(picker) {}
    // Does not call the base version, so no cancel item is made for the navigation bar;
    // installPages hides that bar for this page, and the left button cancels instead.
    void viewDidLoad() override {
        view()->setBackgroundColor(UIColor::blackColor());
        const CGRect b = view()->bounds();
        // Leaves 40 points above and 96 below for the buttons: in a view 480 high the preview runs
        // from 40 to 384.
        preview_ = std::make_shared<UIImageView>(CGRectMake(0, 40, b.size.width, b.size.height - 136));
        preview_->setContentMode(UIViewContentMode::ScaleAspectFill);
        preview_->setClipsToBounds(true);
        view()->addSubview(preview_);
        left_ = makeButton(CGRectMake(10, b.size.height - 70, 80, 44), "取消", &CameraPage::leftTapped);
        right_ =
            makeButton(CGRectMake(b.size.width - 100, b.size.height - 70, 90, 44), "使用照片", &CameraPage::useTapped);
        shutter_ =
            makeButton(CGRectMake(b.size.width / 2 - 33, b.size.height - 81, 66, 66), "", &CameraPage::shutterTapped);
        shutter_->setBackgroundColor(UIColor::whiteColor());
        shutter_->layer()->setCornerRadius(33);
        // The buttons and the preview have to exist by now, because start uses them and may be
        // called before request returns.
        yv::CameraDevice::shared().permission.request(yv::weakBind(this, &CameraPage::start));
        // While the answer is pending allowed_ is false, so this hides the shutter. If start has
        // already run, it just sets the same state again.
        showLive(false);
    }
    void start(Status status) {
        allowed_ = status == Status::Authorized;
        if (!allowed_) {
            shutter_->setHidden(true);
            view()->addSubview(noticeLabel(view()->bounds(), kNoCameraAccess, UIColor::whiteColor()));
            return;
        }
        // A single capture stands in for the live view; unlike shoot, it does not add to the count
        // of shots.
        preview_->setImage(yv::CameraDevice::shared().capture());
        showLive(false);
    }
    std::shared_ptr<UIImage> shoot() {
        auto& camera = yv::CameraDevice::shared();
        ++camera.shots;
        return camera.capture();
    }
    void shutterTapped() {
        if (!allowed_) return;
        shot_ = shoot();
        preview_->setImage(shot_);
        showLive(true);
    }
    // One button with two jobs, told apart by shot_: without a shot it cancels the picker, with
    // one it drops the shot and returns to the view before it.
    void leftTapped() {
        if (!shot_) return cancelPicking();
        shot_.reset();  // "重拍"
        preview_->setImage(yv::CameraDevice::shared().capture());
        showLive(false);
    }
    void useTapped() {
        // Without a shot there is nothing to report, so the call does nothing.
        if (shot_) finishPicking(infoFor(shot_));
    }
    // Static so that takePicture can build the same info without a camera page. A null image gives
    // pixel sizes of 0.
    static UIImagePickerMediaInfo infoFor(const std::shared_ptr<UIImage>& image) {
        UIImagePickerMediaInfo info;
        info.set(UIImagePickerControllerMediaType, kUTTypeImage);
        info.set(UIImagePickerControllerOriginalImage, image);
        // EXIF orientation 6: the sensor's picture is shown turned, as the image's orientation says.
        info.set(UIImagePickerControllerMediaMetadata, std::make_shared<const nlohmann::json>(nlohmann::json{
                                                           {"Orientation", 6},
                                                           {"{Exif}",
                                                            {{"PixelXDimension", image ? image->pixelWidth() : 0},
                                                             {"PixelYDimension", image ? image->pixelHeight() : 0}}}}));
        return info;
    }

private:
    // The action's type is a template parameter so that any handler form addTarget accepts can be
    // passed on. The button is added to the view here, so callers only keep the pointer.
    template <class A>
    std::shared_ptr<UIButton> makeButton(const CGRect& frame, const std::string& title, A action) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->addTarget(self<CameraPage>(), action, UIControlEventTouchUpInside);
        view()->addSubview(button);
        return button;
    }
    // After a shot: "重拍" and "使用照片"; before: "取消" and the shutter.
    void showLive(bool shot) {
        left_->setTitle(shot ? "重拍" : "取消", UIControlStateNormal);
        right_->setHidden(!shot);
        // The shutter needs both conditions: no shot waiting for a decision, and permission
        // granted.
        shutter_->setHidden(shot || !allowed_);
    }
    std::shared_ptr<UIImageView> preview_;
    std::shared_ptr<UIButton> left_, right_, shutter_;
    // Set between the shutter and a retake; its presence is what tells the two states of the page
    // apart.
    std::shared_ptr<UIImage> shot_;
    bool allowed_ = false;
};
}  // namespace

// ---- media info ----

std::shared_ptr<UIImage> UIImagePickerMediaInfo::image(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    // get_if gives null when the key holds a value of another type, so asking with the wrong
    // getter reads as missing instead of throwing.
    auto* image = std::get_if<std::shared_ptr<UIImage>>(&it->second);
    return image ? *image : nullptr;
}

std::optional<std::string> UIImagePickerMediaInfo::text(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    auto* text = std::get_if<std::string>(&it->second);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

nlohmann::json UIImagePickerMediaInfo::dictionary(const std::string& key) const {
    auto it = values_.find(key);
    // A null pointer converts to a JSON null. A missing key, a value of another type and an empty
    // pointer therefore all look alike to the caller; otherwise it gets a copy.
    if (it == values_.end()) return nullptr;
    auto* json = std::get_if<std::shared_ptr<const nlohmann::json>>(&it->second);
    return json && *json ? **json : nlohmann::json();
}

// ---- picker ----

UIImagePickerController::UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    if (sourceType == UIImagePickerControllerSourceType::Camera) return yv::CameraDevice::shared().available;
    // Both the photo library and the saved photos album depend on this one flag.
    return yv::PhotoLibrary::shared().available;
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
    // An unavailable source is ignored without a report, so the earlier one stays in force.
    if (!isSourceTypeAvailable(sourceType) || sourceType == sourceType_) return;
    sourceType_ = sourceType;
    // Before the first load there are no pages, and viewDidLoad will install them for the new
    // source. After that they have to be replaced at once.
    if (!viewControllers().empty()) installPages();
}

void UIImagePickerController::setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) {
    pickerDelegate_ = delegate;
    // The same object also serves as the navigation delegate if it implements that interface; if
    // not, the cast gives null and the base class is left with none.
    UINavigationController::setDelegate(std::dynamic_pointer_cast<UINavigationControllerDelegate>(delegate));
}

void UIImagePickerController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    // Skipped when pages are already there, so loading the view does not replace them.
    if (viewControllers().empty()) installPages();
}

void UIImagePickerController::installPages() {
    switch (sourceType_) {
        case UIImagePickerControllerSourceType::Camera:
            // The camera page draws its own buttons; the other sources turn the bar back on, as
            // the source may change from camera to one of them.
            setNavigationBarHidden(true);
            setViewControllers({std::make_shared<CameraPage>(this)});
            break;
        case UIImagePickerControllerSourceType::SavedPhotosAlbum: {
            setNavigationBarHidden(false);
            std::vector<yv::PhotoLibrary::Album> albums;
            // Only looks at the status and does not ask. Without permission albums stays empty, so
            // that case and a library with no albums both lead to the list page below.
            if (yv::PhotoLibrary::shared().permission.status() == Status::Authorized)
                albums = yv::PhotoLibrary::shared().albums();
            if (!albums.empty())
                setViewControllers({std::make_shared<PhotoGridPage>(this, albums.front())});
            else
                setViewControllers({std::make_shared<AlbumListPage>(this)});  // shows the notice or asks
            break;
        }
        case UIImagePickerControllerSourceType::PhotoLibrary:
            setNavigationBarHidden(false);
            setViewControllers({std::make_shared<AlbumListPage>(this)});
            break;
    }
}

std::shared_ptr<UIBarButtonItem> UIImagePickerController::makeCancelItem(yv::Badge<UIImagePickerPage>) {
    return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel, self<UIImagePickerController>(),
                                             &UIImagePickerController::cancel);
}

void UIImagePickerController::finish(const UIImagePickerMediaInfo& info) {
    // The delegate may let go of the last reference to the picker during the call; this one keeps
    // it alive until the method returns.
    auto keep = self<UIImagePickerController>();
    if (auto d = delegate()) {
        d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
        // With a delegate the picker stays up; dismissing it is left to the delegate.
        return;
    }
    if (presentingViewController()) dismissViewControllerAnimated(true);
}

void UIImagePickerController::cancel() {
    auto keep = self<UIImagePickerController>();
    // A delegate that does not implement the cancel interface counts as none here, so the picker
    // dismisses itself. In finish any delegate is enough.
    if (auto canceller = std::dynamic_pointer_cast<UIImagePickerControllerCancelDelegate>(delegate())) {
        canceller->imagePickerControllerDidCancel(this);
        return;
    }
    if (presentingViewController()) dismissViewControllerAnimated(true);
}

// Takes and reports a picture in one step, without the choice between using and retaking it. It
// does not ask for permission: unless that has been granted and the camera is the source, it
// returns false and nothing is counted.
bool UIImagePickerController::takePicture() {
    if (sourceType_ != UIImagePickerControllerSourceType::Camera || !yv::CameraDevice::shared().available ||
        yv::CameraDevice::shared().permission.status() != Status::Authorized)
        return false;
    auto& camera = yv::CameraDevice::shared();
    ++camera.shots;
    finish(CameraPage::infoFor(camera.capture()));
    return true;
}

bool UIImagePickerController::simulatePickPhoto(size_t albumIndex, size_t photoIndex) {
    // Loads the view if needed, so that viewDidLoad has installed the pages before the first one
    // is examined.
    view();
    if (viewControllers().empty() || yv::PhotoLibrary::shared().permission.status() != Status::Authorized) return false;
    if (auto grid = std::dynamic_pointer_cast<PhotoGridPage>(viewControllers().front()))
        return albumIndex == 0 && grid->pick(photoIndex);
    const auto albums = yv::PhotoLibrary::shared().albums();
    if (albumIndex >= albums.size()) return false;
    auto grid = std::make_shared<PhotoGridPage>(this, albums[albumIndex]);
    // Pushed without animation, leaving the same stack as a tap on the album would, before the
    // photo is picked.
    pushViewController(grid, false);
    return grid->pick(photoIndex);
}

// Takes the same path as the cancel item in the navigation bar.
void UIImagePickerController::simulateCancel() { cancel(); }
