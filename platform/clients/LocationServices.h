#pragma once
// The device's location service stand-in behind CLLocationManager and CLGeocoder: whether
// location services are on, the application's permission, where the device is, and how fixes
// and place names come (delays, failures). Defaults come from the configuration (a fixed
// position in Beijing for the demo run); tests change them directly. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/clients/PrivacyPermission.h"
#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"

class CLLocationManager;

namespace yv {

class LocationServices {
public:
    static LocationServices& shared();

    bool servicesEnabled = true;
    PrivacyPermission permission;
    // Where the device is; the fixes report it.
    CLLocation position;
    // Seconds from the start of updates to the first fix (or to the failure below).
    double fixDelay = 0.5;
    // A start of updates while the service holds a fix younger than this (seconds), taken where
    // the device still is, hears that fix at once (on the next turn of the main queue, with the
    // time it was taken) instead of waiting the fix delay, as a phone hands its last fix.
    double recentFixAge = 300;
    // When set, every start of updates ends in this error instead of a fix.
    std::optional<NSError> failure;
    // Seconds a reverse geocoding takes, and an error it ends in instead of a place.
    double geocodeDelay = 0.3;
    std::optional<NSError> geocodeFailure;
    // A place farther than this from every place of the bundled table has no name.
    double geocodeReach = 100000;  // metres

    // The device moves: updating managers hear the new fix when it lies beyond their filter.
    // The fix held before is no longer where the device is.
    void moveTo(double latitude, double longitude);
    // The user changes the permission in the system settings.
    void setPermissionStatus(PrivacyPermission::Status status);

    // Back to the configuration's defaults; managers made before stay registered.
    void resetForTesting();

    // Managers register when they are made and leave when they go.
    void addManager(Badge<CLLocationManager>, CLLocationManager* manager);
    void removeManager(Badge<CLLocationManager>, CLLocationManager* manager);
    // The last fix a manager was handed (the service keeps it for the next start), and that fix
    // when it is recent (see recentFixAge) and no failure is scripted.
    void noteFix(Badge<CLLocationManager>, const CLLocation& fix) { lastFix_ = fix; }
    std::optional<CLLocation> recentFix() const;

private:
    LocationServices();
    // Whether services are on, the permission and the position, as the configuration sets them.
    void applyConfiguration();
    std::vector<CLLocationManager*> managers_;
    std::optional<CLLocation> lastFix_;
};

}  // namespace yv
