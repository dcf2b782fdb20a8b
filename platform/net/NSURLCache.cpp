#include "platform/net/NSURLCache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Threads.h"
#include "platform/net/SaturatingDate.h"

namespace fs = std::filesystem;

namespace {
// How long the writer waits after the first deferred answer, so that answers arriving together
// are written in one transaction.
constexpr auto kWriteDelay = std::chrono::milliseconds(20);
// Index rows written per transaction by the writer.
constexpr size_t kRowsPerTransaction = 32;
// The cache's files hold the user's answers.
constexpr mode_t kFileMode = 0600;
// Bodies up to this size go into their index row; larger ones into a file of their own. Making a
// file per answer was most of the writer's work, and SQLite reads and writes small blobs faster
// than the file system does small files.
constexpr size_t kInlineBodyLimit = 64 * 1024;
bool bodyGoesInline(const std::vector<uint8_t>& data) { return data.size() <= kInlineBodyLimit; }

yv::Locked<std::shared_ptr<NSURLCache>>& sharedCacheSlot() {
    static auto* s = new yv::Locked<std::shared_ptr<NSURLCache>>();  // outlives worker threads at exit
    return *s;
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // A statement prepared for this use only.
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    // A statement kept prepared in `slot` from one use to the next (prepared on the first): the
    // writer runs the same few statements for every answer, and parsing them was a good part of
    // its work.
    Statement(sqlite3* db, sqlite3_stmt*& slot, const char* sql) : kept_(true) {
        if (!slot && db && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK)
            slot = nullptr;
        st_ = slot;
    }
    ~Statement() {
        if (!kept_) {
            sqlite3_finalize(st_);
        } else if (st_) {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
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
    // Binds the bytes as a blob, or NULL when `bytes` is null. The bytes must outlive the step.
    Statement& bindBlob(int i, const std::vector<uint8_t>* bytes) {
        if (!st_) return *this;
        if (!bytes)
            sqlite3_bind_null(st_, i);
        else if (bytes->empty())
            // An empty vector may have no data pointer, which SQLite would store as NULL (a body
            // in a file of its own, which does not exist).
            sqlite3_bind_zeroblob(st_, i, 0);
        else
            sqlite3_bind_blob64(st_, i, bytes->data(), bytes->size(), SQLITE_STATIC);
        return *this;
    }
    bool row() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
    bool done() { return st_ && sqlite3_step(st_) == SQLITE_DONE; }
    // The column's stored type: SQLite keeps whatever a damaged or foreign index holds.
    bool isInteger(int c) { return sqlite3_column_type(st_, c) == SQLITE_INTEGER; }
    bool isNumber(int c) { return isInteger(c) || sqlite3_column_type(st_, c) == SQLITE_FLOAT; }
    bool isText(int c) { return sqlite3_column_type(st_, c) == SQLITE_TEXT; }
    bool isBlob(int c) { return sqlite3_column_type(st_, c) == SQLITE_BLOB; }
    bool isNull(int c) { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
    std::string blob(int c) {
        auto p = static_cast<const char*>(sqlite3_column_blob(st_, c));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, c))) : "";
    }
    int64_t integer(int c) { return sqlite3_column_int64(st_, c); }
    double real(int c) { return sqlite3_column_double(st_, c); }
    std::string text(int c) {
        auto p = sqlite3_column_text(st_, c);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, c)))
                 : "";
    }

private:
    sqlite3_stmt* st_ = nullptr;
    bool kept_ = false;
};

std::string bodyFileName(uint64_t seq) { return std::to_string(seq) + ".body"; }

// Writes a body under its own new name (numbers are never reused). No temporary file and no
// fsync: its index row is written only afterwards, so a body cut short by a crash has no row and
// is dropped at the next start, and a size check catches anything else on reading.
bool writeBody(const std::string& path, const std::vector<uint8_t>& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t off = 0; ok && off < data.size();) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) off += static_cast<size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// The headers of a stored answer, or nothing when the stored text is not a list of pairs.
std::optional<yv::HTTPHeaderFields> parseHeaders(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    yv::HTTPHeaderFields fields;
    for (const auto& h : json) {
        if (!h.is_array() || h.size() != 2 || !h[0].is_string() || !h[1].is_string()) return std::nullopt;
        fields.add(h[0].get<std::string>(), h[1].get<std::string>());
    }
    return fields;
}
}  // namespace

