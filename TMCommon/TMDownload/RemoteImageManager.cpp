/*
 * Shares one transfer among all who ask for the same URL and keeps the decoded pictures in a
 * least-recently-used cache. startDownload enters a Download in downloads_; its loader reports
 * back to it, and it hands the outcome to downloadFinished or downloadFailed, which take it out of
 * the map before telling the waiters in order. A finished picture goes through storeImage, which
 * also takes in pictures decoded from disk. memory_, recency_ and memoryBytes_ describe the same
 * set of pictures and must change together, while held_ only observes pictures weakly. Nothing
 * here locks, so the calls must stay on one thread.
 */
#include "TMCommon/TMDownload/RemoteImageManager.h"

#include <algorithm>

#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMDownload/TMWebImageLoader.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"

namespace yv {

// One URL's download: the loader and whoever waits for its picture. It is the loader's
// delegate and passes the outcome to the manager, which it does not own.
struct RemoteImageManager::Download : NSObject, TMWebImageLoaderDelegate, TMWebImageLoaderFailureDelegate {
    std::string URL;
    // Weak because the manager owns this object through downloads_; a strong pointer would make a
    // cycle.
    std::weak_ptr<RemoteImageManager> manager;
    std::shared_ptr<TMWebImageLoader> loader;
    std::vector<Waiter> waiters;

    // A loader that outlives this object must not report to it.
    ~Download() override {
        if (loader) loader->setDelegate(nullptr);
    }
    void requestFinished(TMWebImageLoader* finished) override {
        if (auto m = manager.lock()) m->downloadFinished(URL, finished ? finished->image() : nullptr);
    }
    void requestFailed(const std::optional<NSError>& error) override {
        if (auto m = manager.lock()) m->downloadFailed(URL, error);
    }
};

namespace {
std::shared_ptr<RemoteImageManager>& sharedSlot() {
    static std::shared_ptr<RemoteImageManager> slot;
    return slot;
}

// Four bytes per pixel, widened before multiplying so that the product is not computed in a
// narrower type. A picture of 640 by 1136 costs 2,907,200 bytes.
size_t costOf(const UIImage& image) {
    return static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4;
}
}  // namespace

std::shared_ptr<RemoteImageManager> RemoteImageManager::sharedManager() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<RemoteImageManager>();
        // Done here and not in the constructor, because shared_from_this needs a shared_ptr that
        // already owns the object.
        slot->observeMemoryWarnings();
    }
    return slot;
}

std::shared_ptr<RemoteImageManager> RemoteImageManager::existingSharedManager() { return sharedSlot(); }

void RemoteImageManager::resetSharedManagerForTesting() { sharedSlot().reset(); }

RemoteImageManager::RemoteImageManager() = default;

// Waiters are told nothing when the manager goes; their transfers are just reset.
RemoteImageManager::~RemoteImageManager() {
    for (auto& [url, download] : downloads_)
        if (download->loader) download->loader->reset();
}

void RemoteImageManager::observeMemoryWarnings() {
    if (observing_) return;
    observing_ = true;
    NSNotificationCenter::defaultCenter().addObserver(shared_from_this(),
                                                      UIApplicationDidReceiveMemoryWarningNotification,
                                                      weakBind(this, &RemoteImageManager::clearMemory));
}

std::shared_ptr<UIImage> RemoteImageManager::memoryLookup(const std::string& URL) {
    auto it = memory_.find(URL);
    if (it != memory_.end()) {
        // splice moves the list node without invalidating iterators, so the entry's use stays
        // correct.
        recency_.splice(recency_.begin(), recency_, it->second.use);
        return it->second.image;
    }
    // Past the budget but still shown somewhere: the same pixels, kept again as the newest.
    auto held = held_.find(URL);
    if (held == held_.end()) return nullptr;
    auto image = held->second.lock();
    if (!image) {
        held_.erase(held);
        return nullptr;
    }
    // Storing may push older pictures out of the budget; the local pointer keeps this one alive
    // meanwhile.
    storeImage(image, URL);
    return image;
}

