#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSURLCache.h"
#include "tests/net/NetTestSupport.h"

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
        cache.removeCachedResponseForRequest(NSURLRequest("http://h/b"));
    }
    NSURLCache again(0, 1 << 20, "YVCache");  // nothing in memory: every answer comes from disk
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
    EXPECT_EQ(bodyFiles(cache.diskPath()), 2u);
    // Storing 2 again makes it the newest: 3 goes next.
    store(cache, "http://h/2", "2222");
    store(cache, "http://h/4", "4444");
    EXPECT_FALSE(lookup(cache, "http://h/3"));
    EXPECT_EQ(lookup(cache, "http://h/2"), "2222");
    // Too large for the store: not kept, and the older answer of the URL goes too.
    store(cache, "http://h/4", "too large for it");
    EXPECT_FALSE(lookup(cache, "http://h/4"));
    EXPECT_EQ(bodyFiles(cache.diskPath()), 1u);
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
    EXPECT_EQ(bodyFiles(cache.diskPath()), 0u);
    NSURLCache reopened(1 << 20, 1 << 20, "YVCache");
    EXPECT_FALSE(lookup(reopened, "http://h/b"));
}

TEST(URLCache, DamagedIndexOrMissingBodyIsForgottenNotFatal) {
    std::string folder = yv::Sandbox::caches() + "/YVCache";
    {
        NSURLCache cache(0, 1 << 20, "YVCache");
        store(cache, "http://h/a", "aaa");
        store(cache, "http://h/b", "bbb");
        // A body removed behind the cache's back: the entry goes with it.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".body") {
                fs::remove(e.path());
                break;
            }
        size_t hits = lookup(cache, "http://h/a").has_value() + lookup(cache, "http://h/b").has_value();
        EXPECT_EQ(hits, 1u);
        EXPECT_EQ(cache.currentDiskUsage(), 3u);
    }
    ASSERT_TRUE(yv::Files::writeAtomically(folder + "/index.sqlite", "this is not a database at all, just text"));
    NSURLCache cache(0, 1 << 20, "YVCache");
    EXPECT_FALSE(lookup(cache, "http://h/a"));
    EXPECT_FALSE(lookup(cache, "http://h/b"));
    EXPECT_EQ(bodyFiles(folder), 0u);
    store(cache, "http://h/c", "ccc");
    EXPECT_EQ(lookup(cache, "http://h/c"), "ccc");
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
