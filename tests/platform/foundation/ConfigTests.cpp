// The configuration file (YV_CONFIG): settings of the right type are taken, anything else leaves
// the default, and the demo place stays a place on the globe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

namespace {
// Reads `json` as the configuration file, with the environment's YV_CONFIG put back afterwards.
class ConfigFile {
public:
    explicit ConfigFile(const std::string& json) {
        if (const char* old = std::getenv("YV_CONFIG")) previous_ = old;
        const std::string path = yv::Sandbox::home() + "/config.json";
        yv::Files::writeAtomically(path, json, 0600);
        ::setenv("YV_CONFIG", path.c_str(), 1);
        yv::AppConfig::reload();
    }
    ~ConfigFile() {
        if (previous_)
            ::setenv("YV_CONFIG", previous_->c_str(), 1);
        else
            ::unsetenv("YV_CONFIG");
        yv::AppConfig::reload();
    }

private:
    std::optional<std::string> previous_;
};
}  // namespace

TEST(ConfigFile, TakesSettingsOfTheirTypeAndKeepsThePlaceOnTheGlobe) {
    const yv::AppConfig defaults;
    struct Case {
        const char* json;
        double latitude, longitude;
    } cases[] = {
        {R"({"demoLatitude": 31.2, "demoLongitude": "121.5"})", 31.2, 121.5},
        {R"({"demoLatitude": -90, "demoLongitude": 180})", -90, 180},
        // Beyond the globe, not a number, or the wrong type: the defaults stay.
        {R"({"demoLatitude": 1000, "demoLongitude": "-400"})", defaults.demoLatitude, defaults.demoLongitude},
        {R"({"demoLatitude": "nan", "demoLongitude": "1e999"})", defaults.demoLatitude, defaults.demoLongitude},
        {R"({"demoLatitude": true, "demoLongitude": [1]})", defaults.demoLatitude, defaults.demoLongitude},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ConfigFile file(c.json);
        EXPECT_EQ(yv::AppConfig::shared().demoLatitude, c.latitude);
        EXPECT_EQ(yv::AppConfig::shared().demoLongitude, c.longitude);
    }
    ConfigFile file(R"({"apiServer": "http://127.0.0.1:9", "wechatInstalled": "yes", "qqInstalled": 3,
                        "pictureHosts": ["a", 1, "b"]})");
    EXPECT_EQ(yv::AppConfig::shared().apiServer, "http://127.0.0.1:9");
    EXPECT_TRUE(yv::AppConfig::shared().wechatInstalled);
    EXPECT_EQ(yv::AppConfig::shared().qqInstalled, defaults.qqInstalled);
    EXPECT_EQ(yv::AppConfig::shared().pictureHosts, (std::vector<std::string>{"a", "b"}));
}
