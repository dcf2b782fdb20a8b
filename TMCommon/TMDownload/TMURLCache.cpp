/*
 * Stores an answer as two files named by a hash of its URL, a .json description and a .body, in
 * one of two folders under path_. An answer that passes responseToStore is either written at once
 * or waits in pending_ for a worker running writePendingStores; readers look in pending_ first and
 * on the disk second. The methods ending in Locked take no lock themselves: their callers hold
 * mu_, which a thread cannot take twice.
 */
#include "TMCommon/TMDownload/TMURLCache.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kPermanentStore = "PermanentStore";
constexpr const char* kSessionStore = "SessionStore";
// 1,048,576 bytes. It bounds only the .json description; the body is read without a limit.
constexpr size_t kMaxDescriptionBytes = 1 << 20;

struct SharedCaches {
    std::shared_ptr<TMURLCache> general, image;
};
yv::Locked<SharedCaches>& sharedCaches() {
    static auto* s = new yv::Locked<SharedCaches>();  // outlives worker threads at exit
    return *s;
}

// `slot` picks the member to fill. Looking and making happen under one lock, so two threads asking
// first get the same cache. A second cache on the same folder would empty its session store and
// have a lock and pending stores of its own.
std::shared_ptr<TMURLCache> sharedIn(std::shared_ptr<TMURLCache> SharedCaches::*slot, const char* folderName) {
    return sharedCaches().withLocked([&](SharedCaches& caches) {
        std::shared_ptr<TMURLCache>& cache = caches.*slot;
        if (!cache) cache = std::make_shared<TMURLCache>(yv::Sandbox::caches() + "/" + folderName);
        return cache;
    });
}

// URLs for which no hash comes back share the name "empty", which is one reason why readLocked
// compares the stored URL.
std::string keyFor(const std::string& URL) { return stringFromMD5(URL).value_or("empty"); }

NSDate after(NSDate from, double seconds) { return NSDateByAddingTimeInterval(from, seconds); }

// The entry a description file holds (without its body), or nothing with `damage` set when the
// description does not have the shape writeLocked gives it. Never throws: a field of the wrong
// type is damage like any other.
std::optional<TMCachedResponse> describedEntry(const nlohmann::json& json, const char** damage) {
    auto field = [&](const char* name) -> const nlohmann::json* {
        auto it = json.find(name);
        return it == json.end() ? nullptr : &*it;
    };
    // The caller parses with exceptions turned off, so text that is not JSON arrives here as a
    // discarded value.
    if (!json.is_object()) {
        *damage = json.is_discarded() ? "not JSON" : "not a dictionary";
        return std::nullopt;
    }
    const auto *url = field("url"), *status = field("status"), *headers = field("headers");
    const auto *downloaded = field("downloaded"), *expires = field("expires");
    *damage = "a field is missing or of the wrong type";
    // Only the URL is required; the other fields may be absent but not of another type. These
    // checks come before the get calls below, which would throw on a mismatch.
    if (!url || !url->is_string() || (status && !status->is_number_integer()) || (headers && !headers->is_array()) ||
        (downloaded && !downloaded->is_number()) || (expires && !expires->is_number()))
        return std::nullopt;
    TMCachedResponse cached;
    cached.URL = url->get<std::string>();
    // An absent status reads as 200 and absent dates as second 0.
    cached.statusCode = status ? status->get<int64_t>() : 200;
    if (headers)
        for (const auto& f : *headers) {
            // Each header is a [name, value] pair, as in ["ETag", "abc"]. One bad pair rejects the
            // whole entry, with the damage text set above still in place.
            if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string()) return std::nullopt;
            cached.headers.add(f[0].get<std::string>(), f[1].get<std::string>());
        }
    cached.downloadDate = NSDateFromSeconds(downloaded ? downloaded->get<double>() : 0.0);
    cached.expiryDate = NSDateFromSeconds(expires ? expires->get<double>() : 0.0);
    *damage = nullptr;
    return cached;
}

// Looks for the words anywhere in the field, in any case: "max-age=60, No-Store" counts, and so
// does a no-cache that has arguments.
bool containsNoCache(const std::optional<std::string>& field) {
    if (!field) return false;
    std::string v = yv::Text::toLower(*field);
    return v.find("no-cache") != std::string::npos || v.find("no-store") != std::string::npos;
}
}  // namespace

std::shared_ptr<TMURLCache> TMURLCache::sharedCache() { return sharedIn(&SharedCaches::general, kGeneralFolderName); }
std::shared_ptr<TMURLCache> TMURLCache::sharedImageCache() { return sharedIn(&SharedCaches::image, kImageFolderName); }

void TMURLCache::resetSharedCachesForTesting() {
    // Drops only these references; a cache that a request or a worker still holds lives on until
    // they let go of it.
    sharedCaches().withLocked([](SharedCaches& caches) { caches = {}; });
}

