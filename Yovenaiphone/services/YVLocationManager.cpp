/*
 * Fetches one position fix per start and routes it to whoever is waiting. A stored success block
 * gets the fix directly; without one the fix is reverse-geocoded and its name goes to the
 * delegate. The two block slots hold one request, and the answering methods empty both before
 * calling a block, so a block may ask again from inside its own answer. The last part stores a
 * place with its description in the user defaults as JSON and reads it back.
 */
#include "Yovenaiphone/services/YVLocationManager.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "platform/clients/CLGeocoder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"

std::shared_ptr<YVLocationManager> YVLocationManager::sharedManager() {
    // setUp runs after make_shared because it passes self as the delegate, which needs a shared
    // pointer that already owns the manager.
    static auto instance = [] {  // thread-safe static initialisation
        auto manager = std::make_shared<YVLocationManager>();
        manager->setUp();
        return manager;
    }();
    return instance;
}

void YVLocationManager::setUp() {
    locationManager = std::make_shared<CLLocationManager>();
    locationManager->desiredAccuracy = kCLLocationAccuracyNearestTenMeters;
    locationManager->distanceFilter = 1000;
    locationManager->setDelegate(self<YVLocationManager>());
}

// A permission not yet decided passes, and has to: otherwise the block request would fail before
// it reached the line that asks the user.
bool YVLocationManager::locationEnable() {
    return CLLocationManager::locationServicesEnabled() &&
           CLLocationManager::authorizationStatus() != kCLAuthorizationStatusDenied;
}

void YVLocationManager::startGetLocation() {
    if (locationManager) locationManager->startUpdatingLocation();
}

void YVLocationManager::startGetLocationSuccessFailed(SuccessBlock success, FailureBlock failure) {
    auto keep = self<YVLocationManager>();
    // The earlier request would otherwise never hear back: it is answered as superseded.
    FailureBlock superseded = std::move(failure_);
    // The new pair is stored before the earlier failure block is called. If that block asks again
    // at once, its request supersedes this one in turn, and the slots hold the newest request when
    // control comes back here.
    success_ = std::move(success);
    failure_ = std::move(failure);
    if (superseded) superseded(NSError(kImmediateErrorDomain, kErrorSuperseded));

    if (!locationEnable()) {
        // Emptied before the call, so a failure block that asks again starts afresh.
        FailureBlock now = std::move(failure_);
        emptyBlock();
        if (now) now(NSError(kImmediateErrorDomain, kImmediateErrorCode));
        return;
    }
    // The fix is wanted while the application is used; permission to locate at all times is
    // more than any caller needs.
    if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0 && locationManager)
        locationManager->requestWhenInUseAuthorization();
    if (locationManager) locationManager->startUpdatingLocation();
}

void YVLocationManager::stopGetLocation() {
    if (locationManager) locationManager->stopUpdatingLocation();
}

// Drops a waiting request without telling it; callers that owe an answer move the block out first.
void YVLocationManager::emptyBlock() {
    success_ = nullptr;
    failure_ = nullptr;
}

// Moving a std::function out leaves the slot in an unspecified state, so emptyBlock sets it to
// null explicitly. It must run before the call: afterwards it would wipe a request the block had
// just made.
void YVLocationManager::answerSuccess(const CLLocation& location) {
    SuccessBlock success = std::move(success_);
    emptyBlock();
    if (success) success(location);
}

void YVLocationManager::answerFailure(const NSError& error) {
    FailureBlock failure = std::move(failure_);
    emptyBlock();
    if (failure) failure(error);
}

void YVLocationManager::locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                          const std::vector<CLLocation>& locations) {
    auto keep = self<YVLocationManager>();
    if (manager) manager->stopUpdatingLocation();  // only the first fix of each start
    if (locations.empty()) return;
    // Core Location delivers fixes oldest first, so the last one is the newest.
    lastLocation = locations.back();
    // With a success block waiting, the fix goes to it alone: no name is looked up, and
    // currentPostion keeps its earlier value.
    if (success_) {
        answerSuccess(*lastLocation);
        return;
    }
    if (!geocoder) geocoder = std::make_shared<CLGeocoder>();
    geocoder->reverseGeocodeLocation(*lastLocation, yv::weakBind(this, &YVLocationManager::geocodeFinished));
}

