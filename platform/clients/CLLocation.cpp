/*
 * Validates coordinates and measures the distance between two fixes with the haversine formula on
 * a sphere, ignoring altitude.
 */
#include "platform/clients/CLLocation.h"

#include <algorithm>
#include <cmath>

bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D& c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::abs(c.latitude) <= 90 &&
           std::abs(c.longitude) <= 180;
}

CLLocationDistance CLLocation::distanceFromLocation(const CLLocation& other) const {
    constexpr double earthRadius = 6371008.8;
    constexpr double toRadians = M_PI / 180.0;
    const double lat1 = coordinate.latitude * toRadians, lat2 = other.coordinate.latitude * toRadians;
    const double dLat = lat2 - lat1;
    const double dLon = (other.coordinate.longitude - coordinate.longitude) * toRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push a just past 1 for nearly opposite points, where asin would give NaN. One
    // degree of latitude comes to about 111195 m.
    return 2 * earthRadius * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}
