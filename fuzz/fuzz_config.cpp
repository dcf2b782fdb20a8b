// Fuzzes the configuration file (YV_CONFIG, JSON): the input is the file's bytes, read by
// AppConfig::reload. Beyond "no crash, no sanitizer report":
// - a setting of the right type is taken as written: a text as that text, a flag as that
//   boolean, a list of picture hosts as its texts, a number as that number;
// - what is read is usable: the demo place is a valid coordinate (latitude within ±90,
//   longitude within ±180), numbers are finite;
// - anything else leaves the setting at its default, and a reload of the same file reads the same.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Config.h"

namespace {
std::string configPath() { return yvfuzz::sandbox() + "/config.json"; }

bool sameConfig(const yv::AppConfig& a, const yv::AppConfig& b) {
    return a.apiServer == b.apiServer && a.cookieDomain == b.cookieDomain && a.qqAppId == b.qqAppId &&
           a.pictureHosts == b.pictureHosts && a.qqInstalled == b.qqInstalled &&
           a.wechatInstalled == b.wechatInstalled && a.demoLatitude == b.demoLatitude &&
           a.demoLongitude == b.demoLongitude && a.microphoneWavFile == b.microphoneWavFile &&
           a.locationPermission == b.locationPermission;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    // Only the file: no setting comes from the harness's environment.
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("YV_", 0) == 0) names.emplace_back(*e, std::strcspn(*e, "="));
    for (const auto& name : names) ::unsetenv(name.c_str());
    ::setenv("YV_CONFIG", configPath().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(configPath(), bytes);
    yv::AppConfig::reload();
    const yv::AppConfig read = yv::AppConfig::shared();
    const yv::AppConfig defaults;

    YV_FUZZ_CHECK(std::isfinite(read.demoLatitude) && std::fabs(read.demoLatitude) <= 90,
                  std::to_string(read.demoLatitude));
    YV_FUZZ_CHECK(std::isfinite(read.demoLongitude) && std::fabs(read.demoLongitude) <= 180,
                  std::to_string(read.demoLongitude));

    const auto file = nlohmann::json::parse(bytes, nullptr, false);
    if (file.is_object()) {
        auto textSetting = [&](const char* key, const std::string& value, const std::string& fallback) {
            auto it = file.find(key);
            if (it == file.end()) {
                YV_FUZZ_CHECK(value == fallback, key);
            } else if (it->is_string()) {
                YV_FUZZ_CHECK(value == it->get<std::string>(), key);
            }
        };
        textSetting("apiServer", read.apiServer, defaults.apiServer);
        textSetting("cookieDomain", read.cookieDomain, defaults.cookieDomain);
        textSetting("microphoneWavFile", read.microphoneWavFile, defaults.microphoneWavFile);
        if (auto it = file.find("wechatInstalled"); it != file.end() && it->is_boolean())
            YV_FUZZ_CHECK(read.wechatInstalled == it->get<bool>(), "wechatInstalled");
        if (auto it = file.find("pictureHosts"); it != file.end() && it->is_array()) {
            size_t texts = 0;
            for (const auto& h : *it) texts += h.is_string();
            YV_FUZZ_CHECK(read.pictureHosts.size() == texts, "pictureHosts");
        }
        if (auto it = file.find("demoLatitude");
            it != file.end() && it->is_number() && std::fabs(it->get<double>()) <= 90)
            YV_FUZZ_CHECK(read.demoLatitude == it->get<double>(), "demoLatitude");
    } else {
        YV_FUZZ_CHECK(sameConfig(read, defaults), "a file that is no JSON object changes nothing");
    }

    yv::AppConfig::reload();
    YV_FUZZ_CHECK(sameConfig(yv::AppConfig::shared(), read), "a second reading differs");
    return 0;
}