std::shared_ptr<NSURLCache> NSURLCache::sharedURLCache() {
    return sharedCacheSlot().withLocked([](std::shared_ptr<NSURLCache>& cache) {
        if (!cache) cache = std::make_shared<NSURLCache>(512 * 1024, 10 * 1024 * 1024, "URLCache");
        return cache;
    });
}

void NSURLCache::setSharedURLCache(std::shared_ptr<NSURLCache> cache) {
    // The cache it replaces goes after the lock is let go (its writer may still run).
    auto old = sharedCacheSlot().withLocked(
        [&](std::shared_ptr<NSURLCache>& slot) { return std::exchange(slot, std::move(cache)); });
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

NSURLCache::NSURLCache(uint64_t memoryCapacity, uint64_t diskCapacity, const std::string& diskPath, OpenIndex open)
    : diskCapacity_(diskCapacity) {
    memory_.withLocked([&](Memory& m) { m.capacity = memoryCapacity; });
    if (!diskPath.empty()) folder_ = diskPath.front() == '/' ? diskPath : yv::Sandbox::caches() + "/" + diskPath;
    if (open == OpenIndex::Now || folder_.empty()) {
        disk_.withLocked([&](Disk& d) { openOrRemakeIndex(d); });
        return;
    }
    // The opener takes the disk before the constructor returns, so every use of the disk after
    // it (any thread) waits for the index, as if it had been opened here. Once it lets the disk
    // go it touches nothing of the cache; the destructor joins it.
    yv::Locked<bool> holds;
    opener_ = yv::startThread("yv-cache-index", [&, this] {
        disk_.withLocked([&](Disk& d) {
            // Told under the handshake's lock: once it is let go the constructor may return and
            // `holds` goes.
            holds.withLocked([](bool& h) { h = true; });
            openOrRemakeIndex(d);
        });
    });
    holds.withLockedWhen([](bool h) { return h; }, [](bool) {});
}

void NSURLCache::openOrRemakeIndex(Disk& disk) {
    if (!folder_.empty() && !openIndex(disk)) {
        setIndexAside(disk);
        if (!openIndex(disk)) {
            std::fprintf(stderr, "URL cache: cannot open %s, keeping answers in memory only\n", folder_.c_str());
            closeIndex(disk);
        }
    }
    hasIndex_ = disk.db != nullptr;
    if (!folder_.empty()) evictDisk(disk);
    indexOpened_ = true;
}

void NSURLCache::waitForIndex() const {
    if (indexOpened_.load()) return;
    std::as_const(disk_).withLocked([](const Disk&) {});  // held by the opener until the index is open
}

NSURLCache::~NSURLCache() {
    if (opener_.joinable()) opener_.join();
    auto writer = memory_.withLocked([](Memory& m) {
        m.stopping = true;
        return std::move(m.writer);
    });
    if (writer.joinable()) writer.join();
    writeDeferred();  // anything stored after the writer ended
    disk_.withLocked([](Disk& d) { closeIndex(d); });
}

bool NSURLCache::exec(Disk& disk, const char* sql) {
    return disk.db && sqlite3_exec(disk.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool NSURLCache::openIndex(Disk& disk) {
    std::error_code ec;
    yv::Files::createPrivateFolders(folder_);
    std::string path = folder_ + "/index.sqlite";
    // Made here with the cache's mode (SQLite's journal files take the index's mode); an index
    // made by an older version with a wider mode is narrowed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &disk.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        closeIndex(disk);
        return false;
    }
    sqlite3_busy_timeout(disk.db, 2000);
    exec(disk, "PRAGMA journal_mode=WAL");
    if (!exec(disk, "PRAGMA synchronous=NORMAL") ||
        !exec(disk,
              "CREATE TABLE IF NOT EXISTS responses(url TEXT PRIMARY KEY, seq INTEGER NOT NULL, "
              "status INTEGER NOT NULL, response_url TEXT NOT NULL, headers TEXT NOT NULL, "
              "size INTEGER NOT NULL, stored REAL NOT NULL)") ||
        !exec(disk, "CREATE INDEX IF NOT EXISTS responses_by_seq ON responses(seq)")) {
        closeIndex(disk);
        return false;
    }
    // Small bodies live in the row (NULL: in the file "<seq>.body"). An index made before rows
    // held bodies gains the column; its rows keep their files.
    if (!Statement(disk.db, "SELECT body FROM responses LIMIT 0") &&
        !exec(disk, "ALTER TABLE responses ADD COLUMN body BLOB")) {
        closeIndex(disk);
        return false;
    }
    // Only integers count, as `dropRow` subtracts only those: a size of another type once
    // swelled the usage for good, and a text among the numbers (the greatest value to SQLite)
    // made the next answer take a number in use.
    Statement st(disk.db,
                 "SELECT COALESCE(MAX(CASE WHEN typeof(seq) = 'integer' THEN seq END), 0), "
                 "COALESCE(SUM(CASE WHEN typeof(size) = 'integer' AND size > 0 THEN size ELSE 0 END), 0) "
                 "FROM responses");
    if (!st.row()) {
        closeIndex(disk);
        return false;
    }
    nextOrder_ = static_cast<uint64_t>(std::max<int64_t>(st.integer(0), 0)) + 1;
    disk.usage = static_cast<uint64_t>(std::max<int64_t>(st.integer(1), 0));
    // Bodies without an index row (a crash between writing a body and its row) are dropped.
    std::set<std::string> known;
    Statement all(disk.db, "SELECT seq FROM responses");
    while (all.row())
        if (all.isInteger(0)) known.insert(bodyFileName(static_cast<uint64_t>(all.integer(0))));
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        auto name = entry.path().filename().string();
        if (name.size() > 5 && name.ends_with(".body") && !known.count(name)) fs::remove(entry.path(), ec);
        if (name.ends_with(".body") && known.count(name)) ::chmod(entry.path().c_str(), kFileMode);
    }
    return true;
}

void NSURLCache::closeIndex(Disk& disk) {
    for (auto& [sql, statement] : disk.statements) sqlite3_finalize(statement);
    disk.statements.clear();
    if (disk.db) sqlite3_close_v2(disk.db);
    disk.db = nullptr;
}

void NSURLCache::setIndexAside(Disk& disk) {
    closeIndex(disk);
    const std::string index = folder_ + "/index.sqlite";
    const std::string aside =
        yv::DamagedFiles::setAside(index, "NSURLCache", "not an index database of the expected form").setAsidePath;
    std::error_code ec;
    // Its journals go with it (or away): they must never be applied to a new index.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (!fs::exists(index + suffix, ec)) continue;
        if (aside.empty()) {
            fs::remove(index + suffix, ec);
        } else {
            fs::rename(index + suffix, aside + suffix, ec);
            if (ec) fs::remove(index + suffix, ec);
        }
    }
    if (aside.empty()) fs::remove(index, ec);
    disk.usage = 0;
}

