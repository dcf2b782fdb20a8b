#pragma once
// The process's location manager, as far as the data layer and the start-up use it: turning a
// location fix into the place record that requests carry, and one fix at launch.
//
// Least form of the start-up's and the answer page's parts: startGetLocation keeps the first
// fix, startGetLocationSuccess hands one fix (or the failure) to its callbacks; reverse geocoding
// comes with the answer tab.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/foundation/NSObject.h"

class YVLocationObject;

// The location manager's delegate: both operations optional (a delegate that implements neither
// hears nothing).
class YVLocationManagerDelegate {
public:
    virtual ~YVLocationManagerDelegate() = default;
    virtual void finishGetPositonWithPositionName(const CLLocation& location, const std::string& name) {}
    virtual void finishGetPositonWithError(const CLLocation& location, const NSError& error) {}
};

class YVLocationManager : public NSObject, public CLLocationManagerDelegate {
public:
    using LocationSuccess = std::function<void(const CLLocation& location)>;
    using LocationFailure = std::function<void(const NSError& error)>;

    // The one location manager of the process, made on first use.
    static std::shared_ptr<YVLocationManager> sharedManager();

    // Starts location updates (nothing is asked of the user here); the first fix stops them and
    // becomes lastLocation. Main thread.
    void startGetLocation();
    // startGetLocationSuccess:failed: — keeps both callbacks (replacing earlier ones). Location
    // services off or permission denied or restricted: `failed` at once with ("KCLErrorDomain",
    // 1). Otherwise asks for permission (system 8.0 on) and starts updates; the first fix goes to
    // `success`, a location error to `failed`, and both callbacks are then released. Main thread.
    void startGetLocationSuccessFailed(LocationSuccess success, LocationFailure failed);
    std::weak_ptr<YVLocationManagerDelegate> delegate;
    void setDelegate(const std::shared_ptr<YVLocationManagerDelegate>& d) { delegate = d; }

    // The last fix received; none before the first one.
    std::optional<CLLocation> lastLocation;
    // Made on the first start (accuracy ten metres, distance filter 1000 metres).
    std::shared_ptr<CLLocationManager> locationManager;

    void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                           const std::vector<CLLocation>& locations) override;
    void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) override;

    // A new place whose latitude and longitude are the fix's coordinates as decimal texts
    // (the shortest text that reads back as the same number: "39.9042", "0"; its name unset),
    // or nothing when both texts are "0". No fix reads as the coordinate (0, 0).
    std::shared_ptr<YVLocationObject> getCoordinateStringObject(const std::optional<CLLocation>& location) const;

    // The decimal text of one coordinate.
    static std::string coordinateText(double degrees);

    // No fix, no updates, no callbacks (tests).
    void resetForTesting();

private:
    LocationSuccess success_;
    LocationFailure failed_;
};
