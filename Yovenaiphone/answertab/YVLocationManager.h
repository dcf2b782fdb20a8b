#pragma once
// The process's location manager, as far as the data layer uses it: turning a location fix into
// the place record that requests carry.
#include <memory>
#include <optional>

#include "platform/clients/CLLocation.h"
#include "platform/foundation/NSObject.h"

class YVLocationObject;

class YVLocationManager : public NSObject {
public:
    // The one location manager of the process, made on first use.
    static std::shared_ptr<YVLocationManager> sharedManager();

    // A new place whose latitude and longitude are the fix's coordinates as decimal texts
    // (the shortest text that reads back as the same number: "39.9042", "0"; its name unset),
    // or nothing when both texts are "0". No fix reads as the coordinate (0, 0).
    std::shared_ptr<YVLocationObject> getCoordinateStringObject(const std::optional<CLLocation>& location) const;

    // The decimal text of one coordinate.
    static std::string coordinateText(double degrees);
};
