#include "platform/net/URLComponents.h"

#include <arpa/inet.h>

#include <memory>

#include "platform/foundation/Text.h"
#include "platform/net/NetLibraries.h"

namespace {
struct URLHandle {
    CURLU* h = yv::curlLibrary().curl_url();
    ~URLHandle() { yv::curlLibrary().curl_url_cleanup(h); }
    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
        char* out = nullptr;
        if (yv::curlLibrary().curl_url_get(h, part, &out, flags) != CURLUE_OK || !out) return std::nullopt;
        std::string s(out);
        yv::curlLibrary().curl_free(out);
        return s;
    }
};
}  // namespace

std::optional<yv::URLComponents> yv::URLComponents::parse(const std::string& url) {
    URLHandle u;
    if (!u.h || url.empty()) return std::nullopt;
    if (yv::curlLibrary().curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    yv::URLComponents c;
    auto scheme = u.get(CURLUPART_SCHEME);
    auto host = u.get(CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    c.scheme = yv::Text::toLower(*scheme);
    c.host = yv::Text::toLower(*host);
    if (c.host.size() > 2 && c.host.front() == '[' && c.host.back() == ']')
        c.host = c.host.substr(1, c.host.size() - 2);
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
    if (yv::curlLibrary().curl_url_set(u.h, CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return u.get(CURLUPART_URL);
}

bool yv::URLComponents::isIPAddress(const std::string& host) {
    unsigned char buf[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}