TMURLCache::TMURLCache(std::string storagePath) : path_(std::move(storagePath)) {
    std::error_code ec;
    // Removed before the folders are made, so the session store starts empty while the permanent
    // one keeps its files. The error code keeps a missing folder from throwing.
    fs::remove_all(storeFolder(TMCacheStoragePolicy::SessionDuration), ec);
    yv::Files::createPrivateFolders(storeFolder(TMCacheStoragePolicy::Permanent));
    yv::Files::createPrivateFolders(storeFolder(TMCacheStoragePolicy::SessionDuration));
}

std::string TMURLCache::storeFolder(TMCacheStoragePolicy storage) const {
    return path_ + "/" + (storage == TMCacheStoragePolicy::Permanent ? kPermanentStore : kSessionStore);
}

bool TMURLCache::serverAllowsResponseCaching(const yv::HTTPHeaderFields& headers) {
    // A field may occur several times, and one refusing value among them is enough.
    for (const auto& v : headers.values("Cache-Control"))
        if (containsNoCache(v)) return false;
    for (const auto& v : headers.values("Pragma"))
        if (containsNoCache(v)) return false;
    return true;
}

yv::HTTPHeaderFields TMURLCache::conditionalRequestHeaders(const TMCachedResponse& cached) {
    yv::HTTPHeaderFields fields;
    if (auto etag = cached.headers.value("ETag"); etag && !etag->empty()) fields.set("If-None-Match", *etag);
    if (auto modified = cached.headers.value("Last-Modified"); modified && !modified->empty())
        fields.set("If-Modified-Since", *modified);
    return fields;
}

// Tries the permanent store first, then the session store, and passes over an entry that is
// missing, damaged or incomplete. Nothing is returned only after both have been tried.
std::optional<TMCachedResponse> TMURLCache::readLocked(const std::string& URL, std::string* folderOut) const {
    const std::string key = keyFor(URL);
    for (auto storage : {TMCacheStoragePolicy::Permanent, TMCacheStoragePolicy::SessionDuration}) {
        const std::string folder = storeFolder(storage);
        const std::string metaPath = folder + "/" + key + ".json";
        // A description is a URL and a few header fields; one far larger was not written here.
        bool tooLarge = false;
        auto meta = yv::Files::read(metaPath, kMaxDescriptionBytes, &tooLarge);
        // A file over the limit also yields no text, so tooLarge tells it from a missing one: the
        // first is set aside below, the second is simply skipped.
        if (!meta && !tooLarge) continue;
        const char* damage = "too large";
        auto cached = meta ? describedEntry(nlohmann::json::parse(*meta, nullptr, false), &damage) : std::nullopt;
        if (!cached) {
            // Set aside, so that it is reported once and the next store does not write over it.
            yv::DamagedFiles::setAside(metaPath, "TMURLCache", damage);
            continue;
        }
        if (cached->URL != URL) continue;  // another URL with the same key
        // A description without its body, for instance after an interrupted removal from outside,
        // counts as no entry.
        auto body = yv::Files::read(folder + "/" + key + ".body");
        if (!body) continue;
        cached->data.assign(body->begin(), body->end());
        // Tells updateAfterNotModified which store the entry came from, so that it is written back
        // there.
        if (folderOut) *folderOut = folder;
        return cached;
    }
    return std::nullopt;
}

bool TMURLCache::writeLocked(const std::string& folder, const TMCachedResponse& cached) const {
    yv::Files::createPrivateFolders(folder);
    const std::string key = keyFor(cached.URL);
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : cached.headers.fields()) headers.push_back({name, value});
    nlohmann::json meta = {{"url", cached.URL},
                           {"status", cached.statusCode},
                           {"headers", headers},
                           {"downloaded", NSDateSeconds(cached.downloadDate)},
                           {"expires", NSDateSeconds(cached.expiryDate)}};
    // The body first: an entry exists once its description is written.
    std::string_view body(reinterpret_cast<const char*>(cached.data.data()), cached.data.size());
    // With the default handler dump throws on bytes that are not UTF-8, which header values may
    // hold; `replace` writes a replacement character for them. Mode 0600 lets only the owner read
    // and write the files. The && skips the description when the body could not be written.
    return yv::Files::writeAtomically(folder + "/" + key + ".body", body, 0600) &&
           yv::Files::writeAtomically(folder + "/" + key + ".json",
                                      meta.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0600);
}

void TMURLCache::removeLocked(const std::string& URL) const {
    const std::string key = keyFor(URL);
    std::error_code ec;
    for (auto storage : {TMCacheStoragePolicy::Permanent, TMCacheStoragePolicy::SessionDuration}) {
        // The description goes first, the reverse of writing: if the work stops in between, what
        // remains is a body that readLocked never looks at. Files that are not there are no error.
        fs::remove(storeFolder(storage) + "/" + key + ".json", ec);
        fs::remove(storeFolder(storage) + "/" + key + ".body", ec);
    }
}

std::optional<TMCachedResponse> TMURLCache::cachedResponseForURL(const std::string& URL) const {
    std::lock_guard lk(mu_);
    // The waiting answer wins, since the disk may still hold the older one or nothing.
    if (auto it = pending_.find(URL); it != pending_.end()) return it->second.cached;
    return readLocked(URL, nullptr);
}