void YVLocationManager::geocodeFinished(const std::vector<CLPlacemark>& placemarks,
                                        const std::optional<NSError>& error) {
    if (error || placemarks.empty()) {
        // An empty result without an error is turned into a no-result error, so listeners get a
        // reason in both cases.
        const NSError failure = error ? *error : NSError(kCLErrorDomain, kCLErrorGeocodeFoundNoResult);
        if (auto d = delegate()) d->finishGetPositonWithError(this, failure);
        // A request stored while the lookup ran hears this failure too. The test matters when it
        // gave just a success block: answerFailure would empty that slot, while skipping it leaves
        // the block waiting for its own fix.
        if (failure_) answerFailure(failure);
        return;
    }
    currentPostion = placemarks.back().name;
    if (auto d = delegate()) d->finishGetPositonWithPositionName(this, currentPostion);
    // A block request made while the name was looked up hears the same fix.
    if (success_ && lastLocation) answerSuccess(*lastLocation);
}

void YVLocationManager::locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) {
    auto keep = self<YVLocationManager>();
    if (manager) manager->stopUpdatingLocation();
    if (auto d = delegate()) d->finishGetPositonWithError(this, error);
    // Unlike the geocoding path this runs without a test: the position itself failed, so a request
    // with just a success block is dropped as well.
    answerFailure(error);
}

std::string YVLocationManager::coordinateText(double degrees) { return YVLocationObject::coordinateText(degrees); }

std::shared_ptr<YVLocationObject> YVLocationManager::getCoordinateStringObject(
    const std::optional<CLLocation>& location) const {
    return YVLocationObject::placeOfFix(location);
}

// Replaces the stored place as a whole; an object without a fix overwrites an earlier fix with
// null.
void YVLocationManager::archiverLocation(const YVArchiverLocationObject& object) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    const std::string bytes = object.encodeWithCoder();
    defaults.setData(std::vector<uint8_t>(bytes.begin(), bytes.end()), kArchiveKey);
    defaults.synchronize();
}

// Null stands for both cases, nothing stored and stored bytes that do not decode, so callers
// cannot tell them apart.
std::shared_ptr<YVArchiverLocationObject> YVLocationManager::unarchiverLocaiton() {
    auto data = NSUserDefaults::standardUserDefaults().dataForKey(kArchiveKey);
    if (!data) return nullptr;
    return YVArchiverLocationObject::decode(std::string(data->begin(), data->end()));
}

void YVLocationManager::resetForTesting() {
    stopGetLocation();
    // A lookup under way is cancelled before its geocoder is let go, so that its late answer does
    // not refill the name cleared below.
    if (geocoder) geocoder->cancelGeocode();
    geocoder.reset();
    lastLocation.reset();
    currentPostion.clear();
    delegate_.reset();
    emptyBlock();
    // An existing location manager is kept with its settings and delegate link; a new one is made
    // just when a test took it away.
    if (!locationManager) setUp();
}

// ---- the archived place ----

std::string YVArchiverLocationObject::encodeWithCoder() const {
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
    const auto record = nlohmann::json::parse(bytes, nullptr, false);
    // Unparsable bytes arrive here as a discarded value, not an exception, and fail the object
    // test. A description is required, a location is not.
    if (!record.is_object() || !record.contains("description") || !record["description"].is_string()) return nullptr;
    auto object = std::make_shared<YVArchiverLocationObject>();
    object->description = record["description"].get<std::string>();
    // value returns a copy, which the const reference keeps alive to the end of the method.
    const auto& place = record.value("location", nlohmann::json());
    // Both coordinates have to be present as numbers before they are indexed, since indexing a
    // const JSON object needs an existing key. With one missing, the object comes back with its
    // description alone.
    if (place.is_object() && place.value("latitude", nlohmann::json()).is_number() &&
        place.value("longitude", nlohmann::json()).is_number()) {
        CLLocation fix{CLLocationCoordinate2DMake(place["latitude"].get<double>(), place["longitude"].get<double>())};
        fix.altitude = place.value("altitude", 0.0);
        fix.horizontalAccuracy = place.value("horizontalAccuracy", 0.0);
        fix.verticalAccuracy = place.value("verticalAccuracy", -1.0);
        if (place.contains("timestamp") && place["timestamp"].is_object() && place["timestamp"].contains("$date") &&
            place["timestamp"]["$date"].is_number())
            fix.timestamp = NSDate(std::chrono::duration_cast<NSDate::duration>(
                std::chrono::duration<double>(place["timestamp"]["$date"].get<double>())));
        object->location = fix;
    }
    return object;
}
