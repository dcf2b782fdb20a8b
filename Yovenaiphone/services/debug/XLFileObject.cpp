/*
 * Lists folders and adds up folder sizes for a file browser that stays within the sandbox folder.
 * Containment is decided on resolved paths, so what counts is where a path leads and not how it is
 * spelled; a path that cannot be resolved counts as outside. contentsOfFolder makes that test
 * before it opens the folder.
 */
#include "Yovenaiphone/services/debug/XLFileObject.h"

#include <filesystem>

#include "platform/foundation/Sandbox.h"

namespace fs = std::filesystem;

namespace {
bool isHidden(const fs::path& p) { return p.filename().string().starts_with("."); }

// weakly_canonical resolves every link and ".." of the part that exists.
std::string resolved(const std::string& path) {
    std::error_code ec;
    auto p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}
}  // namespace

std::string XLFileObject::rootPath() { return resolved(yv::Sandbox::home()); }

bool XLFileObject::isInsideRoot(const std::string& path) {
    const std::string root = rootPath();
    const std::string p = resolved(path);
    if (root.empty() || p.empty()) return false;
    if (p == root) return true;
    // The closing slash keeps siblings out: with root /a/app, the path /a/app2/x does not start
    // with /a/app/. A root of / already ends in one.
    const std::string prefix = root.ends_with("/") ? root : root + "/";
    return p.starts_with(prefix);
}

std::vector<std::shared_ptr<XLFileObject>> XLFileObject::contentsOfFolder(const std::string& path) {
    std::vector<std::shared_ptr<XLFileObject>> entries;
    if (!isInsideRoot(path)) return entries;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return entries;
    for (const auto& entry : it) {
        if (isHidden(entry.path())) continue;
        std::error_code statError;
        // symlink_status describes the link itself, so a link to a folder is listed with
        // isDirectory false.
        const auto status = entry.symlink_status(statError);
        if (statError) continue;
        auto object = std::make_shared<XLFileObject>();
        object->fileName = entry.path().filename().string();
        object->urlPath = entry.path().string();
        object->isDirectory = fs::is_directory(status);
        if (fs::is_regular_file(status)) {
            std::error_code sizeError;
            const auto size = entry.file_size(sizeError);
            if (sizeError) continue;
            object->fileSize = size;
        }
        entries.push_back(std::move(object));
    }
    return entries;
}

uint64_t XLFileObject::totalBytesOfFolder() const {
    if (!isDirectory) return 0;
    uint64_t total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(urlPath, fs::directory_options::skip_permission_denied, ec);
    if (ec) return 0;
    for (auto end = fs::recursive_directory_iterator(); it != end; it.increment(ec)) {
        if (ec) break;
        if (isHidden(it->path())) {
            // Skipping the entry is not enough: without this call the next increment would still
            // go down into a hidden folder.
            it.disable_recursion_pending();
            continue;
        }
        std::error_code statError;
        // is_regular_file follows links, so links are ruled out first; otherwise the bytes of a
        // link's target would count.
        if (!it->is_symlink(statError) && it->is_regular_file(statError)) {
            const auto size = it->file_size(statError);
            if (!statError) total += size;
        }
    }
    return total;
}