std::optional<TMCachedResponse> TMURLCache::responseToStore(const std::string& URL, int64_t statusCode,
                                                            const yv::HTTPHeaderFields& headers,
                                                            const std::vector<uint8_t>& data,
                                                            double secondsToCache) const {
    // A refused answer changes nothing: what is already stored for the URL stays.
    if (URL.empty() || statusCode != 200 || !serverAllowsResponseCaching(headers)) return std::nullopt;
    TMCachedResponse cached;
    cached.URL = URL;
    cached.statusCode = statusCode;
    cached.headers = headers;
    cached.data = data;
    cached.downloadDate = NSDateNow();
    // With 3600 seconds the answer is fresh for an hour. With 0 the expiry equals the download
    // time, so isFreshAt is false at once and the next request revalidates.
    cached.expiryDate = after(cached.downloadDate, secondsToCache);
    return cached;
}

bool TMURLCache::storeResponse(const std::string& URL, int64_t statusCode, const yv::HTTPHeaderFields& headers,
                               const std::vector<uint8_t>& data, double secondsToCache, TMCacheStoragePolicy storage) {
    auto cached = responseToStore(URL, statusCode, headers, data, secondsToCache);
    if (!cached) return false;
    std::lock_guard lk(mu_);
    pending_.erase(URL);  // this answer is newer than one still waiting
    // Clears both stores, not just the target. When an answer moves from the permanent to the
    // session store, the old permanent copy would otherwise be found first.
    removeLocked(URL);
    return writeLocked(storeFolder(storage), *cached);
}

bool TMURLCache::storeResponseInBackground(const std::string& URL, int64_t statusCode,
                                           const yv::HTTPHeaderFields& headers, const std::vector<uint8_t>& data,
                                           double secondsToCache, TMCacheStoragePolicy storage) {
    auto cached = responseToStore(URL, statusCode, headers, data, secondsToCache);
    if (!cached) return false;
    std::lock_guard lk(mu_);
    // A newer answer for the URL replaces one still waiting: only the last is written.
    pending_.insert_or_assign(URL, PendingStore{storeFolder(storage), std::move(*cached)});
    // One worker serves the whole map: three stores made before it runs post it once. writing_ is
    // cleared only under this lock and only with pending_ empty, so a new entry is either seen by
    // the running worker or starts another.
    if (!writing_) {
        writing_ = true;
        // The worker keeps the cache until everything pending is written.
        yv::ParsePool::shared().post([cache = shared_from_this()] { cache->writePendingStores(); });
    }
    // True means accepted; whether the files get written later is not reported back.
    return true;
}

void TMURLCache::writePendingStores() {
    // One entry per turn of the lock, so that readers wait for one write at most. The lock is
    // held across the write: an entry leaves pending_ only once its files are complete, and no
    // call in between sees a half-written entry or writes over it.
    for (;;) {
        std::lock_guard lk(mu_);
        if (pending_.empty()) {
            writing_ = false;
            return;
        }
        // The map is ordered by URL, so entries are written in that order and not in the order
        // they were stored.
        auto it = pending_.begin();
        removeLocked(it->first);
        writeLocked(it->second.folder, it->second.cached);
        pending_.erase(it);
    }
}

// Renews an entry wherever it is, waiting or on the disk. Nothing comes back when it was removed
// since the request was sent; the caller then falls back on its own copy.
std::optional<TMCachedResponse> TMURLCache::updateAfterNotModified(const std::string& URL,
                                                                   const yv::HTTPHeaderFields& headers,
                                                                   double secondsToCache) {
    std::lock_guard lk(mu_);
    std::string folder;
    std::optional<TMCachedResponse> cached;
    if (auto it = pending_.find(URL); it != pending_.end()) {
        // Written here with the new validators and dates, in place of the waiting write.
        folder = it->second.folder;
        cached = std::move(it->second.cached);
        pending_.erase(it);
    } else {
        cached = readLocked(URL, &folder);
    }
    if (!cached) return std::nullopt;
    // Only the two validators are taken over. The other stored fields, such as Content-Type, and
    // the status stay as they came with the body.
    for (const char* validator : {"ETag", "Last-Modified"})
        if (auto v = headers.value(validator); v && !v->empty()) cached->headers.set(validator, *v);
    cached->downloadDate = NSDateNow();
    cached->expiryDate = after(cached->downloadDate, secondsToCache);
    writeLocked(folder, *cached);
    return cached;
}

void TMURLCache::removeCachedDataForURL(const std::string& URL) {
    std::lock_guard lk(mu_);
    // Without this the worker would write the entry after its removal and bring it back.
    pending_.erase(URL);
    removeLocked(URL);
}

void TMURLCache::clearCachedResponsesForStoragePolicy(TMCacheStoragePolicy storage) {
    std::lock_guard lk(mu_);
    // Entries waiting for this store go as well, or the worker would write them into the emptied
    // folder. Those bound for the other store stay.
    std::erase_if(pending_,
                  [folder = storeFolder(storage)](const auto& entry) { return entry.second.folder == folder; });
    std::error_code ec;
    fs::remove_all(storeFolder(storage), ec);
    yv::Files::createPrivateFolders(storeFolder(storage));
}
