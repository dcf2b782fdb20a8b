/*
 * Converts between coordinates and points of a unit-square Mercator map, and widens a region until
 * it has the proportions of a view. The fitting compares sizes in projected units, because equal
 * latitude spans have different heights at different latitudes.
 */
#include "platform/uikit/MKGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// The latitude where the projection reaches y = 0 in the north and y = 1 in the south; nearer the
// poles the logarithm would grow without limit.
constexpr double kMaxLatitude = 85.0511287798066;
double radians(double d) { return d * M_PI / 180; }
double degrees(double r) { return r * 180 / M_PI; }
}  // namespace

CGPoint MKMapPointForCoordinate(CLLocationCoordinate2D c) {
    double lat = radians(std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude));
    // At the equator the logarithm is of 0 + 1, which is 0, so y is 0.5.
    double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2;
    return {(c.longitude + 180) / 360, y};
}

CLLocationCoordinate2D MKCoordinateForMapPoint(CGPoint p) {
    double lat = degrees(std::atan(std::sinh(M_PI * (1 - 2 * p.y))));
    return {lat, p.x * 360 - 180};
}

double MKProjectedHeightOfSpan(CLLocationCoordinate2D c, CLLocationDegrees latitudeDelta) {
    CGPoint top = MKMapPointForCoordinate({c.latitude + latitudeDelta / 2, c.longitude});
    CGPoint bottom = MKMapPointForCoordinate({c.latitude - latitudeDelta / 2, c.longitude});
    return std::fabs(bottom.y - top.y);
}

MKCoordinateRegion MKCoordinateRegionThatFits(const MKCoordinateRegion& region, CGSize viewSize) {
    const auto& c = region.center;
    const auto& s = region.span;
    if (viewSize.width <= 0 || viewSize.height <= 0 || s.latitudeDelta <= 0 || s.longitudeDelta <= 0) return region;
    double mapWidth = std::min(1.0, s.longitudeDelta / 360);
    double mapHeight = MKProjectedHeightOfSpan(c, s.latitudeDelta);
    const double aspect = viewSize.width / viewSize.height;
    MKCoordinateRegion out = region;
    // A map width of 0.001 and height of 0.001 in a 320 by 480 view give 1 > 0.667, so the height
    // must grow to 0.0015.
    if (mapWidth / mapHeight > aspect) {
        // Taller than asked: the latitude span whose projected height is mapWidth / aspect
        // (found by halving; the height grows with the span).
        const double wanted = std::min(1.0, mapWidth / aspect);
        // The asked span is known to be too small here, so it serves as the lower bound.
        double lo = s.latitudeDelta, hi = 180;
        for (int i = 0; i < 100 && hi - lo > 1e-12; ++i) {
            double mid = (lo + hi) / 2;
            (MKProjectedHeightOfSpan(c, mid) < wanted ? lo : hi) = mid;
        }
        out.span.latitudeDelta = (lo + hi) / 2;
    } else {
        out.span.longitudeDelta = std::min(1.0, mapHeight * aspect) * 360;
    }
    return out;
}
