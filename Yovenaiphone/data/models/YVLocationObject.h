#pragma once
// A place (coordinates as text and a name), embedded in many answers, and the answer of the
// asking screen's place lookup (URI "location").
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
struct CLLocation;

class YVLocationObject : public TMSerializable {
public:
    std::optional<std::string> latitude;
    std::optional<std::string> longitude;
    std::optional<std::string> name;

    // A new place whose latitude and longitude are the fix's coordinates as decimal texts
    // (the shortest text that reads back as the same number: "39.9042", "0"; its name unset),
    // or nothing when both texts are "0". No fix reads as the coordinate (0, 0).
    static std::shared_ptr<YVLocationObject> placeOfFix(const std::optional<CLLocation>& location);
    // The decimal text of one coordinate; not finite or zero reads "0".
    static std::string coordinateText(double degrees);
    TM_SERIALIZABLE(YVLocationObject)
};

class YVLocationContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVLocationObject> location;  // the place found for the coordinates
    TM_SERIALIZABLE(YVLocationContainerObject)
};
