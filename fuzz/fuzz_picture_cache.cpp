// Fuzzes the picture download cache's description files ("<md5 of the URL>.json" beside its
// ".body"): the input picks the store, the description's text and the body; a cache made on the
// folder then looks the URL up. Beyond "no crash, no sanitizer report":
// - an answer read is the one asked for (its URL) with the body on disk;
// - a description that cannot be read is set aside, so the next look-up finds nothing and the
//   next store is not written over it;
// - an answer stored now reads back the same, and after a 304 it is fresh again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"

namespace {
const std::string kURL = "http://127.0.0.1:18080/pictures/a.png";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string root = yvfuzz::freshFolder("image");
    auto cache = std::make_shared<TMURLCache>(root);
    const std::string folder = root + (in.ConsumeBool() ? "/PermanentStore" : "/SessionStore");
    const std::string key = stringFromMD5(kURL).value_or("empty");
    const std::string body = in.ConsumeRandomLengthString(2000);
    const std::string description = in.ConsumeRemainingBytesAsString();
    yvfuzz::writeFile(folder + "/" + key + ".body", body);
    yvfuzz::writeFile(folder + "/" + key + ".json", description);

    const auto cached = cache->cachedResponseForURL(kURL);
    if (cached) {
        YV_FUZZ_CHECK(cached->URL == kURL, cached->URL);
        YV_FUZZ_CHECK(std::string(cached->data.begin(), cached->data.end()) == body);
        TMURLCache::conditionalRequestHeaders(*cached);
        cached->isFreshAt(NSDateNow());
    } else if (std::filesystem::exists(folder + "/" + key + ".json")) {
        // Kept only when it reads: another URL under the same name.
        YV_FUZZ_CHECK(!cache->cachedResponseForURL(kURL));
    }

    yv::HTTPHeaderFields headers;
    headers.add("ETag", "\"v1\"");
    const std::vector<uint8_t> stored = {'p', 'n', 'g'};
    YV_FUZZ_CHECK(cache->storeResponse(kURL, 200, headers, stored, 60, TMCacheStoragePolicy::Permanent));
    auto back = cache->cachedResponseForURL(kURL);
    YV_FUZZ_CHECK(back && back->data == stored && back->headers.value("ETag") == "\"v1\"");
    auto refreshed = cache->updateAfterNotModified(kURL, {}, 120);
    YV_FUZZ_CHECK(refreshed && refreshed->isFreshAt(NSDateNow()));
    cache->removeCachedDataForURL(kURL);
    YV_FUZZ_CHECK(!cache->cachedResponseForURL(kURL));
    return 0;
}
