#pragma once
// The application-wide source of the device's position: one location fix at a time, handed
// either to a pair of blocks given with the request or, through reverse geocoding, to the
// delegate as a place name; plus the text coordinates that requests carry.
//
// - startGetLocation: updates start (nothing is asked of the user); the first fix stops them,
//   becomes lastLocation and is reverse-geocoded; the place name goes to the delegate (and to a
//   success block that a block request stored meanwhile).
// - startGetLocationSuccessFailed: one block request. The success block hears the first fix (no
//   geocoding, no delegate call); a location failure reaches the failure block and the delegate.
//   When location is not allowed the failure block is called before the call returns, with
//   domain "KCLErrorDomain" and code 1, and both slots are emptied. A request made while an
//   earlier one is still unanswered takes over the slots, and the earlier failure block hears
//   kErrorSuperseded at once, so no caller waits for ever. Only when-in-use permission is asked
//   for (from system version 8.0 on).
// - Slots are emptied together after every report (success, failure, immediate failure,
//   superseded request) and by emptyBlock.
//
// Main thread only; only the first creation of the shared instance is guarded.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class CLGeocoder;
struct CLPlacemark;
class YVLocationObject;
class YVLocationManager;
class YVArchiverLocationObject;

// Both operations are optional.
class YVLocationManagerDelegate {
public:
    virtual ~YVLocationManagerDelegate() = default;
    // finishGetPositon:withPositionName:
    virtual void finishGetPositonWithPositionName(YVLocationManager* manager, const std::string& name) {}
    // finishGetPositon:withError:
    virtual void finishGetPositonWithError(YVLocationManager* manager, const NSError& error) {}
};

class YVLocationManager : public NSObject, public CLLocationManagerDelegate {
public:
    using SuccessBlock = std::function<void(const CLLocation& location)>;
    using FailureBlock = std::function<void(const NSError& error)>;

    // The domain of the immediate failure, written as the platform's callers expect it.
    static constexpr const char* kImmediateErrorDomain = "KCLErrorDomain";
    static constexpr int64_t kImmediateErrorCode = 1;
    // The earlier of two block requests: its failure block hears this code (same domain).
    static constexpr int64_t kErrorSuperseded = 10;
    // User defaults key of the archived place.
    static constexpr const char* kArchiveKey = "LOCATION";

    // The one location manager of the process, made on first use.
    static std::shared_ptr<YVLocationManager> sharedManager();

    std::shared_ptr<YVLocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVLocationManagerDelegate>& delegate) { delegate_ = delegate; }

    // Made with the shared instance: accuracy ten metres, distance filter 1000 metres.
    std::shared_ptr<CLLocationManager> locationManager;
    // The last fix received; none before the first one.
    std::optional<CLLocation> lastLocation;
    // Made on first need, then reused.
    std::shared_ptr<CLGeocoder> geocoder;
    // The place name of the last successful reverse geocoding; "" before.
    std::string currentPostion;

    // Location services on and the permission anything but denied.
    static bool locationEnable();
    void startGetLocation();
    void startGetLocationSuccessFailed(SuccessBlock success, FailureBlock failure);
    void stopGetLocation();
    const std::string& getCurrentPostion() const { return currentPostion; }
    const std::optional<CLLocation>& getLocation() const { return lastLocation; }
    void emptyBlock();
    // Whether a block request is waiting (tests).
    bool hasPendingBlocks() const { return static_cast<bool>(success_) || static_cast<bool>(failure_); }

    // A new place whose latitude and longitude are the fix's coordinates as decimal texts
    // (the shortest text that reads back as the same number: "39.9042", "0"; its name unset),
    // or nothing when both texts are "0". No fix reads as the coordinate (0, 0).
    std::shared_ptr<YVLocationObject> getCoordinateStringObject(const std::optional<CLLocation>& location) const;
    // The decimal text of one coordinate.
    static std::string coordinateText(double degrees);

    // archiverLocation: — the record stored under "LOCATION", written at once.
    static void archiverLocation(const YVArchiverLocationObject& object);
    // unarchiverLocaiton — the stored record, or null.
    static std::shared_ptr<YVArchiverLocationObject> unarchiverLocaiton();

    void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                           const std::vector<CLLocation>& locations) override;
    void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) override;

    // No fix, no name, no updates, no delegate, empty slots (tests).
    void resetForTesting();

private:
    void setUp();
    void geocodeFinished(const std::vector<CLPlacemark>& placemarks, const std::optional<NSError>& error);
    // Takes both blocks out of the slots (emptying them) and calls the one that applies.
    void answerSuccess(const CLLocation& location);
    void answerFailure(const NSError& error);

    std::weak_ptr<YVLocationManagerDelegate> delegate_;
    SuccessBlock success_;
    FailureBlock failure_;
};

// The record of an archived place: a fix and its description.
class YVArchiverLocationObject : public NSObject {
public:
    std::optional<CLLocation> location;
    std::string description;

    // The keyed form: {"location": {...} or null, "description": text}.
    std::string encodeWithCoder() const;
    // Null when the bytes are not such a record.
    static std::shared_ptr<YVArchiverLocationObject> decode(const std::string& bytes);
};
