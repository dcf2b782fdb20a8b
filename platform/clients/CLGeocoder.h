#pragma once
// Reverse geocoding from a table of named places bundled with the application
// ("geocoder-places.json"): the place nearest to the location wins; a location farther than the
// location service's reach from every place has none (kCLErrorGeocodeFoundNoResult). The answer
// comes on the main queue after the service's geocoding delay, or the service's scripted error.
// One request at a time: a new request, or cancelGeocode, ends the pending one with
// kCLErrorGeocodeCanceled. A geocoder that is gone calls nothing. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/clients/CLPlacemark.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class CLGeocoder : public NSObject {
public:
    using CompletionHandler =
        std::function<void(const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error)>;

    void reverseGeocodeLocation(const CLLocation& location, CompletionHandler completionHandler);
    void cancelGeocode();
    bool isGeocoding() const { return static_cast<bool>(pending_); }

    // The bundled table, loaded once (tests).
    static const std::vector<CLPlacemark>& bundledPlaces();

private:
    void finish(const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error);

    CompletionHandler pending_;
    uint64_t request_ = 0;
};
