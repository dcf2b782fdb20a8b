/*
 * Judges a file by its first bytes and fills the root view with either a picture or read-only
 * text. Loading the view runs the reload, which drops the old subview, asks the data source for
 * the count and then the path, and builds the new one. Because the old subview goes first, each
 * early return leaves the page empty.
 */
#include "platform/uikit/QLPreviewController.h"

#include <filesystem>
#include <fstream>

#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITextView.h"

namespace {
constexpr size_t kSniffBytes = 4096;

std::string readPrefix(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit fills only part of the buffer; without the trim its leftover
    // NULs would make isText refuse it.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool isPicture(const std::string& head) {
    return head.starts_with("\x89PNG") || head.starts_with("\xFF\xD8\xFF") || head.starts_with("GIF8") ||
           head.starts_with("BM");
}

// The bytes cut at a character boundary: a prefix read from a longer file may end inside a
// UTF-8 sequence.
std::string wholeCharacters(std::string bytes) {
    size_t end = bytes.size();
    size_t back = 0;
    while (end > 0 && back < 4 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) {
        --end;
        ++back;
    }
    // `end` now sits just past the last lead byte. For "a" E2 82 it is 2, the tail E2 82 is
    // incomplete, and only "a" is kept; a complete E2 82 AC stays.
    if (end > 0 && (static_cast<unsigned char>(bytes[end - 1]) & 0x80)) {
        const std::string last = bytes.substr(end - 1);
        if (!yv::Text::isValidUTF8(last)) bytes.resize(end - 1);
    }
    return bytes;
}

bool isText(const std::string& head) {
    // NUL is valid UTF-8, so the check below would let it through.
    if (head.find('\0') != std::string::npos) return false;
    return yv::Text::isValidUTF8(wholeCharacters(head));
}
}  // namespace

bool QLPreviewController::canPreviewItem(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::string head = readPrefix(path, kSniffBytes);
    if (isPicture(head)) return true;
    return isText(head);
}

void QLPreviewController::viewDidLoad() { reloadData(); }

void QLPreviewController::reloadData() {
    // The superview holds its subviews too, so resetting the pointer alone would leave the old one
    // showing.
    if (textView_) textView_->removeFromSuperview();
    if (imageView_) imageView_->removeFromSuperview();
    textView_.reset();
    imageView_.reset();
    auto source = dataSource();
    if (!source) return;
    const int64_t count = source->numberOfPreviewItemsInPreviewController(this);
    // With a count of 0 even index 0 is refused, so the source is never asked for a missing item.
    if (currentPreviewItemIndex < 0 || currentPreviewItemIndex >= count) return;
    const std::string path = source->previewControllerPreviewItemAtIndex(this, currentPreviewItemIndex);
    if (!canPreviewItem(path)) return;
    auto root = view();
    const std::string head = readPrefix(path, kSniffBytes);
    if (isPicture(head)) {
        auto picture = UIImage::imageWithContentsOfFile(path);
        // A picture signature whose data does not decode ends here and is not tried as text.
        if (!picture) return;
        imageView_ = std::make_shared<UIImageView>(root->bounds());
        imageView_->setImage(picture);
        imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
        imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->addSubview(imageView_);
        return;
    }
    textView_ = std::make_shared<UITextView>(root->bounds());
    textView_->editable = false;
    textView_->setFont(UIFont::systemFontOfSize(12));
    textView_->setBackgroundColor(UIColor::clearColor());
    textView_->setTextColor(UIColor::whiteColor());
    textView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Read again because `head` stops at 4096 bytes; this longer cut can also split a character.
    textView_->setText(wholeCharacters(readPrefix(path, kTextLimit)));
    root->addSubview(textView_);
}
