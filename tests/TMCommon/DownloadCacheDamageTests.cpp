// The download caches ("yvCache", "image") with damaged description files: a damaged entry is
// an entry that is not there; its file is set aside and reported once, and the next answer for
// the URL is stored and read as usual. Nothing throws.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/DamagedFileReports.h"
#include "tests/support/TestEnvironment.h"

namespace {
const std::string kURL = "http://127.0.0.1/pic/a.png";
}

// Each case plants a good entry, overwrites its description file on disk, then checks the miss,
// the single report, the file set aside and a fresh store over the same URL.
TEST(DownloadCacheDamage, ADamagedDescriptionIsSkippedSetAsideAndReplaced) {
    const std::vector<uint8_t> bytes{1, 2, 3};
    // Carries its own quotes, so putting it in place of the bare URL marker gives a valid JSON
    // string.
    const std::string url = "\"" + kURL + "\"";
    // The first four fail as a document or on the url field; the others carry the right URL, so
    // only the status, headers or date can make them damaged.
    const char* const damaged[] = {
        "{\"url\": ",  // cut off
        "[1, 2]",
        "{\"url\": 42}",
        "{\"status\": 200}",
        "{\"url\": URL, \"status\": \"200\"}",
        "{\"url\": URL, \"status\": 2.5}",
        "{\"url\": URL, \"headers\": \"ETag: x\"}",
        "{\"url\": URL, \"headers\": [[\"ETag\", 7]]}",
        "{\"url\": URL, \"headers\": [[\"ETag\"]]}",
        "{\"url\": URL, \"downloaded\": \"yesterday\"}",
        "{\"url\": URL, \"expires\": {\"$date\": 1}}",
    };
    for (TMCacheStoragePolicy storage : {TMCacheStoragePolicy::Permanent, TMCacheStoragePolicy::SessionDuration}) {
        for (const char* text : damaged) {
            std::string description = text;
            // The search is case-sensitive: the key "url" stays and only the marker is replaced.
            // Texts without the marker are written as they are.
            if (auto at = description.find("URL"); at != std::string::npos) description.replace(at, 3, url);
            testenv::DamagedFileReports capture;
            auto cache = std::make_shared<TMURLCache>(yv::Sandbox::caches() + "/damage");
            ASSERT_TRUE(cache->storeResponse(kURL, 200, {}, bytes, 60, storage));
            const std::string folder = cache->storagePath() + "/" +
                                       (storage == TMCacheStoragePolicy::Permanent ? "PermanentStore" : "SessionStore");
            const std::string meta = folder + "/" + *stringFromMD5(kURL) + ".json";
            // Proves that the path built here is the file the cache really wrote; otherwise the
            // damage would land in a file it never reads.
            ASSERT_TRUE(yv::Files::read(meta)) << meta;
            // Both loops reuse one folder per policy, so a copy left by the previous case must not
            // satisfy the check below.
            std::filesystem::remove(meta + ".damaged");
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the cache reads it.
            std::ofstream(meta, std::ios::trunc) << description;

            EXPECT_FALSE(cache->cachedResponseForURL(kURL).has_value()) << description;
            EXPECT_FALSE(cache->updateAfterNotModified(kURL, {}, 60).has_value()) << description;
            ASSERT_EQ(capture.reports.size(), 1u) << description;  // once, though read twice
            EXPECT_EQ(capture.reports[0].store, "TMURLCache");
            EXPECT_EQ(yv::Files::read(meta + ".damaged"), description);

            // The first store had no headers, so finding the ETag afterwards proves that this
            // answer is the one read back.
            ASSERT_TRUE(cache->storeResponse(kURL, 200, {{"ETag", "\"e\""}}, bytes, 60, storage)) << description;
            auto stored = cache->cachedResponseForURL(kURL);
            ASSERT_TRUE(stored) << description;
            EXPECT_EQ(stored->data, bytes);
            EXPECT_EQ(stored->headers.value("ETag"), "\"e\"");
            EXPECT_EQ(yv::Files::read(meta + ".damaged"), description);
            struct stat st {};
            ASSERT_EQ(::stat(meta.c_str(), &st), 0);
            // The mask drops the file type bits; 0600 leaves reading and writing to the owner
            // alone.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            cache->removeCachedDataForURL(kURL);
        }
    }
}

TEST(DownloadCacheDamage, DatesBeyondTheRangeSaturateAndAreStillJudged) {
    auto cache = std::make_shared<TMURLCache>(yv::Sandbox::caches() + "/range");
    ASSERT_TRUE(cache->storeResponse(kURL, 200, {}, {1}, 1e300, TMCacheStoragePolicy::Permanent));
    auto forever = cache->cachedResponseForURL(kURL);
    ASSERT_TRUE(forever);
    EXPECT_EQ(forever->expiryDate, NSDateDistantFuture());
    EXPECT_TRUE(forever->isFreshAt(NSDateNow()));
    // An expired entry is still returned by the lookup; only isFreshAt tells it from a fresh one.
    ASSERT_TRUE(cache->storeResponse(kURL, 200, {}, {1}, -1e300, TMCacheStoragePolicy::Permanent));
    auto never = cache->cachedResponseForURL(kURL);
    ASSERT_TRUE(never);
    EXPECT_EQ(never->expiryDate, NSDateDistantPast());
    EXPECT_FALSE(never->isFreshAt(NSDateNow()));
}
