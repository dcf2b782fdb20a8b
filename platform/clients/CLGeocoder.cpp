/*
 * Answers a coordinate with the nearest entry of a place table that is parsed from a resource on
 * first use. A request stores its handler and a new number, then posts a delayed lookup, which
 * goes ahead only if both still stand. Results, errors and cancellations all leave through
 * finish(), which empties the handler slot before calling the handler.
 */
#include "platform/clients/CLGeocoder.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/clients/LocationServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

namespace {
std::vector<CLPlacemark> loadPlaces() {
    std::vector<CLPlacemark> places;
    const auto path = yv::Resources::pathFor("geocoder-places.json");
    const auto text = path.empty() ? std::nullopt : yv::Files::read(path);
    if (!text) return places;
    // Exceptions are off, so malformed text gives a discarded value, which fails the array test
    // and leaves the table empty.
    const auto table = nlohmann::json::parse(*text, nullptr, false);
    if (!table.is_array()) return places;
    for (const auto& row : table) {
        if (!row.is_object() || !row.value("latitude", nlohmann::json()).is_number() ||
            !row.value("longitude", nlohmann::json()).is_number())
            continue;
        CLPlacemark p;
        p.name = row.value("name", "");
        p.thoroughfare = row.value("thoroughfare", "");
        p.subLocality = row.value("subLocality", "");
        p.locality = row.value("locality", "");
        p.administrativeArea = row.value("administrativeArea", "");
        p.country = row.value("country", "中国");
        p.ISOcountryCode = row.value("ISOcountryCode", "CN");
        // Set for each row kept, which is what lets the lookup dereference location unchecked.
        p.location =
            CLLocation{CLLocationCoordinate2DMake(row["latitude"].get<double>(), row["longitude"].get<double>())};
        places.push_back(std::move(p));
    }
    return places;
}
}  // namespace

const std::vector<CLPlacemark>& CLGeocoder::bundledPlaces() {
    static const std::vector<CLPlacemark> places = loadPlaces();  // thread-safe static initialisation
    return places;
}

void CLGeocoder::reverseGeocodeLocation(const CLLocation& location, CompletionHandler completionHandler) {
    if (pending_) finish({}, NSError(kCLErrorDomain, kCLErrorGeocodeCanceled));
    pending_ = std::move(completionHandler);
    const uint64_t request = ++request_;
    auto& service = yv::LocationServices::shared();
    std::weak_ptr<CLGeocoder> weak = self<CLGeocoder>();
    yv::RunLoop::main().postDelayed(service.geocodeDelay, [weak, request, location] {
        auto geocoder = weak.lock();
        // A superseded lookup still fires. If request 2 replaced request 1, the first lookup finds
        // 2 against its own 1 and returns; after cancelGeocode() the number still matches, so the
        // empty handler stops it.
        if (!geocoder || geocoder->request_ != request || !geocoder->pending_) return;
        auto& service = yv::LocationServices::shared();
        if (service.geocodeFailure) return geocoder->finish({}, *service.geocodeFailure);
        const CLPlacemark* nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (const auto& place : bundledPlaces()) {
            const double d = location.distanceFromLocation(*place.location);
            if (d < best) {
                best = d;
                nearest = &place;
            }
        }
        // An empty table leaves nearest null; a place exactly at the reach still counts.
        if (!nearest || best > service.geocodeReach)
            return geocoder->finish({}, NSError(kCLErrorDomain, kCLErrorGeocodeFoundNoResult));
        geocoder->finish({*nearest}, std::nullopt);
    });
}

void CLGeocoder::cancelGeocode() {
    if (pending_) finish({}, NSError(kCLErrorDomain, kCLErrorGeocodeCanceled));
}

void CLGeocoder::finish(const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error) {
    // The handler may drop the last outside reference to this geocoder.
    auto keep = self<CLGeocoder>();
    auto handler = std::move(pending_);
    // Cleared before the call so that the handler can start a new request; a moved-from
    // std::function is not guaranteed to be empty.
    pending_ = nullptr;
    if (handler) handler(placemarks, error);
}
