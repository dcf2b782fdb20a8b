// Fuzzes the Set-Cookie reader and the cookie store behind it. The input is lines, repetition
// written compactly (yvfuzz::expandRepeats, up to 64 KiB) and each "#" standing for its line's
// number, so that a small input sets thousands of cookies of their own names (more than a site
// keeps, and a header holds; an answer reaches only its host's sites, so the store's whole limit
// is the file harness's): the first line is
// the address the answer came from (a fixed one when it is not an absolute URL), every other line
// one Set-Cookie value. Beyond "no crash, no sanitizer report":
// - a cookie read from an answer is valid, belongs to the answering host and has an absolute path;
// - it matches the address it came from whenever its path and its secure flag allow;
// - the store holds at most its limits (cookies of a site, cookies in all);
// - the store's Cookie header for that address holds no control character but the tab a name or a
//   value may keep inside (a header value may hold one), no CR/LF (no header injection), stays
//   within its size, and holds stored cookies that match it only: all of them when they fit.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/NSDate.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/NSHTTPCookie.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/URLComponents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input =
        yvfuzz::expandRepeats(std::string_view(reinterpret_cast<const char*>(data), size), 64 << 10);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string number = std::to_string(lines.size());
        std::string line;
        for (size_t at = start; at < end; ++at) {
            if (input[at] == '#')
                line += number;
            else
                line += input[at];
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    std::string address = lines.empty() ? std::string() : lines.front();
    auto url = yv::URLComponents::parse(address);
    if (!url) {
        address = "http://www.yovena.com/front/user/info";
        url = yv::URLComponents::parse(address);
    }

    const NSDate now = NSDateNow();
    yv::HTTPHeaderFields headers;
    for (size_t i = 1; i < lines.size(); ++i) {
        headers.add("Set-Cookie", lines[i]);
        NSHTTPCookie::parseCookieDate(lines[i]);
        auto cookie = NSHTTPCookie::cookieWithSetCookieString(lines[i], *url, now);
        if (!cookie) continue;
        YV_FUZZ_CHECK(cookie->isValid(), lines[i]);
        YV_FUZZ_CHECK(!cookie->path.empty() && cookie->path.front() == '/', lines[i]);
        if (cookie->isHostOnly())
            YV_FUZZ_CHECK(cookie->domain == url->host, lines[i]);
        else
            YV_FUZZ_CHECK(NSHTTPCookie::domainMatches(url->host, cookie->domain.substr(1)), lines[i]);
        const bool pathAllows = NSHTTPCookie::pathMatches(url->path.empty() ? "/" : url->path, cookie->path);
        const bool schemeAllows = !cookie->secure || url->scheme == "https" || url->scheme == "wss";
        if (pathAllows && schemeAllows) YV_FUZZ_CHECK(cookie->matchesURL(*url), address + "\n" + lines[i]);
    }

    NSHTTPCookieStorage store;  // in memory only
    store.setCookiesFromResponseHeaderFields(headers, address);
    const auto header = store.cookieHeaderForURL(address);
    const auto all = store.cookies();
    YV_FUZZ_CHECK(all.size() <= NSHTTPCookieStorage::kMaxCookies, std::to_string(all.size()));
    std::map<std::string, size_t> perSite;
    std::set<std::string> matchingPairs;
    size_t matching = 0, matchingBytes = 0;
    for (const auto& c : all) {
        YV_FUZZ_CHECK(c.isValid(), c.name + "=" + c.value);
        const size_t inSite = ++perSite[NSHTTPCookie::siteOfDomain(c.domain)];
        YV_FUZZ_CHECK(inSite <= NSHTTPCookieStorage::kMaxCookiesPerSite, c.domain);
        if (!c.matchesURL(*url)) continue;
        ++matching;
        matchingBytes += (matchingBytes ? 2 : 0) + c.name.size() + 1 + c.value.size();
        matchingPairs.insert(c.name + "=" + c.value);
    }
    YV_FUZZ_CHECK(store.cookiesForURL(address).size() == matching);
    // A cookie alone always fits, so some cookie travels whenever one matches.
    YV_FUZZ_CHECK(header.has_value() == (matching > 0));
    if (header) {
        for (unsigned char ch : *header) YV_FUZZ_CHECK((ch >= 0x20 || ch == '\t') && ch != 0x7f, *header);
        YV_FUZZ_CHECK(header->size() <= NSHTTPCookieStorage::kMaxHeaderValueBytes, std::to_string(header->size()));
        // ";" never is inside a name or a value: the header's cookies are its pieces.
        size_t sent = 0;
        for (size_t start = 0; start <= header->size(); ++sent) {
            size_t end = header->find("; ", start);
            if (end == std::string::npos) end = header->size();
            const std::string pair = header->substr(start, end - start);
            YV_FUZZ_CHECK(matchingPairs.count(pair) == 1, pair);
            start = end + 2;
        }
        if (matchingBytes <= NSHTTPCookieStorage::kMaxHeaderValueBytes) YV_FUZZ_CHECK(sent == matching, *header);
    }
    return 0;
}
