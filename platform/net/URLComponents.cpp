/*
 * Takes URLs apart and resolves references with libcurl's URL parser, called through
 * yv::curlLibrary(). Each parse or resolve makes a handle of its own, so calls share no parser
 * state. resolveInPage first sorts a reference by its form and passes only what has no scheme and
 * no leading fragment on to resolve, and only against an http or https base.
 */
#include "platform/net/URLComponents.h"

#include <arpa/inet.h>

#include <memory>

#include "platform/foundation/Text.h"
#include "platform/net/NetLibraries.h"

namespace {
// Owns one curl handle and frees it at the end of the scope; a copy would free it twice. h is null
// when curl could not make one, so both users test it first.
struct URLHandle {
    CURLU* h = yv::curlLibrary().curl_url();
    ~URLHandle() { yv::curlLibrary().curl_url_cleanup(h); }
    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
        char* out = nullptr;
        if (yv::curlLibrary().curl_url_get(h, part, &out, flags) != CURLUE_OK || !out) return std::nullopt;
        std::string s(out);
        // The text belongs to curl's allocator: it is copied first, then given back with
        // curl_free.
        yv::curlLibrary().curl_free(out);
        return s;
    }
};
}  // namespace

std::optional<yv::URLComponents> yv::URLComponents::parse(const std::string& url) {
    URLHandle u;
    if (!u.h || url.empty()) return std::nullopt;
    // The flag lets through schemes that curl itself cannot transfer; without it they would fail
    // to parse.
    if (yv::curlLibrary().curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    yv::URLComponents c;
    auto scheme = u.get(CURLUPART_SCHEME);
    auto host = u.get(CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    c.scheme = yv::Text::toLower(*scheme);
    c.host = yv::Text::toLower(*host);
    // "[::1]" becomes "::1", the form isIPAddress accepts. The size test keeps a bare "[]" from
    // becoming an empty host.
    if (c.host.size() > 2 && c.host.front() == '[' && c.host.back() == ']')
        c.host = c.host.substr(1, c.host.size() - 2);
    // With the flag, an https URL without a port gives 443. A scheme whose default curl does not
    // know leaves port at 0.
    if (auto port = u.get(CURLUPART_PORT, CURLU_DEFAULT_PORT)) c.port = std::atoi(port->c_str());
    auto path = u.get(CURLUPART_PATH);
    c.path = path && !path->empty() ? std::move(*path) : std::string(1, '/');
    c.query = u.get(CURLUPART_QUERY).value_or("");
    return c;
}

std::optional<std::string> yv::URLComponents::resolve(const std::string& base, const std::string& reference) {
    URLHandle u;
    if (!u.h) return std::nullopt;
    if (yv::curlLibrary().curl_url_set(u.h, CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    // Setting a URL on a handle that already holds one resolves it against that one, so the base
    // must go in first: path /x/y with reference "z" gives /x/z.
    if (yv::curlLibrary().curl_url_set(u.h, CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return u.get(CURLUPART_URL);
}

bool yv::URLComponents::isIPAddress(const std::string& host) {
    unsigned char buf[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::string yv::URLComponents::resolveInPage(const std::string& reference, const std::string& base) {
    // The scheme of an address in lower case, or "" when it has none.
    auto schemeOf = [](const std::string& url) -> std::string {
        const size_t colon = url.find(':');
        if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
        // A colon after any other character does not end a scheme: "img/a:b" stops at the slash
        // and counts as relative, while "HTTP:" yields "http".
        for (size_t i = 0; i < colon; ++i) {
            const char c = url[i];
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
        }
        return yv::Text::toLower(url.substr(0, colon));
    };
    if (reference.empty()) return {};
    // Without a '#' in the base, find gives npos and substr keeps it whole. Base "p#a" with "#b"
    // gives "p#b".
    if (reference[0] == '#') return base.empty() ? std::string() : base.substr(0, base.find('#')) + reference;
    if (!schemeOf(reference).empty()) return reference;
    const std::string baseScheme = schemeOf(base);
    if (baseScheme != "http" && baseScheme != "https") return {};
    return resolve(base, reference).value_or(std::string());
}
