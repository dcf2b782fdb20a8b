#include "platform/net/NSURLCache.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"

namespace fs = std::filesystem;

namespace {
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<NSURLCache>& sharedSlot() {
    static auto* s = new std::shared_ptr<NSURLCache>();  // outlives worker threads at exit
    return *s;
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(st_); }
    explicit operator bool() const { return st_ != nullptr; }
    Statement& bind(int i, const std::string& s) {
        if (st_) sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        if (st_) sqlite3_bind_double(st_, i, v);
        return *this;
    }
    bool row() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool done() { return st_ && sqlite3_step(st_) == SQLITE_DONE; }
    int64_t integer(int c) { return sqlite3_column_int64(st_, c); }
    double real(int c) { return sqlite3_column_double(st_, c); }
    std::string text(int c) {
        auto p = sqlite3_column_text(st_, c);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, c)))
                 : "";
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::string bodyFileName(uint64_t seq) { return std::to_string(seq) + ".body"; }

// Writes a body beside its final name and renames it over. No fsync: a cache may lose its
// latest answers on a power cut, and a body cut short is caught by the size check on reading.
bool writeBody(const std::string& path, const std::vector<uint8_t>& data) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}
}  // namespace

std::shared_ptr<NSURLCache> NSURLCache::sharedURLCache() {
    std::lock_guard lk(sharedMutex());
    auto& s = sharedSlot();
    if (!s) s = std::make_shared<NSURLCache>(512 * 1024, 10 * 1024 * 1024, "URLCache");
    return s;
}

void NSURLCache::setSharedURLCache(std::shared_ptr<NSURLCache> cache) {
    std::shared_ptr<NSURLCache> old;
    std::lock_guard lk(sharedMutex());
    old = std::move(sharedSlot());
    sharedSlot() = std::move(cache);
}

bool NSURLCache::responseAllowsStoring(const NSHTTPURLResponse& response) {
    for (const auto& v : response.allHeaderFields.values("Cache-Control")) {
        std::string lower = yv::Text::toLower(v);
        size_t pos = 0;
        while ((pos = lower.find("no-store", pos)) != std::string::npos) {
            bool startOk = pos == 0 || lower[pos - 1] == ',' || lower[pos - 1] == ' ' || lower[pos - 1] == '\t';
            size_t end = pos + 8;
            bool endOk = end == lower.size() || lower[end] == ',' || lower[end] == ' ' || lower[end] == '\t' ||
                         lower[end] == ';';
            if (startOk && endOk) return false;
            pos = end;
        }
    }
    return true;
}

NSURLCache::NSURLCache(uint64_t memoryCapacity, uint64_t diskCapacity, const std::string& diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity) {
    if (!diskPath.empty()) folder_ = diskPath.front() == '/' ? diskPath : yv::Sandbox::caches() + "/" + diskPath;
    std::lock_guard lk(mu_);
    if (folder_.empty()) return;
    if (!openIndexLocked()) {
        std::fprintf(stderr, "URL cache: damaged index in %s, starting empty\n", folder_.c_str());
        resetDiskLocked();
        if (!openIndexLocked()) {
            std::fprintf(stderr, "URL cache: cannot open %s, keeping answers in memory only\n", folder_.c_str());
            closeIndexLocked();
        }
    }
    evictDiskLocked();
}

NSURLCache::~NSURLCache() {
    std::lock_guard lk(mu_);
    closeIndexLocked();
}