std::shared_ptr<UIImage> RemoteImageManager::imageWithURL(const std::string& URL) {
    if (URL.empty()) return nullptr;
    if (auto image = memoryLookup(URL)) return image;
    // The loader keeps every picture it fetched in the "image" cache for its duration; a fresh
    // copy there is the picture the next download would answer with, without the network.
    auto cached = TMURLCache::sharedImageCache()->cachedResponseForURL(URL);
    if (!cached || !cached->isFreshAt(NSDateNow())) return nullptr;
    // Decoding happens on the calling thread. Data that does not decode is not remembered, so the
    // next call tries it again.
    auto image = UIImage::imageWithData(cached->data);
    if (image) storeImage(image, URL);
    return image;
}

// Neither overload looks in the memory cache first; that is left to imageWithURL. With a null
// delegate the waiter has no key and no callbacks: the download still runs and fills the cache,
// but nobody is told and cancelForDelegate cannot stop it.
void RemoteImageManager::downloadWithURL(const std::string& URL,
                                         const std::shared_ptr<RemoteImageManagerDelegate>& delegate) {
    if (URL.empty()) return;
    Waiter waiter;
    waiter.delegate = delegate;
    waiter.key = delegate.get();
    startDownload(URL, std::move(waiter));
}

void RemoteImageManager::downloadWithURL(const std::string& URL, Success success, Failure failure) {
    if (URL.empty()) return;
    Waiter waiter;
    waiter.success = std::move(success);
    waiter.failure = std::move(failure);
    startDownload(URL, std::move(waiter));
}

void RemoteImageManager::startDownload(const std::string& URL, Waiter waiter) {
    // For a new URL this creates a null slot, which is how a first request is told from a joining
    // one.
    auto& slot = downloads_[URL];
    if (slot) {
        // Delegates that are gone wait for nothing (and their address may be a new object's).
        std::erase_if(slot->waiters, [](const Waiter& w) { return w.key && w.delegate.expired(); });
        // Only delegates are checked for duplicates. Callback waiters have no key, so asking twice
        // with callbacks gets two calls.
        if (waiter.key)
            for (const Waiter& w : slot->waiters)
                if (w.key == waiter.key) return;
        slot->waiters.push_back(std::move(waiter));
        return;
    }
    auto download = std::make_shared<Download>();
    // Entered in the map before startLoad, so that an outcome reported during that call finds its
    // download. Such an outcome erases the map node, so slot must not be used after startLoad; the
    // local pointer keeps the object alive.
    slot = download;
    download->URL = URL;
    download->manager = weakSelf<RemoteImageManager>();
    download->waiters.push_back(std::move(waiter));
    download->loader = std::make_shared<TMWebImageLoader>(URL);
    download->loader->setDelegate(download);
    download->loader->startLoad();
    // A loader refuses an address that is no URL, silently: nobody will hear of it.
    if (!download->loader->request()) downloads_.erase(URL);
}

// The pointer is only compared, not dereferenced, so a delegate may pass itself while it is being
// destroyed. Callback waiters have a null key and never match, so a download they share goes on.
void RemoteImageManager::cancelForDelegate(const RemoteImageManagerDelegate* delegate) {
    if (!delegate) return;
    for (auto it = downloads_.begin(); it != downloads_.end();) {
        auto& waiters = it->second->waiters;
        std::erase_if(waiters, [&](const Waiter& w) { return w.key == delegate; });
        if (waiters.empty()) {
            // Nobody waits for this picture any more: its transfer frees its place in the queue.
            it->second->loader->reset();
            it = downloads_.erase(it);
        } else {
            ++it;
        }
    }
}

// Delegates that have gone still count until another request for the URL sweeps them out.
size_t RemoteImageManager::waitingCount(const std::string& URL) const {
    auto it = downloads_.find(URL);
    return it == downloads_.end() ? 0 : it->second->waiters.size();
}

