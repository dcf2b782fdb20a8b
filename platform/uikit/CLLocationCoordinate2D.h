#pragma once
// A place on the earth in degrees (latitude north positive, longitude east positive), as the
// map view takes it. The location client (platform/clients, above this layer) is to share this
// definition rather than hold its own.
using CLLocationDegrees = double;

struct CLLocationCoordinate2D {
    CLLocationDegrees latitude = 0;
    CLLocationDegrees longitude = 0;
    bool operator==(const CLLocationCoordinate2D&) const = default;
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    return {latitude, longitude};
}
