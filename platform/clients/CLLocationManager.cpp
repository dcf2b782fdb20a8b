/*
 * Runs location updates for one manager: starting either waits for the permission or schedules a
 * first answer on the main run loop, and later device moves reported by the location service go
 * straight to the delegate. Scheduled answers test updating_ and the permission again when they
 * run, since either can change in between. Fixes pass through deliver() and errors through fail().
 */
#include "platform/clients/CLLocationManager.h"

#include "platform/clients/LocationServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"

namespace {
using yv::LocationServices;
using Status = yv::PrivacyPermission::Status;

CLAuthorizationStatus toPlatform(Status s) {
    switch (s) {
        case Status::NotDetermined:
            return kCLAuthorizationStatusNotDetermined;
        case Status::Restricted:
            return kCLAuthorizationStatusRestricted;
        case Status::Denied:
            return kCLAuthorizationStatusDenied;
        case Status::Authorized:
            return kCLAuthorizationStatusAuthorizedAlways;
    }
    return kCLAuthorizationStatusNotDetermined;
}

// While services are on, NotDetermined does not count as refused; startUpdatingLocation() handles
// that wait.
bool refused() {
    auto& service = LocationServices::shared();
    const auto status = service.permission.status();
    return !service.servicesEnabled || status == Status::Denied || status == Status::Restricted;
}
}  // namespace

// Default for delegates that take only the older form: fixes A, B, C are passed on as newest C
// with previous B, and a single fix has no previous one.
void CLLocationManagerDelegate::locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                                  const std::vector<CLLocation>& locations) {
    if (locations.empty()) return;
    std::optional<CLLocation> previous;
    if (locations.size() > 1) previous = locations[locations.size() - 2];
    locationManagerDidUpdateToLocationFromLocation(manager, locations.back(), previous);
}

// The service is given a raw pointer, so the destructor must take it back.
CLLocationManager::CLLocationManager() { LocationServices::shared().addManager({}, this); }

CLLocationManager::~CLLocationManager() { LocationServices::shared().removeManager({}, this); }

bool CLLocationManager::locationServicesEnabled() { return LocationServices::shared().servicesEnabled; }

CLAuthorizationStatus CLLocationManager::authorizationStatus() {
    return toPlatform(LocationServices::shared().permission.status());
}

void CLLocationManager::requestAlwaysAuthorization() {
    auto& permission = LocationServices::shared().permission;
    if (permission.status() == Status::NotDetermined) permission.request();
}

void CLLocationManager::requestWhenInUseAuthorization() { requestAlwaysAuthorization(); }

void CLLocationManager::startUpdatingLocation() {
    updating_ = true;
    // Drops answers from an earlier start, so that a restart does not produce two first answers.
    answers_.cancel();
    waitingForPermission_ = false;
    auto& service = LocationServices::shared();
    // With services off there is no wait: scheduleFirstAnswer() then reports kCLErrorDenied.
    if (service.servicesEnabled && service.permission.status() == Status::NotDetermined) {
        // Below 8.0 starting updates was what asked the user; from 8.0 the application asks.
        if (yv::DeviceProfile::current().systemVersionNumber() < 8.0) service.permission.request();
        waitingForPermission_ = true;
        return;
    }
    scheduleFirstAnswer();
}

void CLLocationManager::stopUpdatingLocation() {
    updating_ = false;
    waitingForPermission_ = false;
    answers_.cancel();
}

void CLLocationManager::scheduleFirstAnswer() {
    // Taken now and captured below: a refusal at this point is reported even if the permission is
    // granted before the answer runs.
    const bool denied = refused();
    auto& service = LocationServices::shared();
    // A recent fix where the device still is answers at once, as a phone hands its last fix.
    if (std::optional<CLLocation> recent = denied ? std::nullopt : service.recentFix()) {
        yv::RunLoop::main().postDelayed(0, answers_.bind(this, [fix = *recent](CLLocationManager& manager) {
            if (!manager.updating_) return;
            if (refused()) {
                manager.updating_ = false;
                manager.fail(NSError(kCLErrorDomain, kCLErrorDenied));
                return;
            }
            manager.deliver(fix);
        }));
        return;
    }
    yv::RunLoop::main().postDelayed(denied ? 0 : service.fixDelay,
                                    answers_.bind(this, [denied](CLLocationManager& manager) {
                                        if (!manager.updating_) return;
                                        auto& service = LocationServices::shared();
                                        if (denied || refused()) {
                                            // The platform stops a refused manager's updates.
                                            manager.updating_ = false;
                                            manager.fail(NSError(kCLErrorDomain, kCLErrorDenied));
                                        } else if (service.failure) {
                                            // Unlike a refusal, this failure leaves updating_ set,
                                            // so a later device move can still deliver a fix.
                                            manager.fail(*service.failure);
                                        } else {
                                            CLLocation fix = service.position;
                                            // The position is stamped at delivery; a recent fix
                                            // above keeps its own time.
                                            fix.timestamp = NSDateNow();
                                            manager.deliver(fix);
                                        }
                                    }));
}

void CLLocationManager::deliver(const CLLocation& fix) {
    // Holds the manager alive through the delegate call, which may release its last owner.
    auto keep = self<CLLocationManager>();
    // Stored before the delegate is called, so location() already returns this fix there.
    location_ = fix;
    LocationServices::shared().noteFix({}, fix);
    if (auto d = delegate()) d->locationManagerDidUpdateLocations(this, {fix});
}

void CLLocationManager::fail(const NSError& error) {
    auto keep = self<CLLocationManager>();
    if (auto d = delegate()) d->locationManagerDidFailWithError(this, error);
}

void CLLocationManager::serviceAuthorizationChanged(yv::Badge<LocationServices>, CLAuthorizationStatus status) {
    auto keep = self<CLLocationManager>();
    if (auto d = delegate()) d->locationManagerDidChangeAuthorizationStatus(this, status);
    // Tested after the delegate has run, because it may stop or restart updates in its callback; a
    // restart with the permission settled clears waitingForPermission_, which avoids a second
    // first answer. A denial also goes through here and ends in kCLErrorDenied.
    if (updating_ && waitingForPermission_ && status != kCLAuthorizationStatusNotDetermined) {
        waitingForPermission_ = false;
        scheduleFirstAnswer();
    }
}

void CLLocationManager::serviceDeviceMoved(yv::Badge<LocationServices>) {
    if (!updating_ || waitingForPermission_ || refused()) return;
    auto& service = LocationServices::shared();
    // Distance is measured from the last fix delivered, so small moves add up: with a filter of
    // 100, a 60 m move is dropped, and 50 m more in the same direction makes 110 and is delivered.
    // Before the first fix, or with a filter of zero or less, nothing is dropped.
    if (location_ && distanceFilter > 0 && location_->distanceFromLocation(service.position) < distanceFilter) return;
    CLLocation fix = service.position;
    fix.timestamp = NSDateNow();
    deliver(fix);
}
