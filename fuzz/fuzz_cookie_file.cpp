// Fuzzes the cookie store's file: the input is the file's bytes, repetition written compactly
// (yvfuzz::expandRepeats, up to 2 MiB) and each "#" standing for a number of its own, so that a
// small input is a file of thousands of cookies; it is read by a new store. Beyond "no crash, no
// sanitizer report":
// - every cookie read is valid, lasting (has an expiry) and not expired;
// - what was read is within the store's limits (cookies of a site, cookies in all);
// - what was read survives the store's own writing: after one more cookie is stored (the file
//   is written as the store goes), a new store reads the same cookies, field for field and in
//   the same order, followed by the new one (which takes the place of one when the store was
//   full).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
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
    const std::string expanded =
        yvfuzz::expandRepeats(std::string_view(reinterpret_cast<const char*>(data), size), 2 << 20);
    std::string file;
    size_t number = 0;
    for (char ch : expanded) {
        if (ch == '#')
            file += std::to_string(number++);
        else
            file += ch;
    }
    yvfuzz::writeFile(path, file);

    std::vector<NSHTTPCookie> read;
    bool evicted = false;
    {
        NSHTTPCookieStorage store(path);
        read = store.cookies();
        YV_FUZZ_CHECK(read.size() <= NSHTTPCookieStorage::kMaxCookies, std::to_string(read.size()));
        std::map<std::string, size_t> perSite;
        for (const auto& c : read) {
            YV_FUZZ_CHECK(c.isValid(), describeCookie(c));
            YV_FUZZ_CHECK(!c.isSessionOnly(), describeCookie(c));
            YV_FUZZ_CHECK(!c.isExpiredAt(NSDateNow()), describeCookie(c));
            YV_FUZZ_CHECK(++perSite[NSHTTPCookie::siteOfDomain(c.domain)] <= NSHTTPCookieStorage::kMaxCookiesPerSite,
                          describeCookie(c));
        }
        NSHTTPCookie extra;
        extra.name = "fuzz-extra";
        extra.value = "1";
        extra.domain = ".fuzz.invalid";
        extra.expiresDate = NSDateByAddingTimeInterval(NSDateNow(), 3600);
        store.setCookie(extra);
        // It replaces one of its name, domain and path where that stands; else it comes last,
        // taking the place of one when the store or its site was full.
        auto same =
            std::find_if(read.begin(), read.end(), [&](const NSHTTPCookie& c) { return c.hasSameIdentityAs(extra); });
        if (same != read.end()) {
            *same = extra;
        } else {
            evicted = read.size() >= NSHTTPCookieStorage::kMaxCookies ||
                      perSite[NSHTTPCookie::siteOfDomain(extra.domain)] >= NSHTTPCookieStorage::kMaxCookiesPerSite;
            read.push_back(extra);
        }
    }

    NSHTTPCookieStorage again(path);
    const auto back = again.cookies();
    std::string detail;
    for (const auto& c : read) detail += "stored: " + describeCookie(c) + "\n";
    for (const auto& c : back) detail += "read:   " + describeCookie(c) + "\n";
    // A full store made room for the new cookie: one of those read is missing, the rest in order.
    YV_FUZZ_CHECK(back.size() + (evicted ? 1 : 0) == read.size(), detail);
    size_t skipped = 0;
    for (size_t i = 0; i < back.size(); ++i) {
        if (!sameCookie(back[i], read[i + skipped]) && evicted && skipped == 0) ++skipped;
        YV_FUZZ_CHECK(sameCookie(back[i], read[i + skipped]), detail);
    }
    return 0;
}