uint64_t NSURLCache::memoryCapacity() const {
    return memory_.withLocked([](const Memory& m) { return m.capacity; });
}
uint64_t NSURLCache::diskCapacity() const { return diskCapacity_.load(); }
uint64_t NSURLCache::currentMemoryUsage() const {
    return memory_.withLocked([](const Memory& m) { return m.usage; });
}
uint64_t NSURLCache::currentDiskUsage() const {
    return disk_.withLocked([](const Disk& d) { return d.usage; });
}

void NSURLCache::setMemoryCapacity(uint64_t bytes) {
    memory_.withLocked([&](Memory& m) {
        m.capacity = bytes;
        evictMemory(m);
    });
}

void NSURLCache::setDiskCapacity(uint64_t bytes) {
    disk_.withLocked([&](Disk& d) {
        diskCapacity_ = bytes;
        evictDisk(d);
    });
}

void NSURLCache::evictMemory(Memory& memory) {
    while (memory.usage > memory.capacity && !memory.order.empty()) {
        auto oldest = memory.order.begin();
        auto it = memory.entries.find(oldest->second);
        if (it != memory.entries.end()) {
            memory.usage -= it->second.cached->data.size();
            memory.entries.erase(it);
        }
        memory.order.erase(oldest);
    }
}

void NSURLCache::evictDisk(Disk& disk) {
    while (disk.db && disk.usage > diskCapacity_) {
        if (!dropRow(disk, "SELECT rowid, seq, size, body IS NULL FROM responses ORDER BY seq LIMIT 1", nullptr)) {
            disk.usage = 0;
            break;
        }
    }
}

