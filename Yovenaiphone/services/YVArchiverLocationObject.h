#pragma once
// The record of an archived place: a fix and its description, stored by the location manager
// under the user defaults' "LOCATION" (YVLocationManager::archiverLocation). Apart from the
// manager so that its reading can be exercised on its own.
#include <memory>
#include <optional>
#include <string>

#include "platform/clients/CLLocation.h"
#include "platform/foundation/NSObject.h"

class YVArchiverLocationObject : public NSObject {
public:
    std::optional<CLLocation> location;
    std::string description;

    // The keyed form: {"location": {...} or null, "description": text}.
    std::string encodeWithCoder() const;
    // Null when the bytes are not such a record. Fields are read by their type (one of another
    // type reads as absent), a coordinate off the globe gives no fix, and times beyond what a
    // date holds saturate.
    static std::shared_ptr<YVArchiverLocationObject> decode(const std::string& bytes);
};
