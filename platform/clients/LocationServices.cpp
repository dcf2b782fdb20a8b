/*
 * Holds the simulated device's location state and passes changes on to the registered location
 * managers. A new permission or position is stored first and then announced, so a manager that
 * asks back sees the new state. The last fix is kept between starts of updates and given out while
 * it still holds.
 */
#include "platform/clients/LocationServices.h"

#include <algorithm>

#include "platform/clients/CLLocationManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSDate.h"

namespace yv {

LocationServices& LocationServices::shared() {
    static auto* service = new LocationServices();  // lives as long as the process
    return *service;
}

LocationServices::LocationServices() {
    applyConfiguration();
    permission.changed = [this](PrivacyPermission::Status) {
        const auto status = CLLocationManager::authorizationStatus();
        std::vector<std::shared_ptr<CLLocationManager>> alive;
        // Strong references are gathered before anyone is called: a manager's handler may make or
        // drop managers, which changes managers_ and would break a loop over it. One whose self()
        // gives null is passed over.
        for (auto* m : managers_)
            if (auto s = m->self<CLLocationManager>()) alive.push_back(std::move(s));
        for (auto& m : alive) m->serviceAuthorizationChanged({}, status);
    };
}

void LocationServices::applyConfiguration() {
    const auto& config = AppConfig::shared();
    servicesEnabled = config.locationServicesEnabled;
    // The assignment below replaces the whole permission object; without saving the handler, a
    // reset would cut the managers off from permission changes.
    auto changed = std::move(permission.changed);
    permission =
        PrivacyPermission(PrivacyPermission::parse(config.locationPermission, PrivacyPermission::Status::Authorized));
    permission.changed = std::move(changed);
    position = CLLocation{CLLocationCoordinate2DMake(config.demoLatitude, config.demoLongitude)};
    position.horizontalAccuracy = 10;
}

void LocationServices::resetForTesting() {
    applyConfiguration();
    fixDelay = 0.5;
    recentFixAge = 300;
    lastFix_.reset();
    failure.reset();
    geocodeDelay = 0.3;
    geocodeFailure.reset();
    geocodeReach = 100000;
}

void LocationServices::moveTo(double latitude, double longitude) {
    position.coordinate = CLLocationCoordinate2DMake(latitude, longitude);
    // Dropped before the managers hear of the move, so one that restarts updates in its handler is
    // not handed the old place.
    lastFix_.reset();
    std::vector<std::shared_ptr<CLLocationManager>> alive;
    for (auto* m : managers_)
        if (auto s = m->self<CLLocationManager>()) alive.push_back(std::move(s));
    for (auto& m : alive) m->serviceDeviceMoved({});
}

std::optional<CLLocation> LocationServices::recentFix() const {
    // A scripted failure hides the held fix but does not erase it.
    if (!lastFix_ || failure) return std::nullopt;
    const double age = NSDateTimeIntervalSince(NSDateNow(), lastFix_->timestamp);
    // A negative age means the clock was set back after the fix; its real age is then unknown, so
    // it is not used.
    if (age < 0 || age > recentFixAge) return std::nullopt;
    return lastFix_;
}

void LocationServices::setPermissionStatus(PrivacyPermission::Status status) { permission.setStatus(status); }

void LocationServices::addManager(Badge<CLLocationManager>, CLLocationManager* manager) {
    managers_.push_back(manager);
}

void LocationServices::removeManager(Badge<CLLocationManager>, CLLocationManager* manager) {
    std::erase(managers_, manager);
}

}  // namespace yv
