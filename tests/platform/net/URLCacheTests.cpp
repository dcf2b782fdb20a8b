#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSURLCache.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {
NSCachedURLResponse answer(const std::string& body, int64_t status = 200) {
    NSCachedURLResponse c;
    c.response.statusCode = status;
    c.response.URL = "http://127.0.0.1/x";
    c.response.allHeaderFields.add("Content-Type", "text/xml");
    c.response.allHeaderFields.add("Set-Cookie", "a=1");
    c.response.allHeaderFields.add("Set-Cookie", "b=2");
    c.data = bytes(body);
    return c;
}

void store(NSURLCache& cache, const std::string& url, const std::string& body) {
    cache.storeCachedResponse(answer(body), NSURLRequest(url));
}

std::optional<std::string> lookup(NSURLCache& cache, const std::string& url) {
    auto c = cache.cachedResponseForURL(url);
    if (!c) return std::nullopt;
    return text(c->data);
}

size_t bodyFiles(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".body";
    return n;
}

// Bodies on disk, wherever they are: files of their own (large ones) and rows of the index
// holding their body (small ones).
size_t storedBodies(const std::string& folder) {
    size_t n = bodyFiles(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder + "/index.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM responses WHERE body IS NOT NULL", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n += static_cast<size_t>(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// A body too large to live in its index row: it gets a file of its own.
std::string large(const std::string& body) { return body + std::string(70 * 1024, '.'); }
}  // namespace

TEST(URLCache, KeyedByTheFullURLAndKeepsStatusHeadersAndBytes) {
    NSURLCache cache(1 << 20, 1 << 20, "YVCache");
    EXPECT_EQ(cache.diskPath(), testenv::sandbox() + "/Library/Caches/YVCache");
    store(cache, "http://h/list?offset=0&limit=20", std::string("a\0b", 3));
    store(cache, "http://h/list?offset=20&limit=20", "second");
    EXPECT_EQ(lookup(cache, "http://h/list?offset=0&limit=20"), std::string("a\0b", 3));
    EXPECT_EQ(lookup(cache, "http://h/list?offset=20&limit=20"), "second");
    EXPECT_FALSE(lookup(cache, "http://h/list?limit=20&offset=0"));
    EXPECT_FALSE(lookup(cache, "http://h/list"));
    auto hit = cache.cachedResponseForRequest(NSURLRequest("http://h/list?offset=0&limit=20"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->response.statusCode, 200);
    EXPECT_EQ(hit->response.allHeaderFields.values("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(hit->storedDate, NSDateNow());
    // Storing again replaces.
    store(cache, "http://h/list?offset=20&limit=20", "third");
    EXPECT_EQ(lookup(cache, "http://h/list?offset=20&limit=20"), "third");
    EXPECT_EQ(cache.currentDiskUsage(), 3u + 5u);
}

TEST(URLCache, AnswersSurviveARestart) {
    {
        NSURLCache cache(1 << 20, 1 << 20, "YVCache");
        store(cache, "http://h/a", "<a/>");
        store(cache, "http://h/b", "<b/>");
        store(cache, "http://h/empty", "");
        cache.removeCachedResponseForRequest(NSURLRequest("http://h/b"));
    }
    NSURLCache again(0, 1 << 20, "YVCache");  // nothing in memory: every answer comes from disk
    EXPECT_EQ(lookup(again, "http://h/empty"), "");
    auto hit = again.cachedResponseForURL("http://h/a");
    ASSERT_TRUE(hit);
    EXPECT_EQ(text(hit->data), "<a/>");
    EXPECT_EQ(hit->response.valueForHTTPHeaderField("content-type"), "text/xml");
    EXPECT_EQ(hit->response.URL, "http://127.0.0.1/x");
    EXPECT_FALSE(again.cachedResponseForURL("http://h/b"));
    EXPECT_EQ(again.currentDiskUsage(), 4u);
    EXPECT_EQ(again.currentMemoryUsage(), 0u);
}

TEST(URLCache, DiskStoreDropsTheOldestWhenFull) {
    NSURLCache cache(0, 10, "small");
    store(cache, "http://h/1", "1111");
    store(cache, "http://h/2", "2222");
    store(cache, "http://h/3", "3333");
    EXPECT_FALSE(lookup(cache, "http://h/1"));
    EXPECT_EQ(lookup(cache, "http://h/2"), "2222");
    EXPECT_EQ(lookup(cache, "http://h/3"), "3333");
    EXPECT_EQ(cache.currentDiskUsage(), 8u);
    EXPECT_EQ(storedBodies(cache.diskPath()), 2u);
    // Storing 2 again makes it the newest: 3 goes next.
    store(cache, "http://h/2", "2222");
    store(cache, "http://h/4", "4444");
    EXPECT_FALSE(lookup(cache, "http://h/3"));
    EXPECT_EQ(lookup(cache, "http://h/2"), "2222");
    // Too large for the store: not kept, and the older answer of the URL goes too.
    store(cache, "http://h/4", "too large for it");
    EXPECT_FALSE(lookup(cache, "http://h/4"));
    EXPECT_EQ(storedBodies(cache.diskPath()), 1u);
    // A smaller capacity evicts at once; the order survives a restart.
    store(cache, "http://h/5", "55");
    {
        NSURLCache reopened(0, 4, "small");
        EXPECT_FALSE(lookup(reopened, "http://h/2"));
        EXPECT_EQ(lookup(reopened, "http://h/5"), "55");
    }
}

TEST(URLCache, MemoryStoreDropsTheOldestWhenFull) {
    NSURLCache cache(10, 0, "");  // memory only
    store(cache, "http://h/1", "1111");
    store(cache, "http://h/2", "2222");
    store(cache, "http://h/3", "3333");
    EXPECT_EQ(cache.currentMemoryUsage(), 8u);
    EXPECT_FALSE(lookup(cache, "http://h/1"));
    EXPECT_EQ(lookup(cache, "http://h/3"), "3333");
    cache.setMemoryCapacity(4);
    EXPECT_FALSE(lookup(cache, "http://h/2"));
    EXPECT_EQ(lookup(cache, "http://h/3"), "3333");
    store(cache, "http://h/big", "larger than four");
    EXPECT_FALSE(lookup(cache, "http://h/big"));
}

TEST(URLCache, RemoveAllEmptiesMemoryAndDisk) {
    NSURLCache cache(1 << 20, 1 << 20, "YVCache");
    store(cache, "http://h/a", "a");
    store(cache, "http://h/b", "b");
    cache.removeAllCachedResponses();
    EXPECT_FALSE(lookup(cache, "http://h/a"));
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_EQ(storedBodies(cache.diskPath()), 0u);
    NSURLCache reopened(1 << 20, 1 << 20, "YVCache");
    EXPECT_FALSE(lookup(reopened, "http://h/b"));
}

// A cache whose index opens on a thread of its own (the application's): whatever is done first,
// right after it is made, finds the index as one opened at once would, and a deferred answer
// takes a body number the index does not use yet (a number taken before the index was read
// would overwrite an answer of the last run).
TEST(URLCache, AnIndexOpeningInTheBackgroundIsWaitedForByItsFirstUse) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    struct Case {
        const char* name;
        std::function<void(NSURLCache&)> firstUse;
    };
    const std::vector<Case> cases = {
        {"look-up", [](NSURLCache& c) { EXPECT_EQ(lookup(c, "http://h/a"), large("aaa")); }},
        {"disk usage", [](NSURLCache& c) { EXPECT_EQ(c.currentDiskUsage(), 2 * large("aaa").size()); }},
        {"deferred store",
         [](NSURLCache& c) {
             c.storeCachedResponseDeferred(answer(large("new")), NSURLRequest("http://h/new"));
             c.flush();
         }},
        {"store", [](NSURLCache& c) { store(c, "http://h/new", large("new")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        {
            NSURLCache before(0, 1 << 20, "YVCache");
            store(before, "http://h/a", large("aaa"));
            store(before, "http://h/b", large("bbb"));
        }
        {
            NSURLCache cache(0, 1 << 20, "YVCache", NSURLCache::OpenIndex::InBackground);
            c.firstUse(cache);
        }
        NSURLCache after(0, 1 << 20, "YVCache");
        EXPECT_EQ(lookup(after, "http://h/a"), large("aaa"));
        EXPECT_EQ(lookup(after, "http://h/b"), large("bbb"));
        if (std::string(c.name).find("store") != std::string::npos) {
            EXPECT_EQ(lookup(after, "http://h/new"), large("new"));
        }
    }
    // A damaged index is set aside by the opening thread before the first look-up answers.
    const std::string damaged = "not a database";
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/index.sqlite", damaged));
    NSURLCache cache(0, 1 << 20, "YVCache", NSURLCache::OpenIndex::InBackground);
    EXPECT_FALSE(lookup(cache, "http://h/a"));
    EXPECT_EQ(yv::Files::read(folder + "/index.sqlite.damaged"), damaged);
}

TEST(URLCache, DamagedIndexOrMissingBodyIsForgottenNotFatal) {
    std::string folder = yv::Sandbox::caches() + "/YVCache";
    {
        NSURLCache cache(0, 1 << 20, "YVCache");
        store(cache, "http://h/a", large("aaa"));
        store(cache, "http://h/b", large("bbb"));
        // A body removed behind the cache's back: the entry goes with it.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".body") {
                fs::remove(e.path());
                break;
            }
        size_t hits = lookup(cache, "http://h/a").has_value() + lookup(cache, "http://h/b").has_value();
        EXPECT_EQ(hits, 1u);
        EXPECT_EQ(cache.currentDiskUsage(), large("aaa").size());
    }
    // An index that is no database is set aside, not overwritten; the cache starts empty.
    const std::string damaged = "this is not a database at all, just text";
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/index.sqlite", damaged));
    NSURLCache cache(0, 1 << 20, "YVCache");
    EXPECT_FALSE(lookup(cache, "http://h/a"));
    EXPECT_FALSE(lookup(cache, "http://h/b"));
    EXPECT_EQ(storedBodies(folder), 0u);
    EXPECT_EQ(yv::Files::read(folder + "/index.sqlite.damaged"), damaged);
    store(cache, "http://h/c", "ccc");
    EXPECT_EQ(lookup(cache, "http://h/c"), "ccc");
    EXPECT_EQ(yv::Files::read(folder + "/index.sqlite.damaged"), damaged);
}

TEST(URLCache, IndexRowsOfTheWrongFormAreDroppedWithoutFailing) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    {
        NSURLCache cache(0, 1 << 20, "YVCache");
        store(cache, "http://h/ok", "fine");
    }
    // Rows a damaged or foreign index could hold (case i has body file 900 + i, of the right size).
    struct Case {
        const char* url;
        const char* values;  // seq, status, response_url, headers, size, stored
    } cases[] = {
        {"http://h/seq-text", "'x', 200, 'u', '[]', 3, 0"},
        {"http://h/status-text", "901, 'ok', 'u', '[]', 3, 0"},
        {"http://h/url-blob", "902, 200, X'00ff', '[]', 3, 0"},
        {"http://h/headers-object", "903, 200, 'u', '{\"a\":1}', 3, 0"},
        {"http://h/headers-numbers", "904, 200, 'u', '[[1,2]]', 3, 0"},
        {"http://h/headers-not-json", "905, 200, 'u', '[[', 3, 0"},
        {"http://h/size-text", "906, 200, 'u', '[]', 'three', 0"},
        {"http://h/stored-text", "907, 200, 'u', '[]', 3, 'then'"},
        {"http://h/stored-huge", "908, 200, 'u', '[]', 3, 1e300"},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/index.sqlite").c_str(), &db), SQLITE_OK);
    for (const auto& c : cases) {
        std::string sql = "INSERT INTO responses(url, seq, status, response_url, headers, size, stored) VALUES('" +
                          std::string(c.url) + "', " + c.values + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        ASSERT_TRUE(yv::Files::writeAtomically(folder + "/" + std::to_string(900 + (&c - cases)) + ".body", "abc"));
    }
    sqlite3_close(db);

    NSURLCache cache(0, 1 << 20, "YVCache");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<NSCachedURLResponse> hit;
        ASSERT_NO_THROW(hit = cache.cachedResponseForURL(c.url));
        if (std::string(c.url) == "http://h/stored-huge") {
            // A date beyond the range saturates; the answer itself is sound.
            ASSERT_TRUE(hit);
            EXPECT_GT(hit->storedDate, NSDateNow());
        } else {
            EXPECT_FALSE(hit);
        }
    }
    EXPECT_EQ(lookup(cache, "http://h/ok"), "fine");
    // Eviction makes progress over such rows too.
    cache.setDiskCapacity(0);
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_FALSE(lookup(cache, "http://h/ok"));
}

// Sizes and sequence numbers of rows that are no integers count nowhere: they once swelled the
// disk usage past the capacity (so that a fitting answer was dropped as soon as it was stored),
// and a text among the sequence numbers made the next answer take a number a row already had,
// whose removal then took the new answer's body file.
TEST(URLCache, RowsWithSizesOrNumbersOfTheWrongTypeCountNowhere) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    { NSURLCache cache(0, 1000, "YVCache"); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/index.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO responses(url, seq, status, response_url, headers, size, stored) VALUES"
                           "('http://h/size-text', 7, 200, 'u', '[]', 900.5, 0),"
                           "('http://h/seq-text', 'x', 200, 'u', '[]', 3, 0),"
                           "('http://h/one', 1, 200, 'u', '[]', 3, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/1.body", "abc"));
    {
        NSURLCache cache(0, 1000, "YVCache");
        EXPECT_EQ(cache.currentDiskUsage(), 6u) << "the two integer sizes";
        EXPECT_FALSE(cache.cachedResponseForURL("http://h/size-text"));
        EXPECT_FALSE(cache.cachedResponseForURL("http://h/seq-text"));
        store(cache, "http://h/fits", std::string(200, 'f'));
        cache.setDiskCapacity(1 << 20);
        store(cache, "http://h/large", large("L"));
        EXPECT_EQ(lookup(cache, "http://h/one"), "abc");
        cache.removeCachedResponseForRequest(NSURLRequest("http://h/one"));
    }
    NSURLCache reopened(0, 1 << 20, "YVCache");
    EXPECT_EQ(lookup(reopened, "http://h/fits"), std::string(200, 'f'));
    EXPECT_EQ(lookup(reopened, "http://h/large"), large("L"));
    EXPECT_FALSE(lookup(reopened, "http://h/one"));
}

// Small bodies live in the index's rows; an index written before they did (bodies in files only)
// keeps its answers, and a row whose body does not match its size or is no blob is dropped.
TEST(URLCache, BodiesInRowsAndAnIndexFromBeforeThem) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    fs::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/index.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE responses(url TEXT PRIMARY KEY, seq INTEGER NOT NULL, "
                           "status INTEGER NOT NULL, response_url TEXT NOT NULL, headers TEXT NOT NULL, "
                           "size INTEGER NOT NULL, stored REAL NOT NULL);"
                           "INSERT INTO responses VALUES('http://h/old', 5, 200, 'u', '[]', 3, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/5.body", "abc"));
    {
        NSURLCache cache(0, 1 << 20, "YVCache");
        EXPECT_EQ(lookup(cache, "http://h/old"), "abc");
        store(cache, "http://h/small", "in the row");
        store(cache, "http://h/large", large("in a file"));
        EXPECT_EQ(bodyFiles(folder), 2u);  // the old answer's and the large one's
        EXPECT_EQ(storedBodies(folder), 3u);
    }
    ASSERT_EQ(sqlite3_open((folder + "/index.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO responses VALUES('http://h/short', 40, 200, 'u', '[]', 9, 0, X'616263');"
                           "INSERT INTO responses VALUES('http://h/number', 41, 200, 'u', '[]', 3, 0, 123);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    NSURLCache again(0, 1 << 20, "YVCache");
    EXPECT_EQ(lookup(again, "http://h/old"), "abc");
    EXPECT_EQ(lookup(again, "http://h/small"), "in the row");
    EXPECT_EQ(lookup(again, "http://h/large"), large("in a file"));
    EXPECT_FALSE(lookup(again, "http://h/short"));
    EXPECT_FALSE(lookup(again, "http://h/number"));
    EXPECT_EQ(again.currentDiskUsage(), 3u + 10u + large("in a file").size());
    again.removeAllCachedResponses();
    EXPECT_EQ(storedBodies(folder), 0u);
}

TEST(URLCache, FilesAreReadableByTheUserOnly) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    fs::create_directories(folder);
    // An index made with a wider mode (an older version) is narrowed too.
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/index.sqlite", "", 0644));
    NSURLCache cache(1 << 20, 1 << 20, "YVCache");
    store(cache, "http://h/now", "stored at once");
    cache.storeCachedResponseDeferred(answer(large("stored later")), NSURLRequest("http://h/later"));
    cache.flush();
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(fs::status(e.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        ++files;
    }
    EXPECT_GE(files, 2u);  // the index (and its journal) and the large body
    EXPECT_EQ(bodyFiles(folder), 1u);
    EXPECT_EQ(storedBodies(folder), 2u);
}

TEST(URLCache, DeferredAnswersAreFoundAtOnceAndWrittenInABatch) {
    const std::string folder = yv::Sandbox::caches() + "/YVCache";
    {
        NSURLCache cache(0, 1 << 20, "YVCache");  // nothing in memory: look-ups go past it
        for (int i = 0; i < 20; ++i)
            cache.storeCachedResponseDeferred(answer("body " + std::to_string(i)),
                                              NSURLRequest("http://h/" + std::to_string(i)));
        cache.storeCachedResponseDeferred(answer("replaced"), NSURLRequest("http://h/0"));
        cache.storeCachedResponseDeferred(answer("replaced"), NSURLRequest("http://h/0"));
        cache.removeCachedResponseForRequest(NSURLRequest("http://h/1"));
        EXPECT_EQ(lookup(cache, "http://h/0"), "replaced");
        EXPECT_EQ(lookup(cache, "http://h/5"), "body 5");
        EXPECT_FALSE(lookup(cache, "http://h/1"));
        cache.flush();
        EXPECT_EQ(storedBodies(folder), 19u);
        EXPECT_EQ(lookup(cache, "http://h/5"), "body 5");
        // Stored again after the write: the new answer wins on disk too.
        cache.storeCachedResponseDeferred(answer("newest"), NSURLRequest("http://h/5"));
    }  // the cache writes what is left when it goes
    NSURLCache again(0, 1 << 20, "YVCache");
    EXPECT_EQ(lookup(again, "http://h/0"), "replaced");
    EXPECT_EQ(lookup(again, "http://h/5"), "newest");
    EXPECT_FALSE(lookup(again, "http://h/1"));
    EXPECT_EQ(lookup(again, "http://h/19"), "body 19");
    EXPECT_EQ(storedBodies(folder), 19u);
    // Cleared before the writer came: nothing reaches the disk.
    again.storeCachedResponseDeferred(answer("gone"), NSURLRequest("http://h/gone"));
    again.removeAllCachedResponses();
    again.flush();
    EXPECT_FALSE(lookup(again, "http://h/gone"));
    EXPECT_EQ(storedBodies(folder), 0u);
}

TEST(URLCache, StoresRemovalsAndTheWriterRacingLeaveMemoryAndDiskAgreeing) {
    const std::string folder = yv::Sandbox::caches() + "/Racing";
    constexpr int kURLs = 6, kSteps = 150;
    auto url = [](int i) { return "http://h/" + std::to_string(i % kURLs); };
    std::map<std::string, std::optional<std::string>> inMemory;
    {
        NSURLCache cache(1 << 20, 1 << 20, "Racing");
        // Each thread works the same few URLs its own way: deferred stores (as the client does),
        // stores written at once, removals with look-ups, and flushes beside the writer.
        std::vector<std::function<void(int)>> work = {
            [&](int i) {
                cache.storeCachedResponseDeferred(answer("deferred " + std::to_string(i)), NSURLRequest(url(i)));
            },
            [&](int i) {
                cache.storeCachedResponseDeferred(answer("other " + std::to_string(i)), NSURLRequest(url(i + 1)));
            },
            [&](int i) { store(cache, url(i + 2), "at once " + std::to_string(i)); },
            [&](int i) {
                cache.removeCachedResponseForRequest(NSURLRequest(url(i + 3)));
                lookup(cache, url(i + 4));
            },
            [&](int i) {
                if (i % 10 == 0) cache.flush();
            },
        };
        std::vector<std::thread> threads;
        for (auto& w : work)
            threads.emplace_back([&w] {
                for (int i = 0; i < kSteps; ++i) w(i);
            });
        for (auto& t : threads) t.join();
        cache.flush();
        for (int i = 0; i < kURLs; ++i) inMemory[url(i)] = lookup(cache, url(i));
    }
    // What the cache answered from memory is what a new cache finds on disk, and only those
    // answers have body files.
    NSURLCache again(0, 1 << 20, "Racing");
    size_t kept = 0, bytes = 0;
    for (const auto& [u, body] : inMemory) {
        SCOPED_TRACE(u);
        EXPECT_EQ(lookup(again, u), body);
        if (body) ++kept, bytes += body->size();
    }
    EXPECT_EQ(storedBodies(folder), kept);
    EXPECT_EQ(again.currentDiskUsage(), bytes);
}

// The writer's batch is taken, its bodies written; then, before its rows go in, the answers
// change: one is stored again (deferred), one stored at once, one removed. No older answer may
// reach the index over a newer one, and no body of a dropped answer may stay.
TEST(URLCache, AnswersChangedWhileTheWriterWritesLeaveNoStaleRow) {
    const std::string folder = yv::Sandbox::caches() + "/Interleaved";
    // The writer takes its batch 20 ms after the first answer: on a loaded machine it can write
    // all four before the hook is set, and the interleaving is not tried. Such a try starts over.
    bool ran = false;
    for (int attempt = 0; attempt < 5 && !ran; ++attempt) {
        std::filesystem::remove_all(folder);
        NSURLCache cache(0, 1 << 20, "Interleaved");  // nothing in memory: look-ups go past it
        for (const char* u : {"http://h/again", "http://h/atonce", "http://h/removed", "http://h/kept"})
            cache.storeCachedResponseDeferred(answer(large(std::string("old ") + u)), NSURLRequest(u));
        cache.setBetweenBodiesAndRowsForTesting([&] {
            ran = true;
            cache.storeCachedResponseDeferred(answer(large("new again")), NSURLRequest("http://h/again"));
            store(cache, "http://h/atonce", large("new at once"));
            cache.removeCachedResponseForRequest(NSURLRequest("http://h/removed"));
        });
        cache.flush();
        if (!ran) continue;
        EXPECT_EQ(lookup(cache, "http://h/again"), large("new again"));  // still waiting for the writer
        EXPECT_EQ(lookup(cache, "http://h/atonce"), large("new at once"));
        EXPECT_FALSE(lookup(cache, "http://h/removed"));
        EXPECT_EQ(lookup(cache, "http://h/kept"), large("old http://h/kept"));
        cache.flush();
    }
    ASSERT_TRUE(ran);
    NSURLCache again(0, 1 << 20, "Interleaved");
    EXPECT_EQ(lookup(again, "http://h/again"), large("new again"));
    EXPECT_EQ(lookup(again, "http://h/atonce"), large("new at once"));
    EXPECT_FALSE(lookup(again, "http://h/removed"));
    EXPECT_EQ(lookup(again, "http://h/kept"), large("old http://h/kept"));
    EXPECT_EQ(bodyFiles(folder), 3u);
}

TEST(URLCache, NoStoreIsRecognised) {
    struct Case {
        const char* cacheControl;
        bool allowed;
    } cases[] = {
        {"no-store", false}, {"private, no-store", false}, {"No-Store", false}, {"no-store, max-age=0", false},
        {"no-cache", true},  {"max-age=0", true},          {"no-storex", true}, {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheControl);
        NSHTTPURLResponse r;
        r.statusCode = 200;
        if (*c.cacheControl) r.allHeaderFields.add("Cache-Control", c.cacheControl);
        EXPECT_EQ(NSURLCache::responseAllowsStoring(r), c.allowed);
    }
}

TEST(URLCache, SharedCacheIsSettable) {
    auto fallback = NSURLCache::sharedURLCache();
    EXPECT_EQ(fallback, NSURLCache::sharedURLCache());
    auto app = std::make_shared<NSURLCache>(1024 * 1024, 100 * 1024 * 1024, "YVCache");
    NSURLCache::setSharedURLCache(app);
    EXPECT_EQ(NSURLCache::sharedURLCache(), app);
    EXPECT_EQ(app->memoryCapacity(), 1024u * 1024u);
    EXPECT_EQ(app->diskCapacity(), 100u * 1024u * 1024u);
    EXPECT_TRUE(fs::exists(yv::Sandbox::caches() + "/YVCache/index.sqlite"));
}
