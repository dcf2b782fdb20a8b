/*
 * Wraps the platform's location updates so that each start yields one fix or one error, and turns
 * a fix into a record of two coordinate texts. A start stores the callbacks, the platform answers
 * through the two delegate methods, and these stop the updates before they pass the outcome on.
 * The platform manager is created by the first start and reused by later ones.
 */
#include "Yovenaiphone/answertab/YVLocationManager.h"

#include <charconv>
#include <cmath>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "platform/foundation/Bundle.h"

std::shared_ptr<YVLocationManager> YVLocationManager::sharedManager() {
    static auto instance = std::make_shared<YVLocationManager>();  // thread-safe static initialisation
    return instance;
}

std::string YVLocationManager::coordinateText(double degrees) {
    if (!std::isfinite(degrees) || degrees == 0) return "0";  // -0 reads as 0 too
    char buffer[64];
    // Fixed notation keeps exponents out of the text: 0.00001 gives "0.00001", not "1e-05". A
    // number too long for the buffer makes to_chars report an error, and the text falls back to
    // "0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::shared_ptr<YVLocationObject> YVLocationManager::getCoordinateStringObject(
    const std::optional<CLLocation>& location) const {
    const CLLocationCoordinate2D coordinate = location ? location->coordinate : CLLocationCoordinate2D{};
    std::string latitude = coordinateText(coordinate.latitude);
    std::string longitude = coordinateText(coordinate.longitude);
    // Both texts must be "0" for the place to be dropped; a point on the equator such as (0, 32.5)
    // is kept.
    if (latitude == "0" && longitude == "0") return nullptr;
    auto place = std::make_shared<YVLocationObject>();
    place->latitude = std::move(latitude);
    place->longitude = std::move(longitude);
    return place;
}

void YVLocationManager::startGetLocation() {
    if (!locationManager) {
        locationManager = std::make_shared<CLLocationManager>();
        locationManager->desiredAccuracy = kCLLocationAccuracyNearestTenMeters;
        locationManager->distanceFilter = 1000;
        locationManager->setDelegate(self<YVLocationManager>());
    }
    locationManager->startUpdatingLocation();
}

void YVLocationManager::startGetLocationSuccessFailed(LocationSuccess success, LocationFailure failed) {
    success_ = std::move(success);
    failed_ = std::move(failed);
    const auto status = CLLocationManager::authorizationStatus();
    if (!CLLocationManager::locationServicesEnabled() || status == kCLAuthorizationStatusDenied ||
        status == kCLAuthorizationStatusRestricted) {
        // The callback is moved out and both members are cleared before the call, so a callback
        // that starts another request does not have its new callbacks wiped afterwards.
        auto fail = std::move(failed_);
        success_ = nullptr;
        failed_ = nullptr;
        if (fail) fail(NSError("KCLErrorDomain", 1));
        return;
    }
    // This call has to come first, because it creates the manager that the permission request
    // below uses.
    startGetLocation();
    if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0) locationManager->requestWhenInUseAuthorization();
}

void YVLocationManager::locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                          const std::vector<CLLocation>& locations) {
    // Only the first fix of each start is used.
    if (manager) manager->stopUpdatingLocation();
    if (locations.empty()) return;
    lastLocation = locations.back();
    // Taken out before it is called, for the same reason as in the refusal branch of the start.
    auto success = std::move(success_);
    success_ = nullptr;
    failed_ = nullptr;
    if (success) success(*lastLocation);
}

void YVLocationManager::locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) {
    if (manager) manager->stopUpdatingLocation();
    auto failed = std::move(failed_);
    success_ = nullptr;
    failed_ = nullptr;
    if (failed) failed(error);
}

void YVLocationManager::resetForTesting() {
    if (locationManager) locationManager->stopUpdatingLocation();
    locationManager.reset();
    lastLocation.reset();
    success_ = nullptr;
    failed_ = nullptr;
    delegate.reset();
}
