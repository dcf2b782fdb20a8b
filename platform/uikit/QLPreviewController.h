#pragma once
// File previews (the platform's QuickLook preview controller), for what this platform can show:
// pictures (PNG, JPEG, GIF, BMP files that decode) in an image view that fits them, and UTF-8
// text (its first kTextLimit bytes) in a read-only text view. Other files cannot be previewed.
//
// The controller asks its data source for the number of items and shows the item at
// currentPreviewItemIndex (0) when its view loads; an item it cannot show leaves the page
// empty. It reads files only; nothing is written, sent or handed to another application.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"

class QLPreviewController;
class UITextView;
class UIImageView;

class QLPreviewControllerDataSource {
public:
    virtual ~QLPreviewControllerDataSource() = default;
    virtual int64_t numberOfPreviewItemsInPreviewController(QLPreviewController* controller) = 0;
    // The item's file path.
    virtual std::string previewControllerPreviewItemAtIndex(QLPreviewController* controller, int64_t index) = 0;
};

// Every operation is optional.
class QLPreviewControllerDelegate {
public:
    virtual ~QLPreviewControllerDelegate() = default;
    virtual void previewControllerDidDismiss(QLPreviewController* controller) {}
};

class QLPreviewController : public UIViewController {
public:
    static constexpr size_t kTextLimit = 256 * 1024;

    // True for a regular file (after links) that is a picture by its first bytes, or whose
    // first bytes are UTF-8 text without NUL characters (an empty file included).
    static bool canPreviewItem(const std::string& path);

    std::shared_ptr<QLPreviewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<QLPreviewControllerDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<QLPreviewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QLPreviewControllerDelegate>& d) { delegate_ = d; }
    int64_t currentPreviewItemIndex = 0;

    void viewDidLoad() override;
    // Asks the data source again and shows the current item.
    void reloadData();

    // What shows: one of them, or neither.
    std::shared_ptr<UITextView> textView() const { return textView_; }
    std::shared_ptr<UIImageView> imageView() const { return imageView_; }

private:
    std::weak_ptr<QLPreviewControllerDataSource> dataSource_;
    std::weak_ptr<QLPreviewControllerDelegate> delegate_;
    std::shared_ptr<UITextView> textView_;
    std::shared_ptr<UIImageView> imageView_;
};
