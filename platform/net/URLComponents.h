#pragma once
// The parts of an absolute URL, as the cookie store and the client need them.
#include <optional>
#include <string>

namespace yv {

struct URLComponents {
    std::string scheme;  // lower case ("http")
    std::string host;    // lower case, IPv6 addresses without brackets
    int port = 0;        // explicit port, or the scheme's default
    std::string path;    // "/" when the URL has none; percent-escapes kept
    std::string query;   // without "?"; empty when there is none

    // Empty for text that is not an absolute URL with a scheme and a host.
    static std::optional<URLComponents> parse(const std::string& url);
    // `reference` (absolute or relative, as in a Location header) against `base`.
    static std::optional<std::string> resolve(const std::string& base, const std::string& reference);
    // An address written in a web page, as the page resolves it: a fragment against the base
    // (without its own fragment), an address with a scheme as it stands ("javascript:" and other
    // schemes included), anything else against an http or https base; "" when nothing can be had.
    static std::string resolveInPage(const std::string& reference, const std::string& base);
    // True for dotted IPv4 text and IPv6 addresses.
    static bool isIPAddress(const std::string& host);
};

}  // namespace yv
