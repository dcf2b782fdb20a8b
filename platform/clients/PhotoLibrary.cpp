/*
 * Serves photo albums out of plain folders in the sandbox. albums() takes the lock, fills the
 * folders if the library does not exist yet, and then reads the disk afresh, so pictures added
 * between two calls show up in the second. The permission and the availability flag are only kept
 * here: albums() does not look at them, so a caller that has to respect them checks them itself.
 */
#include "platform/clients/PhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/clients/DemoPictures.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/UIImage.h"

namespace fs = std::filesystem;

namespace yv {

namespace {
// The extension is compared in lower case, so IMG_0001.JPG counts as a picture.
bool isPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Reports no errors: a folder that is missing or cannot be opened gives an empty list, and a
// failure part of the way ends the list there. The sort is needed because a directory is iterated
// in no particular order.
std::vector<std::string> picturesIn(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isPicture(it->path())) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// An image that encodes to no bytes leaves no file behind and gives false.
bool writeJPEG(const UIImage& image, const std::string& path) {
    const auto bytes = image.jpegData(0.85);
    return !bytes.empty() &&
           Files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Padding to four digits makes name order the same as number order: 1 gives IMG_0001.JPG and 101
// gives IMG_0101.JPG.
std::string numbered(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
    return name;
}

// The first six go to the camera roll and the last two to the demo album, so the loops that fill
// the library depend on there being eight.
const char* const kCaptions[] = {"颐和园的早晨", "西湖黄昏", "长城夜色", "雪后初晴",
                                 "湖边散步",     "周末郊游", "悠维活动", "新年快乐"};
}  // namespace

PhotoLibrary& PhotoLibrary::shared() {
    static auto* library = new PhotoLibrary();  // lives as long as the process
    return *library;
}

PhotoLibrary::PhotoLibrary() { applyConfiguration(); }

// A configured text that parse() does not know counts as authorized. Assigning a new permission
// also drops the answers the old one still owed.
void PhotoLibrary::applyConfiguration() {
    permission = PrivacyPermission(
        PrivacyPermission::parse(AppConfig::shared().photosPermission, PrivacyPermission::Status::Authorized));
}

void PhotoLibrary::resetForTesting() {
    applyConfiguration();
    available = true;
}

std::string PhotoLibrary::folder() { return Sandbox::home() + "/Media"; }
std::string PhotoLibrary::cameraRollFolder() { return folder() + "/DCIM"; }
std::string PhotoLibrary::albumsFolder() { return folder() + "/Albums"; }

void PhotoLibrary::fillWithDemoPicturesOnce() {
    std::error_code ec;
    // The folder itself is the mark that the filling was done, so a library whose pictures were
    // all deleted stays empty. The caller holds the lock, which keeps two threads from both
    // finding the folder missing.
    if (fs::exists(folder(), ec)) return;
    Files::createPrivateFolders(cameraRollFolder());
    Files::createPrivateFolders(albumsFolder() + "/悠维");
    // Landscape and portrait pictures by turns, as a phone's camera roll has them.
    for (int i = 0; i < 6; ++i) {
        // The third and sixth pictures (i = 2 and 5) are portrait, 600 by 800.
        const bool portrait = i % 3 == 2;
        auto picture = DemoPictures::landscape(portrait ? 600 : 800, portrait ? 800 : 600, i, kCaptions[i]);
        if (picture) writeJPEG(*picture, cameraRollFolder() + "/" + numbered(i + 1));
    }
    for (int i = 0; i < 2; ++i) {
        auto picture = DemoPictures::landscape(800, 600, 6 + i, kCaptions[6 + i]);
        if (picture) writeJPEG(*picture, albumsFolder() + "/悠维/" + numbered(101 + i));
    }
}

std::vector<PhotoLibrary::Album> PhotoLibrary::albums() {
    std::lock_guard lock(mu_);
    fillWithDemoPicturesOnce();
    std::vector<Album> out;
    // The saved-photos group under the name the phone gives it in Chinese.
    out.push_back({kCameraRollName, true, cameraRollFolder(), picturesIn(cameraRollFolder())});
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(albumsFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const auto& f : folders) out.push_back({f.filename().string(), false, f.string(), picturesIn(f)});
    return out;
}

}  // namespace yv
