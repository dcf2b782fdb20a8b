/*
 * Maps places for serialization and turns a position fix into a place with text coordinates.
 */
#include "Yovenaiphone/data/models/YVLocationObject.h"

#include <charconv>
#include <cmath>

#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/clients/CLLocation.h"

// clang-format off
TM_PROPERTIES(YVLocationObject,
    TM_OF(latitude, "NSString*"),
    TM_OF(longitude, "NSString*"),
    TM_OF(name, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVLocationContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(location, "YVLocationObject*"))
// clang-format on

std::string YVLocationObject::coordinateText(double degrees) {
    // Without the zero test, -0 would be written as "-0" and slip past the comparison with "0" in
    // placeOfFix.
    if (!std::isfinite(degrees) || degrees == 0) return "0";  // -0 reads as 0 too
    char buffer[64];
    // The fixed format keeps exponents out: 0.00001 does not become "1e-05". A number needing more
    // than 64 characters, such as 1e300, sets ec and ends as "0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::shared_ptr<YVLocationObject> YVLocationObject::placeOfFix(const std::optional<CLLocation>& location) {
    const CLLocationCoordinate2D coordinate = location ? location->coordinate : CLLocationCoordinate2D{};
    std::string latitude = coordinateText(coordinate.latitude);
    std::string longitude = coordinateText(coordinate.longitude);
    // Both must be "0": a point on the equator such as (0, 32.5) still gives a place.
    if (latitude == "0" && longitude == "0") return nullptr;
    auto place = std::make_shared<YVLocationObject>();
    place->latitude = std::move(latitude);
    place->longitude = std::move(longitude);
    return place;
}
