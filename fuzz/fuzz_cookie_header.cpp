// Fuzzes the Set-Cookie reader and the cookie store behind it. The input is lines: the first is
// the address the answer came from (a fixed one when it is not an absolute URL), every other line
// one Set-Cookie value. Beyond "no crash, no sanitizer report":
// - a cookie read from an answer is valid, belongs to the answering host and has an absolute path;
// - it matches the address it came from whenever its path and its secure flag allow;
// - the store's Cookie header for that address holds no control character but the tab a name or a
//   value may keep inside (a header value may hold one), no CR/LF (no header injection), and
//   exactly the stored cookies that match it.
#include <cstdint>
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
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        lines.emplace_back(input.substr(start, end - start));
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
    size_t matching = 0;
    for (const auto& c : store.cookies()) {
        YV_FUZZ_CHECK(c.isValid(), c.name + "=" + c.value);
        if (c.matchesURL(*url)) ++matching;
    }
    YV_FUZZ_CHECK(header.has_value() == (matching > 0));
    if (header) {
        for (unsigned char ch : *header) YV_FUZZ_CHECK((ch >= 0x20 || ch == '\t') && ch != 0x7f, *header);
        YV_FUZZ_CHECK(store.cookiesForURL(address).size() == matching, *header);
    }
    return 0;
}
