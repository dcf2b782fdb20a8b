#pragma once
// A location fix as the platform reports it: a coordinate in degrees, its accuracy in metres and
// the time it was taken. A value: "no fix" is an empty optional.
#include <cstdint>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/uikit/CLLocationCoordinate2D.h"

// Latitude within ±90 and longitude within ±180.
bool CLLocationCoordinate2DIsValid(const CLLocationCoordinate2D& coordinate);

using CLLocationDistance = double;  // metres
using CLLocationAccuracy = double;  // metres; negative: not known
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr CLLocationAccuracy kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr CLLocationAccuracy kCLLocationAccuracyHundredMeters = 100;
inline constexpr CLLocationAccuracy kCLLocationAccuracyKilometer = 1000;
inline constexpr CLLocationAccuracy kCLLocationAccuracyThreeKilometers = 3000;
inline constexpr CLLocationDistance kCLDistanceFilterNone = -1;

// Errors of location updates and geocoding: domain "kCLErrorDomain".
inline const std::string kCLErrorDomain = "kCLErrorDomain";
enum CLError : int64_t {
    kCLErrorLocationUnknown = 0,
    kCLErrorDenied = 1,
    kCLErrorNetwork = 2,
    kCLErrorGeocodeFoundNoResult = 8,
    kCLErrorGeocodeCanceled = 10,
};

struct CLLocation {
    CLLocationCoordinate2D coordinate;
    CLLocationDistance altitude = 0;
    CLLocationAccuracy horizontalAccuracy = 0;
    CLLocationAccuracy verticalAccuracy = -1;
    NSDate timestamp = NSDateNow();

    // Great-circle distance in metres (mean earth radius).
    CLLocationDistance distanceFromLocation(const CLLocation& other) const;
};
