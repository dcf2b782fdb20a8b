#pragma once
// The URL cache: answers to GET requests kept by their full URL, in memory and on disk.
//
// On disk a cache is a folder (an absolute path, or a name under Library/Caches): an SQLite
// index (index.sqlite) holding small bodies (up to 64 KiB) in their rows and one file per larger
// body, all readable by the user only (0600: they hold the user's answers). It survives restarts: a cache made again on
// the same folder finds its answers. Each store has a capacity in bytes of bodies; when one is exceeded the oldest
// stored answers are dropped until it fits again, and an answer larger than a store's capacity is not put in that
// store. Safe for use from any thread.
//
// Reading never fails: an index row with a field of the wrong type, or whose body is missing or
// cut short, is dropped; an index that is not a database of the expected form is set aside
// ("index.sqlite.damaged", see yv::DamagedFiles) and reported, and the cache starts empty.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Locked.h"
#include "platform/net/NSURLRequest.h"

struct sqlite3;
struct sqlite3_stmt;

class NSURLCache {
public:
    // The cache the HTTP client uses. Made on first use (512 KiB in memory, 10 MiB on disk,
    // folder "URLCache") unless one was set.
    static std::shared_ptr<NSURLCache> sharedURLCache();
    static void setSharedURLCache(std::shared_ptr<NSURLCache> cache);

    // When the disk index is opened (made, checked, its orphan bodies dropped): before the
    // constructor returns, or on a thread of its own, which a launch uses so as not to wait for
    // the disk. Every use of the disk meanwhile waits for it; a damaged index is then set aside
    // and reported on that thread.
    enum class OpenIndex { Now, InBackground };
    NSURLCache(uint64_t memoryCapacity, uint64_t diskCapacity, const std::string& diskPath,
               OpenIndex open = OpenIndex::Now);
    ~NSURLCache();
    NSURLCache(const NSURLCache&) = delete;
    NSURLCache& operator=(const NSURLCache&) = delete;

    std::optional<NSCachedURLResponse> cachedResponseForRequest(const NSURLRequest& request);
    std::optional<NSCachedURLResponse> cachedResponseForURL(const std::string& url);
    // Stores the answer in memory and on disk before returning.
    void storeCachedResponse(const NSCachedURLResponse& cached, const NSURLRequest& request);
    // Stores the answer in memory at once (look-ups find it from now on, also when it is too
    // large for memory) and writes it to disk shortly after, in one batch with the others, on a
    // thread of the cache's own. The HTTP client stores its answers this way. Disk usage and
    // eviction count an answer once it is written.
    void storeCachedResponseDeferred(NSCachedURLResponse cached, const NSURLRequest& request);
    // Writes every deferred answer now (the cache also does when it is destroyed).
    void flush();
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

    // Tests: `hook` runs once, on the thread writing the next batch of deferred answers, after
    // their bodies are written and before their index rows go in, with no lock held, so that a
    // test can store and remove answers exactly there.
    void setBetweenBodiesAndRowsForTesting(std::function<void()> hook);

private:
    struct MemoryEntry {
        std::shared_ptr<const NSCachedURLResponse> cached;
        uint64_t order;
    };
    struct Deferred {
        uint64_t seq;  // the number of its body file
        std::shared_ptr<const NSCachedURLResponse> cached;
    };
    // What is in memory and what waits for the writer.
    struct Memory {
        uint64_t capacity = 0;
        std::map<std::string, MemoryEntry> entries;
        std::map<uint64_t, std::string> order;
        uint64_t usage = 0;
        uint64_t generation = 0;  // counts stores and removals
        std::map<std::string, Deferred> deferred;
        bool writing = false;  // a batch is being written (one at a time: the writer or flush())
        bool stopping = false;
        std::thread writer;
        std::function<void()> betweenBodiesAndRows;
    };
    // The index and the body files.
    struct Disk {
        sqlite3* db = nullptr;
        std::map<const char*, sqlite3_stmt*> statements;  // kept prepared, by their SQL text
        uint64_t usage = 0;
    };

    // Opens the index or, failing that, sets it aside and makes a new one.
    void openOrRemakeIndex(Disk& disk);
    bool openIndex(Disk& disk);
    // Returns once the index was opened (at once unless it opens in the background).
    void waitForIndex() const;
    static void closeIndex(Disk& disk);
    void setIndexAside(Disk& disk);
    void putInMemory(Memory& memory, const std::string& url, std::shared_ptr<const NSCachedURLResponse> cached);
    static void evictMemory(Memory& memory);
    void evictDisk(Disk& disk);
    void removeDiskEntry(Disk& disk, const std::string& url);
    // Deletes the index row that `select` (columns rowid, seq, size, body IS NULL; `url` bound
    // when given) finds first, with its body; false when there is none or it cannot be deleted.
    bool dropRow(Disk& disk, const char* select, const std::string* url);
    std::optional<NSCachedURLResponse> readDisk(Disk& disk, const std::string& url);
    bool writeDisk(Disk& disk, const std::string& url, const NSCachedURLResponse& cached);
    // Replaces the URL's answer in memory and on disk.
    void storeNow(Disk& disk, const std::string& url, std::shared_ptr<const NSCachedURLResponse> cached);
    bool insertRow(Disk& disk, const std::string& url, uint64_t seq, const NSCachedURLResponse& cached);
    // Also counts a change for look-ups that read the disk meanwhile.
    static void removeFromMemory(Memory& memory, const std::string& url);
    static bool exec(Disk& disk, const char* sql);
    // Writes the deferred answers of the moment: bodies with no lock held, then every index row
    // in transactions of a few dozen.
    void writeDeferred();
    void writerLoop();

    // Two locked values, so that storing never waits for the disk. Where both are held, the disk
    // is taken first.
    yv::Locked<Memory> memory_;
    yv::Locked<Disk> disk_;
    std::string folder_;
    std::atomic<bool> hasIndex_{false};
    // Set once the index was opened; until then the opening thread holds the disk.
    std::atomic<bool> indexOpened_{false};
    std::atomic<uint64_t> diskCapacity_;
    std::atomic<uint64_t> nextOrder_{1};  // memory order and body numbers
    // The thread opening the index in the background ("yv-cache-index"), joined by the
    // destructor; the writer ("yv-cache-write") is Memory's.
    std::thread opener_;
};