bool NSURLCache::exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool NSURLCache::openIndexLocked() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    std::string path = folder_ + "/index.sqlite";
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        closeIndexLocked();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    exec("PRAGMA journal_mode=WAL");
    if (!exec("PRAGMA synchronous=NORMAL") ||
        !exec("CREATE TABLE IF NOT EXISTS responses(url TEXT PRIMARY KEY, seq INTEGER NOT NULL, "
              "status INTEGER NOT NULL, response_url TEXT NOT NULL, headers TEXT NOT NULL, "
              "size INTEGER NOT NULL, stored REAL NOT NULL)") ||
        !exec("CREATE INDEX IF NOT EXISTS responses_by_seq ON responses(seq)")) {
        closeIndexLocked();
        return false;
    }
    Statement st(db_, "SELECT COALESCE(MAX(seq), 0), COALESCE(SUM(size), 0) FROM responses");
    if (!st.row()) {
        closeIndexLocked();
        return false;
    }
    nextOrder_ = static_cast<uint64_t>(st.integer(0)) + 1;
    diskUsage_ = static_cast<uint64_t>(st.integer(1));
    // Bodies without an index row (a crash between writing a body and its row) are dropped.
    std::set<std::string> known;
    Statement all(db_, "SELECT seq FROM responses");
    while (all.row()) known.insert(bodyFileName(static_cast<uint64_t>(all.integer(0))));
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        auto name = entry.path().filename().string();
        if (name.size() > 5 && name.ends_with(".body") && !known.count(name)) fs::remove(entry.path(), ec);
    }
    return true;
}

void NSURLCache::closeIndexLocked() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void NSURLCache::resetDiskLocked() {
    closeIndexLocked();
    std::error_code ec;
    for (const char* name : {"index.sqlite", "index.sqlite-journal", "index.sqlite-wal", "index.sqlite-shm"})
        fs::remove(fs::path(folder_) / name, ec);
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".body") fs::remove(entry.path(), ec);
    diskUsage_ = 0;
}

uint64_t NSURLCache::memoryCapacity() const {
    std::lock_guard lk(mu_);
    return memoryCapacity_;
}
uint64_t NSURLCache::diskCapacity() const {
    std::lock_guard lk(mu_);
    return diskCapacity_;
}
uint64_t NSURLCache::currentMemoryUsage() const {
    std::lock_guard lk(mu_);
    return memoryUsage_;
}
uint64_t NSURLCache::currentDiskUsage() const {
    std::lock_guard lk(mu_);
    return diskUsage_;
}

void NSURLCache::setMemoryCapacity(uint64_t bytes) {
    std::lock_guard lk(mu_);
    memoryCapacity_ = bytes;
    evictMemoryLocked();
}

void NSURLCache::setDiskCapacity(uint64_t bytes) {
    std::lock_guard lk(mu_);
    diskCapacity_ = bytes;
    evictDiskLocked();
}

void NSURLCache::evictMemoryLocked() {
    while (memoryUsage_ > memoryCapacity_ && !memoryOrder_.empty()) {
        auto oldest = memoryOrder_.begin();
        auto it = memory_.find(oldest->second);
        if (it != memory_.end()) {
            memoryUsage_ -= it->second.cached.data.size();
            memory_.erase(it);
        }
        memoryOrder_.erase(oldest);
    }
}

void NSURLCache::evictDiskLocked() {
    while (db_ && diskUsage_ > diskCapacity_) {
        Statement st(db_, "SELECT url FROM responses ORDER BY seq LIMIT 1");
        if (!st.row()) {
            diskUsage_ = 0;
            break;
        }
        removeDiskEntryLocked(st.text(0));
    }
}

void NSURLCache::removeDiskEntryLocked(const std::string& url) {
    if (!db_) return;
    Statement st(db_, "SELECT seq, size FROM responses WHERE url = ?");
    st.bind(1, url);
    if (!st.row()) return;
    uint64_t seq = static_cast<uint64_t>(st.integer(0));
    uint64_t size = static_cast<uint64_t>(st.integer(1));
    Statement del(db_, "DELETE FROM responses WHERE url = ?");
    del.bind(1, url);
    if (!del.done()) return;
    std::error_code ec;
    fs::remove(fs::path(folder_) / bodyFileName(seq), ec);
    diskUsage_ = diskUsage_ >= size ? diskUsage_ - size : 0;
}

