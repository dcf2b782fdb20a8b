// Fuzzes the cookie store's file: the input is the file's bytes, read by a new store. Beyond "no
// crash, no sanitizer report":
// - every cookie read is valid, lasting (has an expiry) and not expired;
// - what was read survives the store's own writing: after one more cookie is stored (which
//   writes the file), a new store reads the same cookies, field for field and in the same
//   order, followed by the new one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/NSHTTPCookie.h"
#include "platform/net/NSHTTPCookieStorage.h"

namespace {
std::string describeCookie(const NSHTTPCookie& c) {
    return c.name + "=" + c.value + "; domain " + c.domain + "; path " + c.path + "; expires " +
           std::to_string(c.expiresDate ? NSDateSeconds(*c.expiresDate) : -1) + (c.secure ? "; secure" : "") +
           (c.HTTPOnly ? "; httponly" : "");
}

bool sameCookie(const NSHTTPCookie& a, const NSHTTPCookie& b) {
    return a.name == b.name && a.value == b.value && a.domain == b.domain && a.path == b.path &&
           a.expiresDate == b.expiresDate && a.secure == b.secure && a.HTTPOnly == b.HTTPOnly;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = yvfuzz::freshFolder("Cookies");
    const std::string path = folder + "/Cookies.json";
    yvfuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    std::vector<NSHTTPCookie> read;
    {
        NSHTTPCookieStorage store(path);
        read = store.cookies();
        for (const auto& c : read) {
            YV_FUZZ_CHECK(c.isValid(), describeCookie(c));
            YV_FUZZ_CHECK(!c.isSessionOnly(), describeCookie(c));
            YV_FUZZ_CHECK(!c.isExpiredAt(NSDateNow()), describeCookie(c));
        }
        NSHTTPCookie extra;
        extra.name = "fuzz-extra";
        extra.value = "1";
        extra.domain = ".fuzz.invalid";
        extra.expiresDate = NSDateByAddingTimeInterval(NSDateNow(), 3600);
        store.setCookie(extra);
        read.push_back(extra);
    }

    NSHTTPCookieStorage again(path);
    const auto back = again.cookies();
    std::string detail;
    for (const auto& c : read) detail += "stored: " + describeCookie(c) + "\n";
    for (const auto& c : back) detail += "read:   " + describeCookie(c) + "\n";
    YV_FUZZ_CHECK(back.size() == read.size(), detail);
    for (size_t i = 0; i < back.size(); ++i) YV_FUZZ_CHECK(sameCookie(back[i], read[i]), detail);
    return 0;
}
