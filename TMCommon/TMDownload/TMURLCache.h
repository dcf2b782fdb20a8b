#pragma once
// The download caches of the picture layer: answers kept on disk by their URL, each with the
// time it was downloaded and an expiry (download time + the request's seconds to cache).
//
// Two caches live for the whole process, side by side in the sandbox's Caches folder:
// sharedCache ("yvCache", the default of every TMURLRequest) and sharedImageCache ("image",
// every picture load). Inside a cache folder, "PermanentStore" keeps answers across launches and
// "SessionStore" only until the cache is made again (the next launch).
//
// The cache's default rule: a fresh answer is used without asking the server; a stale one is
// revalidated (If-None-Match with its ETag, If-Modified-Since with its Last-Modified) and reused
// when the server answers 304. Only 200 answers whose Cache-Control and Pragma fields allow it
// (neither "no-store" nor "no-cache") are stored. Expiry is judged on the run loop's clock.
//
// A description file that cannot be read (not JSON, a field missing or of the wrong type) is
// an entry that is not there: it is set aside and reported once (yv::DamagedFiles), never
// thrown. Safe on any thread: each cache guards its files with a lock of its own.
//
// Downloads store their answers with storeResponseInBackground: the files are written (each
// atomically, with its flush to the disk) by a worker of yv::ParsePool, one entry after the
// other, while the cache answers for the entry from memory; every other call sees the stored
// answer at once. A write still waiting when the process ends is lost, as a cache may lose
// anything. Caches are made with std::make_shared.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPHeaderFields.h"

// How a request uses its download cache. The caches' default is the only rule the
// application uses.
enum class TMCachePolicy {
    AskServerIfModifiedWhenStale,  // fresh: from the cache; stale: revalidated with the server
};

// How long a stored answer is kept.
enum class TMCacheStoragePolicy {
    SessionDuration,  // until the cache is made again (the next launch)
    Permanent,        // across launches, until it expires or the Caches folder is cleared
};

struct TMCachedResponse {
    std::string URL;
    int64_t statusCode = 200;
    yv::HTTPHeaderFields headers;
    std::vector<uint8_t> data;
    NSDate downloadDate{};
    NSDate expiryDate{};

    bool isFreshAt(NSDate now) const { return now < expiryDate; }
};

class TMURLCache : public std::enable_shared_from_this<TMURLCache> {
public:
    static constexpr const char* kGeneralFolderName = "yvCache";
    static constexpr const char* kImageFolderName = "image";

    // Made on first use (under a lock) in the current sandbox's Caches folder.
    static std::shared_ptr<TMURLCache> sharedCache();
    static std::shared_ptr<TMURLCache> sharedImageCache();
    // Forgets both, so that the next use makes them in the sandbox of the moment (tests).
    static void resetSharedCachesForTesting();

    // A cache in `storagePath` (absolute). Answers of an earlier session store are dropped.
    explicit TMURLCache(std::string storagePath);
    TMURLCache(const TMURLCache&) = delete;
    TMURLCache& operator=(const TMURLCache&) = delete;

    const std::string& storagePath() const { return path_; }
    TMCachePolicy defaultCachePolicy() const { return TMCachePolicy::AskServerIfModifiedWhenStale; }

    // The stored answer for the URL, fresh or stale; nothing when none is kept.
    std::optional<TMCachedResponse> cachedResponseForURL(const std::string& URL) const;
    // Keeps the answer when its status is 200 and its fields allow it; the expiry is now +
    // `secondsToCache`. Returns whether it was kept.
    bool storeResponse(const std::string& URL, int64_t statusCode, const yv::HTTPHeaderFields& headers,
                       const std::vector<uint8_t>& data, double secondsToCache, TMCacheStoragePolicy storage);
    // The same, with the files written later on a worker; returns whether it will be kept. The
    // answer is there for every reader from the return on.
    bool storeResponseInBackground(const std::string& URL, int64_t statusCode, const yv::HTTPHeaderFields& headers,
                                   const std::vector<uint8_t>& data, double secondsToCache,
                                   TMCacheStoragePolicy storage);
    // After a 304: the stored answer is fresh again for `secondsToCache` from now; validators
    // the 304 carries replace the stored ones. Returns the updated answer.
    std::optional<TMCachedResponse> updateAfterNotModified(const std::string& URL, const yv::HTTPHeaderFields& headers,
                                                           double secondsToCache);
    void removeCachedDataForURL(const std::string& URL);
    void clearCachedResponsesForStoragePolicy(TMCacheStoragePolicy storage);

    // Neither Cache-Control nor Pragma says "no-store" or "no-cache".
    static bool serverAllowsResponseCaching(const yv::HTTPHeaderFields& headers);
    // If-None-Match and If-Modified-Since for revalidating a stored answer (empty without validators).
    static yv::HTTPHeaderFields conditionalRequestHeaders(const TMCachedResponse& cached);

private:
    std::string storeFolder(TMCacheStoragePolicy storage) const;
    std::optional<TMCachedResponse> readLocked(const std::string& URL, std::string* folder) const;
    bool writeLocked(const std::string& folder, const TMCachedResponse& cached) const;
    void removeLocked(const std::string& URL) const;
    std::optional<TMCachedResponse> responseToStore(const std::string& URL, int64_t statusCode,
                                                    const yv::HTTPHeaderFields& headers,
                                                    const std::vector<uint8_t>& data, double secondsToCache) const;
    void writePendingStores();

    // An answer stored in the background whose files are not written yet.
    struct PendingStore {
        std::string folder;
        TMCachedResponse cached;
    };

    std::string path_;
    mutable std::mutex mu_;                        // the files, pending_ and writing_
    std::map<std::string, PendingStore> pending_;  // by URL
    bool writing_ = false;                         // a worker is writing pending_ out
};