std::optional<NSCachedURLResponse> NSURLCache::readDiskLocked(const std::string& url) {
    if (!db_) return std::nullopt;
    Statement st(db_, "SELECT seq, status, response_url, headers, size, stored FROM responses WHERE url = ?");
    st.bind(1, url);
    if (!st.row()) return std::nullopt;
    uint64_t seq = static_cast<uint64_t>(st.integer(0));
    NSCachedURLResponse c;
    c.response.statusCode = st.integer(1);
    c.response.URL = st.text(2);
    auto headers = nlohmann::json::parse(st.text(3), nullptr, false);
    uint64_t size = static_cast<uint64_t>(st.integer(4));
    c.storedDate = NSDateFromSeconds(st.real(5));
    auto body = yv::Files::read(folder_ + "/" + bodyFileName(seq));
    if (!body || body->size() != size || !headers.is_array()) {
        removeDiskEntryLocked(url);
        return std::nullopt;
    }
    for (const auto& h : headers)
        if (h.is_array() && h.size() == 2 && h[0].is_string() && h[1].is_string())
            c.response.allHeaderFields.add(h[0].get<std::string>(), h[1].get<std::string>());
    c.data.assign(body->begin(), body->end());
    return c;
}

bool NSURLCache::writeDiskLocked(const std::string& url, const NSCachedURLResponse& cached) {
    if (!db_) return false;
    uint64_t seq = nextOrder_++;
    std::string file = folder_ + "/" + bodyFileName(seq);
    if (!writeBody(file, cached.data)) return false;
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [k, v] : cached.response.allHeaderFields.fields()) headers.push_back({k, v});
    removeDiskEntryLocked(url);
    Statement st(db_,
                 "INSERT OR REPLACE INTO responses(url, seq, status, response_url, headers, size, stored) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, url)
        .bind(2, static_cast<int64_t>(seq))
        .bind(3, cached.response.statusCode)
        .bind(4, cached.response.URL)
        .bind(5, headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .bind(6, static_cast<int64_t>(cached.data.size()))
        .bind(7, NSDateSeconds(cached.storedDate));
    if (!st.done()) {
        std::error_code ec;
        fs::remove(file, ec);
        return false;
    }
    diskUsage_ += cached.data.size();
    evictDiskLocked();
    return true;
}

void NSURLCache::removeLocked(const std::string& url) {
    auto it = memory_.find(url);
    if (it != memory_.end()) {
        memoryUsage_ -= it->second.cached.data.size();
        memoryOrder_.erase(it->second.order);
        memory_.erase(it);
    }
    removeDiskEntryLocked(url);
}

std::optional<NSCachedURLResponse> NSURLCache::cachedResponseForRequest(const NSURLRequest& request) {
    return cachedResponseForURL(request.URL);
}

std::optional<NSCachedURLResponse> NSURLCache::cachedResponseForURL(const std::string& url) {
    std::lock_guard lk(mu_);
    if (auto it = memory_.find(url); it != memory_.end()) return it->second.cached;
    auto fromDisk = readDiskLocked(url);
    if (fromDisk && fromDisk->data.size() <= memoryCapacity_) {
        uint64_t order = nextOrder_++;
        memory_[url] = {*fromDisk, order};
        memoryOrder_[order] = url;
        memoryUsage_ += fromDisk->data.size();
        evictMemoryLocked();
    }
    return fromDisk;
}

void NSURLCache::storeCachedResponse(const NSCachedURLResponse& cached, const NSURLRequest& request) {
    const std::string& url = request.URL;
    if (url.empty()) return;
    NSCachedURLResponse c = cached;
    if (c.storedDate == NSDate{}) c.storedDate = NSDateNow();
    std::lock_guard lk(mu_);
    // The new answer replaces the old one everywhere, also where it does not fit itself.
    removeLocked(url);
    if (c.data.size() <= memoryCapacity_) {
        uint64_t order = nextOrder_++;
        memoryUsage_ += c.data.size();
        memoryOrder_[order] = url;
        memory_[url] = {c, order};
        evictMemoryLocked();
    }
    if (db_ && c.data.size() <= diskCapacity_) writeDiskLocked(url, c);
}

void NSURLCache::removeCachedResponseForRequest(const NSURLRequest& request) {
    std::lock_guard lk(mu_);
    removeLocked(request.URL);
}

void NSURLCache::removeAllCachedResponses() {
    std::lock_guard lk(mu_);
    memory_.clear();
    memoryOrder_.clear();
    memoryUsage_ = 0;
    if (!db_) return;
    exec("DELETE FROM responses");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".body") fs::remove(entry.path(), ec);
    diskUsage_ = 0;
}