void RemoteImageManager::downloadFinished(const std::string& URL, const std::shared_ptr<UIImage>& image) {
    auto it = downloads_.find(URL);
    if (it == downloads_.end()) return;
    // URL refers to the string inside this Download, so the local pointer keeps that valid too.
    // With the map entry gone before the waiters are told, one of them may ask for the same URL
    // again and start a new download, and a cancel made from a callback cannot change the list
    // being walked.
    auto download = std::move(it->second);  // lives until the loader's call returns
    downloads_.erase(it);
    if (!image) return;
    // Stored before anyone is told, so a delegate that calls imageWithURL from its callback finds
    // the picture in memory.
    storeImage(image, URL);
    auto keep = self<RemoteImageManager>();  // a delegate may drop the last outside reference
    for (const Waiter& w : download->waiters) {
        // The key, not the weak pointer, tells the two kinds of waiter apart: a delegate that is
        // gone is skipped.
        if (w.key) {
            if (auto d = w.delegate.lock()) d->webImageManagerDidFinishWithImage(this, image, URL);
        } else if (w.success) {
            w.success(image);
        }
    }
}

void RemoteImageManager::downloadFailed(const std::string& URL, const std::optional<NSError>& error) {
    auto it = downloads_.find(URL);
    if (it == downloads_.end()) return;
    auto download = std::move(it->second);
    downloads_.erase(it);
    auto keep = self<RemoteImageManager>();
    for (const Waiter& w : download->waiters) {
        if (w.key) {
            auto d = w.delegate.lock();
            // The cast gives null both for a delegate that is gone and for one without the failure
            // interface, so one test covers both.
            if (auto failure = dynamic_cast<RemoteImageManagerFailureDelegate*>(d.get()))
                failure->webImageManagerDidFailWithError(this, URL, error);
        } else if (w.failure) {
            w.failure(error);
        }
    }
}

void RemoteImageManager::storeImage(const std::shared_ptr<UIImage>& image, const std::string& URL) {
    if (!image || URL.empty()) return;
    auto it = memory_.find(URL);
    if (it != memory_.end()) {
        // The old entry's bytes leave the total first, so storing a URL twice counts only the
        // newer picture. Its list node must go before the map entry, which holds the iterator to
        // it.
        memoryBytes_ -= it->second.bytes;
        recency_.erase(it->second.use);
        memory_.erase(it);
    }
    recency_.push_front(URL);
    // begin() is this URL's own node only because it was pushed to the front just before.
    Entry entry{image, costOf(*image), recency_.begin()};
    memoryBytes_ += entry.bytes;
    memory_.emplace(URL, std::move(entry));
    held_[URL] = image;
    // Sweeping only at a threshold keeps the cost per stored picture low. If 40 of 64 entries are
    // still alive, the next sweep comes at 80; if 10 are, it comes at 64 again.
    if (held_.size() >= heldSweepAt_) {
        std::erase_if(held_, [](const auto& kept) { return kept.second.expired(); });
        heldSweepAt_ = std::max<size_t>(64, held_.size() * 2);
    }
    trimMemory();
}

void RemoteImageManager::trimMemory() {
    // The newest picture stays even when it alone exceeds the budget: it is on screen.
    while (memoryBytes_ > budget_ && recency_.size() > 1) {
        // Each URL in recency_ has an entry in memory_, so the lookup needs no check. With the
        // default budget of 8,388,608 bytes, a third picture of 640 by 1136 brings the total to
        // 8,721,600, and dropping the oldest leaves 5,814,400. The dropped picture stays in held_,
        // so memoryLookup can still find it while a view holds it.
        auto it = memory_.find(recency_.back());
        memoryBytes_ -= it->second.bytes;
        memory_.erase(it);
        recency_.pop_back();
    }
}

void RemoteImageManager::setMemoryBudget(size_t bytes) {
    budget_ = bytes;
    // A smaller budget takes effect at once, though even a budget of 0 leaves the newest picture.
    trimMemory();
}

// Running downloads are untouched and store their pictures when they finish. As held_ is emptied
// too, a picture still on screen is not found in memory until it is stored again.
void RemoteImageManager::clearMemory() {
    memory_.clear();
    held_.clear();
    recency_.clear();
    memoryBytes_ = 0;
}

}  // namespace yv
