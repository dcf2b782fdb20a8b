/*
 * Builds picture addresses from an id. The public functions choose only the host and the prefix
 * before the id, and address does the rest; the hosts are read from the configuration on each
 * call.
 */
#include "Yovenaiphone/data/YVDataUtility.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"

namespace {
std::string address(const std::string& host, std::string_view id, std::string_view variant) {
    if (id.find('/') != std::string_view::npos) return std::string(id);
    if (yv::Text::utf16Length(id) < 7) return {};
    return "http://" + host + "/p/" + yv::Text::utf16Prefix(id, 7) + "/" + std::string(variant) + std::string(id);
}
}  // namespace

std::string YVDataUtility::pictureHost() {
    const auto& hosts = yv::AppConfig::shared().pictureHosts;
    return hosts.empty() ? std::string() : hosts[0];
}

std::string YVDataUtility::baikePictureHost() {
    const auto& hosts = yv::AppConfig::shared().pictureHosts;
    // With a single configured host, both kinds of picture use it.
    return hosts.size() > 1 ? hosts[1] : pictureHost();
}

std::string YVDataUtility::getImageURLString(std::string_view id) { return address(pictureHost(), id, ""); }
std::string YVDataUtility::getBaikeImageURLString(std::string_view id) { return address(baikePictureHost(), id, ""); }
std::string YVDataUtility::getSImageURLString(std::string_view id) { return address(pictureHost(), id, "waps-"); }
std::string YVDataUtility::getCImageURLString(std::string_view id) { return address(pictureHost(), id, "wapc-"); }
std::string YVDataUtility::getMImageURLString(std::string_view id) { return address(pictureHost(), id, "wapm-"); }
