/*
 * Turns an archived place into JSON text and back. encodeWithCoder writes what decode reads, so
 * key names have to change in both together. decode works in stages: the description decides
 * whether there is a record, latitude and longitude whether there is a fix, and the remaining
 * fields fall back one by one.
 */
#include "Yovenaiphone/services/YVArchiverLocationObject.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NSUserDefaults.h"

std::string YVArchiverLocationObject::encodeWithCoder() const {
    // Both keys are written even without a fix, location then being null. A coordinate that is not
    // finite is dumped as null as well, so decode reads it as absent and gives no fix.
    nlohmann::json record = {{"description", description}, {"location", nullptr}};
    if (location)
        record["location"] = {{"latitude", location->coordinate.latitude},
                              {"longitude", location->coordinate.longitude},
                              {"altitude", location->altitude},
                              {"horizontalAccuracy", location->horizontalAccuracy},
                              {"verticalAccuracy", location->verticalAccuracy},
                              {"timestamp", NSUserDefaults::encodeDate(location->timestamp)}};
    return record.dump();
}

std::shared_ptr<YVArchiverLocationObject> YVArchiverLocationObject::decode(const std::string& bytes) {
    // With exceptions off, unparsable bytes give a discarded value, which is not an object and so
    // ends in null.
    const auto record = nlohmann::json::parse(bytes, nullptr, false);
    if (!record.is_object() || !record.contains("description") || !record["description"].is_string()) return nullptr;
    auto object = std::make_shared<YVArchiverLocationObject>();
    object->description = record["description"].get<std::string>();
    // A stored record may have been written by anyone: every field is read by its type, and a
    // field of another type reads as absent rather than throwing.
    const auto place = record.find("location");
    if (place == record.end() || !place->is_object()) return object;
    auto number = [&place](const char* key) -> std::optional<double> {
        const auto it = place->find(key);
        return it != place->end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
    };
    const auto latitude = number("latitude"), longitude = number("longitude");
    if (!latitude || !longitude) return object;
    CLLocation fix{CLLocationCoordinate2DMake(*latitude, *longitude)};
    // A place off the globe is no place.
    if (!CLLocationCoordinate2DIsValid(fix.coordinate)) return object;
    fix.altitude = number("altitude").value_or(0.0);
    fix.horizontalAccuracy = number("horizontalAccuracy").value_or(0.0);
    // In Core Location a negative vertical accuracy marks the altitude as not valid, so a missing
    // one does not vouch for the altitude's 0.0.
    fix.verticalAccuracy = number("verticalAccuracy").value_or(-1.0);
    if (const auto stamp = place->find("timestamp"); stamp != place->end() && stamp->is_object())
        if (const auto date = stamp->find("$date"); date != stamp->end() && date->is_number())
            fix.timestamp = NSDateFromSeconds(date->get<double>());  // saturates at the ends of time
    object->location = fix;
    return object;
}