void NSURLCache::removeDiskEntry(Disk& disk, const std::string& url) {
    dropRow(disk, "SELECT rowid, seq, size, body IS NULL FROM responses WHERE url = ?", &url);
}

bool NSURLCache::dropRow(Disk& disk, const char* select, const std::string* url) {
    if (!disk.db) return false;
    Statement st(disk.db, disk.statements[select], select);
    if (url) st.bind(1, *url);
    if (!st.row()) return false;
    // By row id, and reading seq and size only where they are numbers: a row of a damaged or
    // foreign index goes as surely as a sound one.
    const int64_t rowid = st.integer(0);
    const bool hasFile = st.isInteger(1) && st.integer(3) != 0;
    const uint64_t seq = static_cast<uint64_t>(st.integer(1));
    const uint64_t size = st.isInteger(2) ? static_cast<uint64_t>(std::max<int64_t>(st.integer(2), 0)) : 0;
    static constexpr const char* kDelete = "DELETE FROM responses WHERE rowid = ?";
    Statement del(disk.db, disk.statements[kDelete], kDelete);
    del.bind(1, rowid);
    if (!del.done()) return false;
    std::error_code ec;
    if (hasFile) fs::remove(fs::path(folder_) / bodyFileName(seq), ec);
    disk.usage = disk.usage >= size ? disk.usage - size : 0;
    return true;
}

std::optional<NSCachedURLResponse> NSURLCache::readDisk(Disk& disk, const std::string& url) {
    if (!disk.db) return std::nullopt;
    static constexpr const char* kSelect =
        "SELECT seq, status, response_url, headers, size, stored, body FROM responses WHERE url = ?";
    Statement st(disk.db, disk.statements[kSelect], kSelect);
    st.bind(1, url);
    if (!st.row()) return std::nullopt;
    // A row of the wrong form (a damaged or foreign index) is dropped like a missing body.
    std::optional<yv::HTTPHeaderFields> headers;
    std::optional<std::string> body;
    if (st.isInteger(0) && st.isInteger(1) && st.isText(2) && st.isText(3) && st.isInteger(4) && st.isNumber(5)) {
        headers = parseHeaders(st.text(3));
        if (st.isBlob(6))
            body = st.blob(6);
        else if (st.isNull(6))
            body = yv::Files::read(folder_ + "/" + bodyFileName(static_cast<uint64_t>(st.integer(0))));
    }
    if (!headers || !body || body->size() != static_cast<uint64_t>(st.integer(4))) {
        removeDiskEntry(disk, url);
        return std::nullopt;
    }
    NSCachedURLResponse c;
    c.response.statusCode = st.integer(1);
    c.response.URL = st.text(2);
    c.response.allHeaderFields = std::move(*headers);
    c.storedDate = yv::saturatingDateFromSeconds(st.real(5));
    c.data.assign(body->begin(), body->end());
    return c;
}

bool NSURLCache::insertRow(Disk& disk, const std::string& url, uint64_t seq, const NSCachedURLResponse& cached) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [k, v] : cached.response.allHeaderFields.fields()) headers.push_back({k, v});
    removeDiskEntry(disk, url);
    static constexpr const char* kInsert =
        "INSERT OR REPLACE INTO responses(url, seq, status, response_url, headers, size, stored, body) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
    Statement st(disk.db, disk.statements[kInsert], kInsert);
    st.bind(1, url)
        .bind(2, static_cast<int64_t>(seq))
        .bind(3, cached.response.statusCode)
        .bind(4, cached.response.URL)
        .bind(5, headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .bind(6, static_cast<int64_t>(cached.data.size()))
        .bind(7, NSDateSeconds(cached.storedDate))
        .bindBlob(8, bodyGoesInline(cached.data) ? &cached.data : nullptr);
    if (!st.done()) return false;
    disk.usage += cached.data.size();
    return true;
}

