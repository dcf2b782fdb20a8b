#pragma once
// The remote-image download manager of the picture views: a memory cache in front of the
// picture download layer (TMWebImageLoader, its global queue of at most 30 requests and the
// "image" download cache).
//
// - imageWithURL looks a picture up synchronously: the memory cache first, then the "image"
//   download cache on disk (a fresh entry that decodes); a picture found on disk enters the
//   memory cache. Nothing is sent.
// - downloadWithURL loads a picture for a delegate. One download runs per URL, shared by every
//   delegate that asks for it; each hears webImageManagerDidFinishWithImage once, on the main
//   thread, in the order they asked. A failed download tells only delegates that also derive
//   from RemoteImageManagerFailureDelegate; the others hear nothing (their placeholder stays).
// - cancelForDelegate forgets every download of one delegate; a download nobody waits for any
//   more is stopped.
// - The memory cache keeps the most recently used pictures up to a budget of pixel bytes, and
//   finds besides any picture it handed out that something still holds (a view showing it):
//   such a picture is in memory anyway, so the budget serves only the pictures of screens left
//   (a second visit shows them without decoding). A memory warning empties it.
//
// Delegates are held weakly: one that is gone hears nothing. Main thread only.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class UIImage;
class TMWebImageLoader;

namespace yv {

class RemoteImageManager;

class RemoteImageManagerDelegate {
public:
    virtual ~RemoteImageManagerDelegate() = default;
    virtual void webImageManagerDidFinishWithImage(RemoteImageManager* manager, const std::shared_ptr<UIImage>& image,
                                                   const std::string& URL) = 0;
};

// The optional failure report: `error` is the transfer's error, or nothing when the answer was
// no picture.
class RemoteImageManagerFailureDelegate {
public:
    virtual ~RemoteImageManagerFailureDelegate() = default;
    virtual void webImageManagerDidFailWithError(RemoteImageManager* manager, const std::string& URL,
                                                 const std::optional<NSError>& error) = 0;
};

class RemoteImageManager : public NSObject {
public:
    using Success = std::function<void(const std::shared_ptr<UIImage>& image)>;
    using Failure = std::function<void(const std::optional<NSError>& error)>;

    // 8 MB of decoded pixels, about three full screens' (640 × 1136 × 4 bytes): the pictures of the
    // screens just left, which nothing else holds any more, so that going back or scrolling back
    // shows them without decoding them again on the main thread.
    static constexpr size_t kDefaultMemoryBudget = 8u << 20;

    static std::shared_ptr<RemoteImageManager> sharedManager();
    // The shared manager when it has been made, else null (views going away).
    static std::shared_ptr<RemoteImageManager> existingSharedManager();
    // Forgets the shared manager, its downloads and its memory cache (tests).
    static void resetSharedManagerForTesting();

    RemoteImageManager();
    ~RemoteImageManager() override;

    // The cached picture for the URL (memory, then disk), or null.
    std::shared_ptr<UIImage> imageWithURL(const std::string& URL);
    // Starts (or joins) the download of the URL for the delegate. An empty URL does nothing.
    // Asking again for the same URL and delegate adds nothing.
    void downloadWithURL(const std::string& URL, const std::shared_ptr<RemoteImageManagerDelegate>& delegate);
    // The same with callbacks in place of a delegate; `success` and `failure` (either may be
    // empty) are kept until the download ends and cannot be cancelled.
    void downloadWithURL(const std::string& URL, Success success, Failure failure);
    void cancelForDelegate(const RemoteImageManagerDelegate* delegate);

    // Memory cache.
    void storeImage(const std::shared_ptr<UIImage>& image, const std::string& URL);
    void clearMemory();
    size_t memoryCacheCount() const { return memory_.size(); }
    size_t memoryCacheBytes() const { return memoryBytes_; }
    size_t memoryBudget() const { return budget_; }
    void setMemoryBudget(size_t bytes);

    // Downloads running now, and the delegates waiting on one URL (tests and dumps).
    size_t runningDownloadCount() const { return downloads_.size(); }
    size_t waitingCount(const std::string& URL) const;

private:
    struct Waiter {
        std::weak_ptr<RemoteImageManagerDelegate> delegate;
        const RemoteImageManagerDelegate* key = nullptr;  // identity for cancelling; null for callbacks
        Success success;
        Failure failure;
    };
    struct Download;

    void startDownload(const std::string& URL, Waiter waiter);
    void downloadFinished(const std::string& URL, const std::shared_ptr<UIImage>& image);
    void downloadFailed(const std::string& URL, const std::optional<NSError>& error);
    std::shared_ptr<UIImage> memoryLookup(const std::string& URL);
    void trimMemory();
    void observeMemoryWarnings();

    struct Entry {
        std::shared_ptr<UIImage> image;
        size_t bytes = 0;
        std::list<std::string>::iterator use;
    };
    std::map<std::string, Entry> memory_;
    std::list<std::string> recency_;  // most recently used first
    // Every picture stored, while something holds it (the budget let it go, a view did not);
    // dead entries are swept as the map doubles.
    std::map<std::string, std::weak_ptr<UIImage>> held_;
    size_t heldSweepAt_ = 64;
    size_t memoryBytes_ = 0;
    size_t budget_ = kDefaultMemoryBudget;
    std::map<std::string, std::shared_ptr<Download>> downloads_;
    bool observing_ = false;
};

}  // namespace yv
