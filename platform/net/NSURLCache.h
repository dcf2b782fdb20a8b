#pragma once
// The URL cache: answers to GET requests kept by their full URL, in memory and on disk.
//
// On disk a cache is a folder (an absolute path, or a name under Library/Caches): an SQLite
// index (index.sqlite) and one file per body. It survives restarts: a cache made again on the
// same folder finds its answers. Each store has a capacity in bytes of bodies; when one is
// exceeded the oldest stored answers are dropped until it fits again, and an answer larger than
// a store's capacity is not put in that store. Safe for use from any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/NSURLRequest.h"

struct sqlite3;

class NSURLCache {
public:
    // The cache the HTTP client uses. Made on first use (512 KiB in memory, 10 MiB on disk,
    // folder "URLCache") unless one was set.
    static std::shared_ptr<NSURLCache> sharedURLCache();
    static void setSharedURLCache(std::shared_ptr<NSURLCache> cache);

    NSURLCache(uint64_t memoryCapacity, uint64_t diskCapacity, const std::string& diskPath);
    ~NSURLCache();
    NSURLCache(const NSURLCache&) = delete;
    NSURLCache& operator=(const NSURLCache&) = delete;

    std::optional<NSCachedURLResponse> cachedResponseForRequest(const NSURLRequest& request);
    std::optional<NSCachedURLResponse> cachedResponseForURL(const std::string& url);
    void storeCachedResponse(const NSCachedURLResponse& cached, const NSURLRequest& request);
    void removeCachedResponseForRequest(const NSURLRequest& request);
    void removeAllCachedResponses();

    uint64_t memoryCapacity() const;
    uint64_t diskCapacity() const;
    void setMemoryCapacity(uint64_t bytes);
    void setDiskCapacity(uint64_t bytes);
    uint64_t currentMemoryUsage() const;
    uint64_t currentDiskUsage() const;
    // The folder of the disk store (absolute).
    const std::string& diskPath() const { return folder_; }

    // True when the answer may be kept (no "no-store" in its Cache-Control).
    static bool responseAllowsStoring(const NSHTTPURLResponse& response);

private:
    struct MemoryEntry {
        NSCachedURLResponse cached;
        uint64_t order;
    };
    bool openIndexLocked();
    void closeIndexLocked();
    void resetDiskLocked();
    void evictMemoryLocked();
    void evictDiskLocked();
    void removeDiskEntryLocked(const std::string& url);
    std::optional<NSCachedURLResponse> readDiskLocked(const std::string& url);
    bool writeDiskLocked(const std::string& url, const NSCachedURLResponse& cached);
    void removeLocked(const std::string& url);
    bool exec(const char* sql);

    mutable std::mutex mu_;
    uint64_t memoryCapacity_, diskCapacity_;
    std::string folder_;
    sqlite3* db_ = nullptr;
    std::map<std::string, MemoryEntry> memory_;
    std::map<uint64_t, std::string> memoryOrder_;
    uint64_t memoryUsage_ = 0;
    uint64_t diskUsage_ = 0;
    uint64_t nextOrder_ = 1;
};
