/*
 * Tests the photo albums on disk, the assets library that lists them, the privacy permissions and
 * the image picker for albums and camera. The tests act as an application would, enumerating
 * groups, asking for access, picking pictures and tapping buttons, and then check what the blocks
 * and delegates heard. Answers to enumerations and access requests are pending work, so the clock
 * is advanced, often by 0, before they are read; a picked picture reaches the delegate within the
 * call. The photo library and the camera are shared objects whose permissions are set before the
 * client is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/clients/ALAsset.h"
#include "platform/clients/ALAssetsLibrary.h"
#include "platform/clients/AVCaptureDevice.h"
#include "platform/clients/CameraDevice.h"
#include "platform/clients/PhotoLibrary.h"
#include "platform/clients/PrivacyPermission.h"
#include "platform/clients/UIImagePickerController.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/clients/ClientsTestSupport.h"
#include "tests/support/KeyWindow.h"

using clientstest::advance;
using Status = yv::PrivacyPermission::Status;
namespace fs = std::filesystem;

namespace {
// What one enumeration reported. It finishes either with `ended` or with `failure`, and the
// permission test checks that the two exclude each other.
struct Enumeration {
    std::vector<std::string> groups;  // "<name>/<type>/<count>"
    bool ended = false;
    std::optional<NSError> failure;
};

Enumeration enumerate(const std::shared_ptr<ALAssetsLibrary>& library, ALAssetsGroupType types = ALAssetsGroupAll) {
    // Shared with both blocks because they run after enumerateGroupsWithTypes has returned; a
    // block that ran even later would still write to a living object.
    auto result = std::make_shared<Enumeration>();
    library->enumerateGroupsWithTypes(
        types,
        [result](const std::shared_ptr<ALAssetsGroup>& group, bool*) {
            // A null group is the end marker, so it must be caught before the group is used.
            if (!group) {
                result->ended = true;
                return;
            }
            // Set before counting, because numberOfAssets counts what the filter lets through.
            group->setAssetsFilter(ALAssetsFilter::allPhotos());
            result->groups.push_back(
                group->valueForProperty(ALAssetsGroupPropertyName).get<std::string>() + "/" +
                std::to_string(group->valueForProperty(ALAssetsGroupPropertyType).get<uint32_t>()) + "/" +
                std::to_string(group->numberOfAssets()));
        },
        [result](const NSError& error) { result->failure = error; });
    EXPECT_TRUE(result->groups.empty() && !result->failure) << "the answer comes later";
    // Advancing by 0 is enough even when the user has to be asked first, as the permission's
    // default answer delay adds no time.
    advance(0);
    return *result;
}

// Records what the picker tells; takes the cancel operation when `cancels`.
class PickerLog : public NSObject, public UIImagePickerControllerDelegate {
public:
    std::vector<UIImagePickerMediaInfo> picked;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController*,
                                                            const UIImagePickerMediaInfo& info) override {
        picked.push_back(info);
    }
};
// The cancel callback belongs to an interface of its own, so a delegate can do without it.
// PickerLog does, which lets a test see what the picker does on its own.
class CancellingPickerLog : public PickerLog, public UIImagePickerControllerCancelDelegate {
public:
    int cancelled = 0;
    void imagePickerControllerDidCancel(UIImagePickerController*) override { ++cancelled; }
};

// A window whose root controller presents the picker.
struct Presenter {
    // Must stay declared before `window`: members are initialized in the order of declaration, and
    // the window's initializer uses the root.
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<UIWindow> window = testenv::keyWindow(root);
    void present(const std::shared_ptr<UIImagePickerController>& picker) {
        // Presented without animation; the advance by 0 then lets pending work, such as filling
        // the album list, finish before the test looks at the views.
        root->presentViewController(picker, false);
        advance(0);
    }
};
}  // namespace

TEST(PhotoLibrary, FirstUseFillsTheAlbumsWithDemoPicturesOnce) {
    // Depends on starting without a photo folder; the first call of albums() creates and fills it.
    EXPECT_FALSE(fs::exists(yv::PhotoLibrary::folder()));
    auto albums = yv::PhotoLibrary::shared().albums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].name, "相机胶卷");
    EXPECT_TRUE(albums[0].cameraRoll);
    EXPECT_EQ(albums[0].files.size(), 6u);
    EXPECT_EQ(fs::path(albums[0].files[0]).filename(), "IMG_0001.JPG");
    EXPECT_EQ(albums[1].name, "悠维");
    EXPECT_EQ(albums[1].files.size(), 2u);
    // Index 2 is the third picture, IMG_0003.JPG, since the file names count from 1.
    auto picture = UIImage::imageWithContentsOfFile(albums[0].files[2]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), CGSizeMake(600, 800)) << "every third one is upright";

    // Emptied by the user, the camera roll stays empty; a new album folder shows.
    for (const auto& f : albums[0].files) fs::remove(f);
    // Written straight to disk: albums() has to notice the change without a reset, so it cannot
    // rely on what it returned before.
    fs::create_directories(yv::PhotoLibrary::albumsFolder() + "/A");
    fs::copy_file(albums[1].files[0], yv::PhotoLibrary::albumsFolder() + "/A/x.jpeg");
    // Folder A now holds two files, yet its album must count one.
    std::ofstream(yv::PhotoLibrary::albumsFolder() + "/A/notes.txt") << "not a picture";
    albums = yv::PhotoLibrary::shared().albums();
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_TRUE(albums[0].files.empty());
    // The new album takes the place after the camera roll, which stays first although it is empty.
    EXPECT_EQ(albums[1].name, "A");
    EXPECT_EQ(albums[1].files.size(), 1u);
}

TEST(ALAssetsLibrary, GroupsAssetsAndTheirPictures) {
    auto library = std::make_shared<ALAssetsLibrary>();
    const auto result = enumerate(library);
    // Each entry is name, type and count: type 16 is the saved photos group, type 2 an ordinary
    // album.
    EXPECT_EQ(result.groups, (std::vector<std::string>{"相机胶卷/16/6", "悠维/2/2"}));
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(enumerate(library, ALAssetsGroupSavedPhotos).groups, (std::vector<std::string>{"相机胶卷/16/6"}));

    const auto album = yv::PhotoLibrary::shared().albums()[0];
    // Built directly from the album's files, so its enumeration runs inside the call and needs
    // neither the clock nor a permission.
    ALAssetsGroup group(album.name, ALAssetsGroupSavedPhotos, album.files);
    std::vector<std::shared_ptr<ALAsset>> assets;
    uint64_t lastIndex = 0;
    group.enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& asset, uint64_t index, bool*) {
        // The block runs seven times for six pictures. The closing call has a null asset, which
        // must be kept out of the list, and leaves NSNotFound in lastIndex.
        if (asset) assets.push_back(asset);
        lastIndex = index;
    });
    ASSERT_EQ(assets.size(), 6u);
    EXPECT_EQ(lastIndex, ALAssetsGroup::NSNotFound) << "the last call carries no asset";
    group.setAssetsFilter(ALAssetsFilter::allVideos());
    // The filter applies to a group that has already been enumerated: the album holds photos only,
    // so asking for videos leaves nothing.
    EXPECT_EQ(group.numberOfAssets(), 0);

    const auto& asset = assets[2];
    EXPECT_EQ(asset->valueForProperty(ALAssetPropertyType), ALAssetTypePhoto);
    const auto urls = asset->valueForProperty(ALAssetPropertyURLs);
    ASSERT_TRUE(urls.is_object() && urls.contains("public.jpeg"));
    // The id is the file name without its extension and ext is the extension, so IMG_0003.JPG
    // becomes id=IMG_0003&ext=JPG.
    EXPECT_EQ(urls["public.jpeg"], "assets-library://asset/asset.JPG?id=IMG_0003&ext=JPG");
    EXPECT_TRUE(asset->valueForProperty(ALAssetPropertyDate).is_number());
    EXPECT_TRUE(asset->valueForProperty("unknown").is_null());
    auto thumbnail = asset->thumbnail();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), CGSizeMake(75, 75));
    // 75 points drawn with 150 pixels, which is two pixels to a point.
    EXPECT_EQ(thumbnail->pixelWidth(), 150);
    auto full = asset->defaultRepresentation()->fullScreenImage();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), CGSizeMake(600, 800)) << "smaller than the screen: kept";
    EXPECT_EQ(asset->defaultRepresentation()->filename(), "IMG_0003.JPG");
    EXPECT_GT(asset->defaultRepresentation()->size(), 1000);
    // The video filter is still set here, so the poster picture does not depend on the filter.
    EXPECT_TRUE(group.posterImage());
}

TEST(ALAssetsLibrary, PermissionStates) {
    struct Case {
        const char* name;
        Status status;
        bool answerWhenAsked;
        std::optional<int64_t> error;
        ALAuthorizationStatus after;
    };
    const Case cases[] = {
        {"authorized", Status::Authorized, true, std::nullopt, ALAuthorizationStatusAuthorized},
        {"denied", Status::Denied, true, ALAssetsLibraryAccessUserDeniedError, ALAuthorizationStatusDenied},
        {"restricted", Status::Restricted, true, ALAssetsLibraryAccessGloballyDeniedError,
         ALAuthorizationStatusRestricted},
        {"asked, allowed", Status::NotDetermined, true, std::nullopt, ALAuthorizationStatusAuthorized},
        {"asked, refused", Status::NotDetermined, false, ALAssetsLibraryAccessUserDeniedError,
         ALAuthorizationStatusDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& photos = yv::PhotoLibrary::shared();
        // Comes first, because it would undo the permission set on the next lines.
        photos.resetForTesting();
        photos.permission.setStatus(c.status);
        photos.permission.answerWhenAsked = c.answerWhenAsked;
        const auto result = enumerate(std::make_shared<ALAssetsLibrary>());
        // Without a failure both sides are empty optionals and compare equal, so one check serves
        // the allowed and the refused cases.
        EXPECT_EQ(result.failure ? std::optional<int64_t>(result.failure->code) : std::nullopt, c.error);
        // When nothing failed this compares the constant with itself; it tests something only in
        // the failing cases.
        EXPECT_EQ(result.failure ? result.failure->domain : ALAssetsLibraryErrorDomain, ALAssetsLibraryErrorDomain);
        EXPECT_EQ(result.ended, !c.error);
        EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), c.after);
    }
    // A library that is gone hears nothing.
    bool heard = false;
    // The library is a temporary and is destroyed at the end of this statement, before the clock
    // moves, so the pending answer finds it gone.
    std::make_shared<ALAssetsLibrary>()->enumerateGroupsWithTypes(
        ALAssetsGroupAll, [&](auto&, bool*) { heard = true; }, [&](auto&) { heard = true; });
    advance(1);
    EXPECT_FALSE(heard);
}

TEST(AVCaptureDevice, CameraAndMicrophonePermissions) {
    auto& camera = yv::CameraDevice::shared();
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusAuthorized);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusAuthorized);
    // A media type without a permission of its own reads as not determined, and asking for it
    // below is answered with no.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType("text"), AVAuthorizationStatusNotDetermined);
    std::vector<std::string> answers;
    auto record = [&answers](const char* what) {
        return [&answers, what](bool granted) { answers.push_back(std::string(what) + (granted ? ":yes" : ":no")); };
    };
    camera.permission.setStatus(Status::NotDetermined);
    camera.permission.answerWhenAsked = false;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, record("video"));
    // Restricted is already settled, so the request that follows is refused without a question to
    // the user.
    AVCaptureDevice::permissionForMediaType(AVMediaTypeAudio)->setStatus(Status::Restricted);
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, record("audio"));
    AVCaptureDevice::requestAccessForMediaType("text", record("text"));
    EXPECT_TRUE(answers.empty());
    advance(0);
    // Video was asked first and is heard last: it has to wait for the user's answer, while the
    // other two are refused without one.
    EXPECT_EQ(answers, (std::vector<std::string>{"audio:no", "text:no", "video:no"}));
    // The refusal is stored in the camera's permission, the same object the test configured above,
    // so the status now reads denied.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);
    EXPECT_EQ(camera.permission.promptsShown(), 1);
}

// A permission reset (assigned its defaults again) or gone while the user was being asked: the
// owed answer reaches neither it nor its successor, which is not determined until asked itself.
TEST(PrivacyPermission, AnAnswerOwedToAReplacedOrGonePermissionIsDropped) {
    std::vector<std::string> heard;
    yv::PrivacyPermission permission;
    // The delay keeps the answer outstanding while the permission is replaced below.
    permission.answerDelay = 1;
    permission.request([&](Status s) { heard.push_back("replaced:" + std::to_string(static_cast<int>(s))); });
    // The object keeps its address, so a pending answer that checked merely whether the permission
    // still exists would reach the successor. It has to be tied to the state that asked.
    permission = yv::PrivacyPermission();
    auto gone = std::make_unique<yv::PrivacyPermission>();
    gone->answerDelay = 1;
    gone->request([&](Status) { heard.push_back("gone"); });
    gone.reset();
    // Two seconds pass both one-second delays, so either answer would have come by now.
    advance(2);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(permission.status(), Status::NotDetermined);
    EXPECT_EQ(permission.promptsShown(), 0);
    // The successor asks for itself, once, and hears its own answer.
    permission.request([&](Status s) { heard.push_back("own:" + std::to_string(static_cast<int>(s))); });
    advance(0);
    EXPECT_EQ(heard, std::vector<std::string>{"own:3"});
    EXPECT_EQ(permission.promptsShown(), 1);
}

TEST(UIImagePickerController, PickingFromTheAlbums) {
    Presenter presenter;
    auto picker = std::make_shared<UIImagePickerController>();
    auto log = std::make_shared<PickerLog>();
    picker->setDelegate(log);
    presenter.present(picker);
    EXPECT_EQ(picker->topViewController()->title(), "照片");
    const std::string dump = picker->topViewController()->view()->recursiveDescription();
    EXPECT_NE(dump.find("相机胶卷 (6)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("悠维 (2)"), std::string::npos);

    // Both numbers count from 0: album 1 is the second one and picture 1 its second picture,
    // IMG_0102.
    ASSERT_TRUE(picker->simulatePickPhoto(1, 1));
    ASSERT_EQ(log->picked.size(), 1u);
    const auto& info = log->picked[0];
    EXPECT_EQ(info.text(UIImagePickerControllerMediaType), kUTTypeImage);
    EXPECT_EQ(info.text(UIImagePickerControllerReferenceURL), "assets-library://asset/asset.JPG?id=IMG_0102&ext=JPG");
    auto image = info.image(UIImagePickerControllerOriginalImage);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(640, 480)) << "fitted into the screen's 640 pixels";
    // The accessors go by the kind of value: a key that is present but holds another kind gives
    // nothing, just as a missing key does.
    EXPECT_FALSE(info.image(UIImagePickerControllerMediaType)) << "a text is not a picture";
    EXPECT_FALSE(info.text("missing"));
    // Picking also opens the album, so its title has replaced that of the album list.
    EXPECT_EQ(picker->topViewController()->title(), "悠维");
    // The camera roll has six pictures, numbered 0 to 5, so 6 is one past the end; album 7 does
    // not exist either.
    EXPECT_FALSE(picker->simulatePickPhoto(0, 6));
    EXPECT_FALSE(picker->simulatePickPhoto(7, 0));
    EXPECT_EQ(presenter.root->presentedViewController(), picker) << "the delegate dismisses it";
}

TEST(UIImagePickerController, TappingAnAlbumAndAPicture) {
    Presenter presenter;
    auto picker = std::make_shared<UIImagePickerController>();
    // Set before presenting: this source opens directly on the camera roll's pictures instead of
    // the list of albums.
    picker->setSourceType(UIImagePickerControllerSourceType::SavedPhotosAlbum);
    auto log = std::make_shared<PickerLog>();
    picker->setDelegate(log);
    presenter.present(picker);
    EXPECT_EQ(picker->topViewController()->title(), "相机胶卷");
    auto grid = picker->topViewController()->view();
    std::shared_ptr<UIButton> third;
    // A std::function because the lambda calls itself; it captures its own variable by reference.
    std::function<void(const std::shared_ptr<UIView>&)> find = [&](const std::shared_ptr<UIView>& v) {
        // Tags count from 1, so tag 3 belongs to the picture at index 2. The cast gives null for a
        // view that is no button, and the assertion after the search catches that.
        if (v->tag() == 3) third = std::dynamic_pointer_cast<UIButton>(v);
        for (auto& s : v->subviews()) find(s);
    };
    find(grid);
    ASSERT_TRUE(third);
    // Cells are 75 wide with gaps of 4, so the third starts at 4 + 2 * (75 + 4) = 162.
    EXPECT_EQ(third->frame(), CGRectMake(162, 4, 75, 75));
    third->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(log->picked.size(), 1u);
    EXPECT_EQ(log->picked[0].text(UIImagePickerControllerReferenceURL),
              "assets-library://asset/asset.JPG?id=IMG_0003&ext=JPG");
}

TEST(UIImagePickerController, CancellingDismissesWhenTheDelegateDoesNot) {
    for (const bool delegateCancels : {true, false}) {
        SCOPED_TRACE(delegateCancels ? "the delegate takes the cancel" : "the picker dismisses itself");
        Presenter presenter;
        auto picker = std::make_shared<UIImagePickerController>();
        auto cancelling = std::make_shared<CancellingPickerLog>();
        auto plain = std::make_shared<PickerLog>();
        // The branches pass each delegate with its own type; a conditional expression would turn
        // both into a pointer to PickerLog.
        if (delegateCancels)
            picker->setDelegate(cancelling);
        else
            picker->setDelegate(plain);
        presenter.present(picker);
        picker->simulateCancel();
        advance(1);
        EXPECT_EQ(cancelling->cancelled, delegateCancels ? 1 : 0);
        // The picker is still presented exactly when the delegate took the cancel, because
        // dismissing is then the delegate's task and this one does not do it.
        EXPECT_EQ(presenter.root->presentedViewController() != nullptr, delegateCancels);
    }
}

TEST(UIImagePickerController, TheCameraGivesAGeneratedPicture) {
    EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
    Presenter presenter;
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceType::Camera);
    auto log = std::make_shared<PickerLog>();
    picker->setDelegate(log);
    presenter.present(picker);
    EXPECT_TRUE(picker->isNavigationBarHidden());
    ASSERT_TRUE(picker->takePicture());
    ASSERT_EQ(log->picked.size(), 1u);
    auto image = log->picked[0].image(UIImagePickerControllerOriginalImage);
    ASSERT_TRUE(image);
    // Right says that the picture has to be turned to stand upright; size() already gives the
    // upright 960 x 1280.
    EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Right);
    EXPECT_EQ(image->size(), CGSizeMake(960, 1280));
    // A photo has no transparent pixel, not even where the landscape's shapes meet.
    const auto& pixels = image->pixels();
    // Alpha is the top byte: 0xFF123456 shifted by 24 leaves 0xFF and passes, 0x80123456 leaves
    // 0x80 and is counted.
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0xFF; }), 0);
    // 6 is the EXIF value for the same turn as UIImageOrientation::Right, so the metadata and the
    // image must agree.
    EXPECT_EQ(log->picked[0].dictionary(UIImagePickerControllerMediaMetadata)["Orientation"], 6);
    // A picture just taken is no asset of the library, so there is nothing to refer to.
    EXPECT_FALSE(log->picked[0].contains(UIImagePickerControllerReferenceURL));
    EXPECT_EQ(yv::CameraDevice::shared().shots, 1);

    // The shutter, the preview and "使用照片".
    const std::string dump = picker->topViewController()->view()->recursiveDescription();
    // Found by their order among the subviews, not by title, so a change in the order in which the
    // view adds them breaks the checks below.
    std::vector<std::shared_ptr<UIButton>> buttons;
    for (auto& v : picker->topViewController()->view()->subviews())
        if (auto b = std::dynamic_pointer_cast<UIButton>(v)) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 3u) << dump;  // left, right, shutter
    EXPECT_TRUE(buttons[1]->isHidden());
    EXPECT_FALSE(buttons[2]->isHidden());
    // The shutter leads to the preview: it hides itself, and the left and right buttons now offer
    // to retake or to use the picture.
    buttons[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(buttons[0]->currentTitle(), "重拍");
    EXPECT_FALSE(buttons[1]->isHidden());
    EXPECT_TRUE(buttons[2]->isHidden());
    buttons[1]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // One picture from takePicture and one from the confirmed preview; the shutter alone reports
    // nothing.
    EXPECT_EQ(log->picked.size(), 2u);
}

TEST(UIImagePickerController, CameraAvailabilityAndPermission) {
    auto& camera = yv::CameraDevice::shared();
    camera.available = false;
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera));
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceType::Camera);
    // The refused source leaves the earlier one in place, so takePicture below has no camera to
    // use.
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary) << "refused";
    EXPECT_FALSE(picker->takePicture());

    camera.available = true;
    // Present but not permitted differs from absent: the picker opens on the camera and shows a
    // notice, yet takes no picture.
    camera.permission.setStatus(Status::Denied);
    Presenter presenter;
    auto log = std::make_shared<PickerLog>();
    picker->setDelegate(log);
    picker->setSourceType(UIImagePickerControllerSourceType::Camera);
    presenter.present(picker);
    EXPECT_FALSE(picker->takePicture());
    const std::string dump = picker->topViewController()->view()->recursiveDescription();
    EXPECT_NE(dump.find("此应用程序没有权限访问您的相机"), std::string::npos) << dump;
    EXPECT_TRUE(log->picked.empty());

    // Photos denied: the albums' notice, nothing to pick.
    yv::PhotoLibrary::shared().permission.setStatus(Status::Denied);
    auto library = std::make_shared<UIImagePickerController>();
    // Asking for the view loads the picker without presenting it in a window.
    library->view();
    auto albums = library->topViewController()->view();
    // The notice appears once the pending answer about the permission has arrived, so the text is
    // read after this.
    advance(0);
    EXPECT_NE(albums->recursiveDescription().find("此应用程序没有权限访问您的照片或视频"), std::string::npos);
    EXPECT_FALSE(library->simulatePickPhoto(0, 0));
}

TEST(UIImagePickerController, ADelegateThatWentAwayHearsNothing) {
    Presenter presenter;
    auto picker = std::make_shared<UIImagePickerController>();
    {
        auto log = std::make_shared<PickerLog>();
        // The log is destroyed at the end of this block, so the picker must not count on its
        // delegate being alive.
        picker->setDelegate(log);
    }
    presenter.present(picker);
    EXPECT_TRUE(picker->simulatePickPhoto(0, 0));  // nobody to tell: the picker closes itself
    // Gives the picker time to finish dismissing itself before the root is checked.
    advance(1);
    EXPECT_FALSE(presenter.root->presentedViewController());
}
