// Fuzzes the stored place (the user defaults' "LOCATION" record, JSON): the input is the record's
// bytes, read by YVArchiverLocationObject::decode. Beyond "no crash, no sanitizer report" (a
// field of the wrong type once threw out of the reader):
// - a place read is a place: a valid coordinate and finite figures;
// - what was read survives its own writing: encoded and read again, it is the same.
#include <cmath>
#include <cstdint>
#include <string>

#include "Yovenaiphone/services/YVArchiverLocationObject.h"
#include "fuzz/FuzzSupport.h"

namespace {
bool sameTime(NSDate a, NSDate b) {
    const double x = NSDateSeconds(a), y = NSDateSeconds(b);
    return std::fabs(x - y) <= 1e-6 + 1e-12 * std::fabs(x);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto place = YVArchiverLocationObject::decode(std::string(reinterpret_cast<const char*>(data), size));
    if (!place) return 0;
    if (const auto& fix = place->location) {
        YV_FUZZ_CHECK(CLLocationCoordinate2DIsValid(fix->coordinate));
        YV_FUZZ_CHECK(std::isfinite(fix->altitude) && std::isfinite(fix->horizontalAccuracy) &&
                      std::isfinite(fix->verticalAccuracy));
    }
    const auto again = YVArchiverLocationObject::decode(place->encodeWithCoder());
    YV_FUZZ_CHECK(again && again->description == place->description, place->encodeWithCoder());
    YV_FUZZ_CHECK(again->location.has_value() == place->location.has_value());
    if (place->location) {
        const auto &a = *place->location, &b = *again->location;
        YV_FUZZ_CHECK(a.coordinate.latitude == b.coordinate.latitude &&
                          a.coordinate.longitude == b.coordinate.longitude && a.altitude == b.altitude &&
                          a.horizontalAccuracy == b.horizontalAccuracy && a.verticalAccuracy == b.verticalAccuracy &&
                          sameTime(a.timestamp, b.timestamp),
                      place->encodeWithCoder());
    }
    return 0;
}
