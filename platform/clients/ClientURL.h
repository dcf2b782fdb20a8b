#pragma once
// The URLs the stand-ins exchange with the application: "<scheme>://<host><path>?<query>",
// with percent-escaped query values. Reading never goes past the text; a URL without "://"
// reads as empty.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace yv {

struct ClientURL {
    std::string scheme;  // lower case
    std::string host;    // lower case
    std::string path;
    std::map<std::string, std::string> query;  // decoded; the first of repeated names

    static ClientURL parse(const std::string& url);
    std::optional<std::string> value(const std::string& name) const;

    // "<scheme>://<host><path>?name=value&…" with every value percent-escaped (UTF-8).
    static std::string make(const std::string& scheme, const std::string& host, const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& query);
    static std::string escape(const std::string& text);
    static std::string unescape(const std::string& text);
};

}  // namespace yv
