/*
 * Keeps an optional override of the server base behind a lock; while it is empty, each read falls
 * back to the configuration's production base.
 */
#include "Yovenaiphone/data/YVServerURL.h"

#include <optional>
#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/Locked.h"

namespace {
// None: the production base of the current configuration.
yv::Locked<std::optional<std::string>>& chosenBase() {
    // Made on first use, so a call during another file's static initialisation still finds it
    // ready.
    static yv::Locked<std::optional<std::string>> chosen;
    return chosen;
}
}  // namespace

std::string YVServerURL::productionBaseURL() { return yv::AppConfig::shared().productionBaseURL(); }

std::string YVServerURL::testBaseURL() { return yv::AppConfig::shared().testBaseURL(); }

std::string YVServerURL::serverBaseURL() {
    // The value is copied out under the lock, so a later switch cannot change the text being
    // returned.
    const std::optional<std::string> chosen =
        std::as_const(chosenBase()).withLocked([](const std::optional<std::string>& c) { return c; });
    return chosen ? *chosen : productionBaseURL();
}

void YVServerURL::setServerBaseURL(const std::string& URL) {
    chosenBase().withLocked([&](std::optional<std::string>& c) { c = URL; });
}

void YVServerURL::resetToProduction() {
    chosenBase().withLocked([](std::optional<std::string>& c) { c.reset(); });
}
