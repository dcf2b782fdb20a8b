#include "Yovenaiphone/answertab/YVLocationManager.h"

#include <charconv>
#include <cmath>

#include "Yovenaiphone/data/models/YVLocationObject.h"

std::shared_ptr<YVLocationManager> YVLocationManager::sharedManager() {
    static auto instance = std::make_shared<YVLocationManager>();  // thread-safe static initialisation
    return instance;
}

std::string YVLocationManager::coordinateText(double degrees) {
    if (!std::isfinite(degrees) || degrees == 0) return "0";  // -0 reads as 0 too
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::shared_ptr<YVLocationObject> YVLocationManager::getCoordinateStringObject(
    const std::optional<CLLocation>& location) const {
    const CLLocationCoordinate2D coordinate = location ? location->coordinate : CLLocationCoordinate2D{};
    std::string latitude = coordinateText(coordinate.latitude);
    std::string longitude = coordinateText(coordinate.longitude);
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

void YVLocationManager::locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                          const std::vector<CLLocation>& locations) {
    // Only the first fix of each start is used.
    if (manager) manager->stopUpdatingLocation();
    if (!locations.empty()) lastLocation = locations.back();
}

void YVLocationManager::locationManagerDidFailWithError(CLLocationManager* manager, const NSError&) {
    if (manager) manager->stopUpdatingLocation();
}

void YVLocationManager::resetForTesting() {
    if (locationManager) locationManager->stopUpdatingLocation();
    locationManager.reset();
    lastLocation.reset();
}
