#pragma once
// The platform's location manager, served by the device's location service stand-in
// (yv::LocationServices): the authorization state, location updates and their failures.
//
// Starting updates while location services are off, or while the application's permission is
// denied or restricted, fails at once (later, on the main queue) with kCLErrorDenied. While the
// permission is not determined nothing comes until it is granted (from system version 8.0 the
// application must ask with requestAlwaysAuthorization / requestWhenInUseAuthorization; below
// 8.0 starting updates asks). Otherwise the first fix comes after the service's fix delay, or at
// once (on the next turn of the main queue) when the service holds a recent fix taken where the
// device still is (the last fix any manager heard: yv::LocationServices::recentFix); later ones
// come only when the device moves by more than the distance filter. A manager that is stopped
// or gone hears nothing more. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"

class CLLocationManager;
namespace yv {
class LocationServices;
}

enum CLAuthorizationStatus : int {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
    kCLAuthorizationStatusAuthorized = kCLAuthorizationStatusAuthorizedAlways,
};

// Every operation is optional.
class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    // New fixes, the newest last. A delegate that does not take these hears each fix through
    // the older operation below instead (as on the platform).
    virtual void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                   const std::vector<CLLocation>& locations);
    // The older form: the newest fix and the fix before it (none: the platform's first fix).
    virtual void locationManagerDidUpdateToLocationFromLocation(CLLocationManager* manager,
                                                                const CLLocation& newLocation,
                                                                const std::optional<CLLocation>& oldLocation) {}
    virtual void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) {}
    virtual void locationManagerDidChangeAuthorizationStatus(CLLocationManager* manager, CLAuthorizationStatus status) {
    }
};

class CLLocationManager : public NSObject {
public:
    CLLocationManager();
    ~CLLocationManager() override;

    static bool locationServicesEnabled();
    static CLAuthorizationStatus authorizationStatus();

    std::shared_ptr<CLLocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate) { delegate_ = delegate; }
    CLLocationAccuracy desiredAccuracy = kCLLocationAccuracyBest;
    CLLocationDistance distanceFilter = kCLDistanceFilterNone;

    // Ask the user for the permission when it is not determined (the answer changes the state
    // and reaches every manager's delegate); otherwise nothing.
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }
    // The last fix this manager received.
    std::optional<CLLocation> location() const { return location_; }

    // The location service's reports: the permission changed; the device moved.
    void serviceAuthorizationChanged(yv::Badge<yv::LocationServices>, CLAuthorizationStatus status);
    void serviceDeviceMoved(yv::Badge<yv::LocationServices>);

private:
    void scheduleFirstAnswer();
    void deliver(const CLLocation& fix);
    void fail(const NSError& error);

    std::weak_ptr<CLLocationManagerDelegate> delegate_;
    bool updating_ = false;
    bool waitingForPermission_ = false;
    yv::CancelScope answers_;  // a stop or a new start drops the answers scheduled before
    std::optional<CLLocation> location_;
};
