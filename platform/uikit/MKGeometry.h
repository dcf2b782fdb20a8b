#pragma once
// Regions of the map: a centre and a span in degrees, and the spherical Mercator projection the
// map view draws with (map points from 0 to 1 across the world, x east, y south).
#include "platform/graphics/Geometry.h"
#include "platform/uikit/CLLocationCoordinate2D.h"

struct MKCoordinateSpan {
    CLLocationDegrees latitudeDelta = 0;
    CLLocationDegrees longitudeDelta = 0;
    bool operator==(const MKCoordinateSpan&) const = default;
};
struct MKCoordinateRegion {
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
    bool operator==(const MKCoordinateRegion&) const = default;
};

inline MKCoordinateSpan MKCoordinateSpanMake(CLLocationDegrees latitudeDelta, CLLocationDegrees longitudeDelta) {
    return {latitudeDelta, longitudeDelta};
}
inline MKCoordinateRegion MKCoordinateRegionMake(CLLocationCoordinate2D center, MKCoordinateSpan span) {
    return {center, span};
}

// Projected point of a coordinate: x = (longitude + 180) / 360, y from 0 at the north limit
// (about 85.05°) to 1 at the south limit; latitudes beyond the limits are clamped.
CGPoint MKMapPointForCoordinate(CLLocationCoordinate2D coordinate);
CLLocationCoordinate2D MKCoordinateForMapPoint(CGPoint mapPoint);

// The projected height of a latitude span around a centre: |y(lat + Δ/2) − y(lat − Δ/2)|. The
// map view shows that height centred on the centre's projected point.
double MKProjectedHeightOfSpan(CLLocationCoordinate2D center, CLLocationDegrees latitudeDelta);

// The region of the same centre that shows at least `region` in a view of `viewSize` with the
// view's proportions: the span that is too small for them grows (in projected units), the
// other stays. An empty view or span leaves the region as it is; spans are capped at the world.
MKCoordinateRegion MKCoordinateRegionThatFits(const MKCoordinateRegion& region, CGSize viewSize);
