#include "Yovenaiphone/data/YVServerURL.h"

#include <mutex>
#include <optional>

#include "platform/foundation/Config.h"

namespace {
std::mutex gMutex;
// None: the production base of the current configuration.
std::optional<std::string> gChosen;
}  // namespace

std::string YVServerURL::productionBaseURL() { return yv::AppConfig::shared().productionBaseURL(); }

std::string YVServerURL::testBaseURL() { return yv::AppConfig::shared().testBaseURL(); }

std::string YVServerURL::serverBaseURL() {
    {
        std::lock_guard lk(gMutex);
        if (gChosen) return *gChosen;
    }
    return productionBaseURL();
}

void YVServerURL::setServerBaseURL(const std::string& URL) {
    std::lock_guard lk(gMutex);
    gChosen = URL;
}

void YVServerURL::resetToProduction() {
    std::lock_guard lk(gMutex);
    gChosen.reset();
}