bool NSURLCache::writeDisk(Disk& disk, const std::string& url, const NSCachedURLResponse& cached) {
    if (!disk.db) return false;
    uint64_t seq = nextOrder_++;
    const bool inRow = bodyGoesInline(cached.data);
    std::string file = folder_ + "/" + bodyFileName(seq);
    if (!inRow && !writeBody(file, cached.data)) return false;
    if (!insertRow(disk, url, seq, cached)) {
        std::error_code ec;
        if (!inRow) fs::remove(file, ec);
        return false;
    }
    evictDisk(disk);
    return true;
}

void NSURLCache::removeFromMemory(Memory& memory, const std::string& url) {
    ++memory.generation;
    auto it = memory.entries.find(url);
    if (it == memory.entries.end()) return;
    memory.usage -= it->second.cached->data.size();
    memory.order.erase(it->second.order);
    memory.entries.erase(it);
}

void NSURLCache::putInMemory(Memory& memory, const std::string& url,
                             std::shared_ptr<const NSCachedURLResponse> cached) {
    if (cached->data.size() > memory.capacity) return;
    uint64_t order = nextOrder_++;
    memory.usage += cached->data.size();
    memory.order[order] = url;
    memory.entries[url] = {std::move(cached), order};
    evictMemory(memory);
}

std::optional<NSCachedURLResponse> NSURLCache::cachedResponseForRequest(const NSURLRequest& request) {
    return cachedResponseForURL(request.URL);
}

std::optional<NSCachedURLResponse> NSURLCache::cachedResponseForURL(const std::string& url) {
    // A look-up that finds the answer in memory changes nothing (and so wakes no waiter).
    std::shared_ptr<const NSCachedURLResponse> found;
    const uint64_t generation = std::as_const(memory_).withLocked([&](const Memory& m) {
        if (auto it = m.entries.find(url); it != m.entries.end())
            found = it->second.cached;
        else if (auto it = m.deferred.find(url); it != m.deferred.end())
            found = it->second.cached;
        return m.generation;
    });
    if (found) return *found;
    auto fromDisk = disk_.withLocked([&](Disk& d) { return readDisk(d, url); });
    if (!fromDisk) return fromDisk;
    memory_.withLocked([&](Memory& m) {
        // Kept in memory only when nothing was stored or removed meanwhile (it could be outdated).
        if (m.generation == generation) putInMemory(m, url, std::make_shared<const NSCachedURLResponse>(*fromDisk));
    });
    return fromDisk;
}

void NSURLCache::storeCachedResponse(const NSCachedURLResponse& cached, const NSURLRequest& request) {
    const std::string& url = request.URL;
    if (url.empty()) return;
    auto c = std::make_shared<NSCachedURLResponse>(cached);
    if (c->storedDate == NSDate{}) c->storedDate = NSDateNow();
    disk_.withLocked([&](Disk& d) { storeNow(d, url, std::move(c)); });
}

void NSURLCache::storeNow(Disk& disk, const std::string& url, std::shared_ptr<const NSCachedURLResponse> cached) {
    memory_.withLocked([&](Memory& m) {
        removeFromMemory(m, url);
        m.deferred.erase(url);
        putInMemory(m, url, cached);
    });
    // The new answer replaces the old one everywhere, also where it does not fit itself.
    removeDiskEntry(disk, url);
    if (disk.db && cached->data.size() <= diskCapacity_) writeDisk(disk, url, *cached);
}

void NSURLCache::storeCachedResponseDeferred(NSCachedURLResponse cached, const NSURLRequest& request) {
    const std::string& url = request.URL;
    if (url.empty()) return;
    if (cached.storedDate == NSDate{}) cached.storedDate = NSDateNow();
    // Memory and the writer share the one copy, made before the lock is taken.
    auto shared = std::make_shared<const NSCachedURLResponse>(std::move(cached));
    waitForIndex();  // whether there is one, and the body numbers it uses
    if (!hasIndex_ || shared->data.size() > diskCapacity_) {
        // Nothing to write (rare): the store is done at once.
        disk_.withLocked([&](Disk& d) { storeNow(d, url, std::move(shared)); });
        return;
    }
    // The caller (the transfer loop) takes no lock the disk work holds: look-ups find the new
    // answer before the disk, and the writer replaces the older row. The writer, waiting for
    // the deferred answers, hears of the change as the call ends.
    memory_.withLocked([&](Memory& m) {
        if (m.stopping) return;
        removeFromMemory(m, url);
        putInMemory(m, url, shared);
        m.deferred[url] = {nextOrder_++, std::move(shared)};
        if (!m.writer.joinable()) m.writer = yv::startThread("yv-cache-write", [this] { writerLoop(); });
    });
}

