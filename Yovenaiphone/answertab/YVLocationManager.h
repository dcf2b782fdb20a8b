#pragma once
// The process's location manager, as far as the data layer and the start-up use it: turning a
// location fix into the place record that requests carry, and one fix at launch.
//
// Least form of the start-up's part: startGetLocation keeps the first fix; reverse geocoding,
// the delegate and the block requests come with the answer tab.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/CLLocation.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/foundation/NSObject.h"

class YVLocationObject;

class YVLocationManager : public NSObject, public CLLocationManagerDelegate {
public:
    // The one location manager of the process, made on first use.
    static std::shared_ptr<YVLocationManager> sharedManager();

    // Starts location updates (nothing is asked of the user here); the first fix stops them and
    // becomes lastLocation. Main thread.
    void startGetLocation();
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

    // No fix, no updates (tests).
    void resetForTesting();
};