void NSURLCache::flush() { writeDeferred(); }

void NSURLCache::setBetweenBodiesAndRowsForTesting(std::function<void()> hook) {
    memory_.withLocked([&](Memory& m) { m.betweenBodiesAndRows = std::move(hook); });
}

void NSURLCache::writerLoop() {
    const auto& memory = std::as_const(memory_);
    for (;;) {
        const bool done = memory.withLockedWhen([](const Memory& m) { return m.stopping || !m.deferred.empty(); },
                                                [](const Memory& m) { return m.stopping && m.deferred.empty(); });
        if (done) return;
        // Answers that arrive together go into one transaction.
        memory.withLockedWhen(
            kWriteDelay, [](const Memory& m) { return m.stopping; }, [](const Memory&) {});
        writeDeferred();
    }
}

void NSURLCache::writeDeferred() {
    struct Item {
        std::string url;
        Deferred deferred;
        bool written;
    };
    // One batch at a time: the turn is taken with the batch of the moment.
    auto batch = memory_.withLockedWhen([](const Memory& m) { return !m.writing; },
                                        [](Memory& m) {
                                            std::vector<Item> items;
                                            for (const auto& [url, d] : m.deferred) items.push_back({url, d, false});
                                            m.writing = !items.empty();
                                            return items;
                                        });
    if (batch.empty()) return;
    // The bodies take the time; look-ups meanwhile still find the answers among the deferred.
    for (auto& item : batch)
        item.written = bodyGoesInline(item.deferred.cached->data) ||
                       writeBody(folder_ + "/" + bodyFileName(item.deferred.seq), item.deferred.cached->data);
    auto hook = memory_.withLocked([](Memory& m) { return std::exchange(m.betweenBodiesAndRows, nullptr); });
    if (hook) hook();
    // Rows go in transactions of a few dozen, so that a look-up of the disk never waits long.
    for (size_t first = 0; first < batch.size(); first += kRowsPerTransaction) {
        disk_.withLocked([&](Disk& d) {
            exec(d, "BEGIN");
            for (size_t i = first; i < std::min(batch.size(), first + kRowsPerTransaction); ++i) {
                Item& item = batch[i];
                auto isCurrent = [&](const Memory& m) {
                    auto it = m.deferred.find(item.url);
                    return it != m.deferred.end() && it->second.seq == item.deferred.seq;
                };
                const bool current = std::as_const(memory_).withLocked(isCurrent);
                // Replaced or removed while its body was written: that body is not wanted. (A
                // removal waits for this transaction and then takes the row too.)
                if (item.written && !(current && insertRow(d, item.url, item.deferred.seq, *item.deferred.cached)) &&
                    !bodyGoesInline(item.deferred.cached->data)) {
                    std::error_code ec;
                    fs::remove(folder_ + "/" + bodyFileName(item.deferred.seq), ec);
                }
                memory_.withLocked([&](Memory& m) {
                    if (isCurrent(m)) m.deferred.erase(item.url);
                });
            }
            exec(d, "COMMIT");
            evictDisk(d);
        });
    }
    memory_.withLocked([](Memory& m) { m.writing = false; });
}

void NSURLCache::removeCachedResponseForRequest(const NSURLRequest& request) {
    disk_.withLocked([&](Disk& d) {
        memory_.withLocked([&](Memory& m) {
            removeFromMemory(m, request.URL);
            m.deferred.erase(request.URL);  // a body already written for it is dropped by the writer
        });
        removeDiskEntry(d, request.URL);
    });
}

void NSURLCache::removeAllCachedResponses() {
    disk_.withLocked([&](Disk& d) {
        memory_.withLocked([](Memory& m) {
            ++m.generation;
            m.entries.clear();
            m.order.clear();
            m.usage = 0;
            m.deferred.clear();
        });
        if (!d.db) return;
        exec(d, "DELETE FROM responses");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            if (entry.path().extension() == ".body") fs::remove(entry.path(), ec);
        d.usage = 0;
    });
}
