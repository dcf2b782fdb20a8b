/*
 * Tests location managers, the shared service that feeds them and the reverse geocoder, all on the
 * manual clock. Managers report to log delegates, and the tests compare whole event lists, so a
 * missing, extra or misplaced callback fails. The answer to a start arrives as the clock advances,
 * whereas a move of the device reaches updating managers within the call. The service is one
 * shared object: tests with several cases reset it first and then apply their settings, because
 * the reset restores the defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clients/CLGeocoder.h"
#include "platform/clients/CLLocationManager.h"
#include "platform/clients/LocationServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "tests/platform/clients/ClientsTestSupport.h"

using clientstest::advance;
using Status = yv::PrivacyPermission::Status;

namespace {
// Writes what the manager reports: "fix:<lat>,<lon>", "error:<code>", "auth:<status>".
class LocationLog : public CLLocationManagerDelegate {
public:
    std::vector<std::string> events;
    void locationManagerDidUpdateLocations(CLLocationManager*, const std::vector<CLLocation>& locations) override {
        char text[64];
        // The newest fix is the last one, and the vector must not be empty for back(). Four
        // decimals are about 11 m of latitude, enough to tell 39.9836 from 39.9840 while hiding
        // rounding noise.
        std::snprintf(text, sizeof text, "fix:%.4f,%.4f", locations.back().coordinate.latitude,
                      locations.back().coordinate.longitude);
        events.push_back(text);
    }
    void locationManagerDidFailWithError(CLLocationManager*, const NSError& error) override {
        // The entry begins with the error's domain, so a denied permission reads
        // "kCLErrorDomain:1".
        events.push_back(error.domain + ":" + std::to_string(error.code));
    }
    void locationManagerDidChangeAuthorizationStatus(CLLocationManager*, CLAuthorizationStatus status) override {
        // The status is written as its number: 2 is denied, 3 is authorized always.
        events.push_back("auth:" + std::to_string(status));
    }
};

// Takes only the older form of the fix callback.
class OlderLocationLog : public CLLocationManagerDelegate {
public:
    // Counted rather than flagged, so a fix delivered twice would show.
    int fixes = 0;
    void locationManagerDidUpdateToLocationFromLocation(CLLocationManager*, const CLLocation& newLocation,
                                                        const std::optional<CLLocation>&) override {
        ++fixes;
        last = newLocation;
    }
    CLLocation last;
};

// A manager together with its own log. Holding the log here keeps it alive as long as the manager,
// so an empty log means that nothing was sent, not that the delegate had gone.
struct Located {
    std::shared_ptr<CLLocationManager> manager = std::make_shared<CLLocationManager>();
    std::shared_ptr<LocationLog> log = std::make_shared<LocationLog>();
    Located() { manager->setDelegate(log); }
};
}  // namespace

TEST(LocationServices, DemoDefaultIsAFixedPlaceOfTheDemoContent) {
    const auto& config = yv::AppConfig::shared();
    EXPECT_TRUE(CLLocationManager::locationServicesEnabled());
    EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusAuthorizedAlways);
    Located l;
    l.manager->startUpdatingLocation();
    // The first fix is due 0.5 s after the start: 0.4 s is too early, and the further 0.1 s below
    // reaches it.
    advance(0.4);
    EXPECT_TRUE(l.log->events.empty()) << "the first fix takes a moment";
    advance(0.1);
    char expected[64];
    // Uses the same format as the log, so both sides round the configured coordinates alike.
    std::snprintf(expected, sizeof expected, "fix:%.4f,%.4f", config.demoLatitude, config.demoLongitude);
    EXPECT_EQ(l.log->events, (std::vector<std::string>{expected}));
    ASSERT_TRUE(l.manager->location());
    EXPECT_EQ(l.manager->location()->coordinate.latitude, config.demoLatitude);
}

TEST(LocationServices, StartingUpdatesUnderEachPermissionState) {
    struct Case {
        const char* name;
        bool servicesOn;
        Status status;
        std::string systemVersion;
        bool failureScripted;
        std::vector<std::string> expected;
    };
    const std::string deniedError = "kCLErrorDomain:1";
    // A denied permission, a restricted one and switched-off services all end in the same error.
    // The "services off" case keeps the permission authorized, so the switch alone must cause it.
    const Case cases[] = {
        {"authorized", true, Status::Authorized, "8.1", false, {"fix:39.9836,116.3164"}},
        {"denied", true, Status::Denied, "8.1", false, {deniedError}},
        {"restricted", true, Status::Restricted, "8.1", false, {deniedError}},
        {"services off", false, Status::Authorized, "8.1", false, {deniedError}},
        // From 8.0 nothing comes until the application asks.
        {"not determined on 8.1", true, Status::NotDetermined, "8.1", false, {}},
        // Below 8.0 starting the updates asks; the user allows.
        {"not determined on 7.1", true, Status::NotDetermined, "7.1", false, {"auth:3", "fix:39.9836,116.3164"}},
        {"fix fails", true, Status::Authorized, "8.1", true, {"kCLErrorDomain:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& service = yv::LocationServices::shared();
        service.resetForTesting();
        service.servicesEnabled = c.servicesOn;
        service.permission.setStatus(c.status);
        if (c.failureScripted) service.failure = NSError(kCLErrorDomain, kCLErrorLocationUnknown);
        // Assigned in each case, so the 7.1 of one case does not carry over into the next, which
        // expects 8.1.
        yv::DeviceProfile::current().systemVersion = c.systemVersion;
        Located l;
        l.manager->startUpdatingLocation();
        // One second covers the question to the user as well as the 0.5 s of the fix, so the 7.1
        // case hears both in order.
        advance(1);
        EXPECT_EQ(l.log->events, c.expected);
    }
}

// A start after another manager's fix: the service's last fix answers at once while it is recent
// (the fix was taken at 0.5 s) and the device has not moved since; otherwise the start waits for a
// new fix, or fails.
TEST(LocationServices, AStartHearsTheLastFixAtOnceWhileItIsRecent) {
    struct Case {
        const char* name;
        // Between the first fix and the start, with the manager that took it.
        std::function<void(yv::LocationServices&, CLLocationManager&)> meanwhile;
        // The log is not cleared between the two checks, so the second list repeats what was heard
        // at once. {first} in both means that no further fix followed.
        std::vector<std::string> atOnce, afterTheDelay;
        bool keepsItsTime;  // the fix heard is the first one, with its time
    };
    const std::string first = "fix:39.9836,116.3164", moved = "fix:39.9925,116.3376";
    const Case cases[] = {
        {"a minute later", [](auto&, auto&) { advance(60); }, {first}, {first}, true},
        {"within the age limit", [](auto&, auto&) { advance(299); }, {first}, {first}, true},
        {"past the age limit", [](auto&, auto&) { advance(300); }, {}, {first}, false},
        {"moved since, nobody updating",
         [](auto& s, auto& m) {
             // Stopping first is what sets this case apart from the next one: with nobody
             // updating, the move produces no new fix, and the later start has to wait for one.
             m.stopUpdatingLocation();
             s.moveTo(39.9925, 116.3376);
         },
         {},
         {moved},
         false},
        // The manager still updating heard the new place: that is the last fix now.
        {"moved since, another updating", [](auto& s, auto&) { s.moveTo(39.9925, 116.3376); }, {moved}, {moved}, false},
        {"the fix fails now",
         [](auto& s, auto&) { s.failure = NSError(kCLErrorDomain, kCLErrorLocationUnknown); },
         {},
         {"kCLErrorDomain:0"},
         false},
        {"permission denied since",
         [](auto& s, auto&) { s.permission.setStatus(Status::Denied); },
         {"auth:2", "kCLErrorDomain:1"},
         {"auth:2", "kCLErrorDomain:1"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& service = yv::LocationServices::shared();
        service.resetForTesting();
        // Both managers exist from the beginning. That is why `later` hears "auth:2" in the denied
        // case although its updates start after the change.
        Located earlier, later;
        earlier.manager->startUpdatingLocation();
        // The fix is taken at 0.5 s and the clock stops at 1 s, so it is already 0.5 s old.
        // Waiting 299 s more makes it 299.5 s old at the next start and still usable; waiting 300
        // s makes it 300.5 s old and too old.
        advance(1);
        ASSERT_EQ(earlier.log->events, (std::vector<std::string>{first}));
        // Read before `meanwhile`, which may give the earlier manager a newer fix.
        const NSDate taken = earlier.manager->location()->timestamp;
        c.meanwhile(service, *earlier.manager);
        later.manager->startUpdatingLocation();
        // The last fix is handed over as pending work rather than inside the start call; advancing
        // by 0 runs it without ageing anything.
        advance(0);
        EXPECT_EQ(later.log->events, c.atOnce);
        advance(service.fixDelay);
        EXPECT_EQ(later.log->events, c.afterTheDelay);
        if (c.keepsItsTime) {
            ASSERT_TRUE(later.manager->location());
            // Equal coordinates would not tell a repeated fix from a new one taken at the same
            // place; the equal time does.
            EXPECT_EQ(later.manager->location()->timestamp, taken);
        }
    }
}

TEST(LocationServices, AStopBeforeTheLastFixIsHandedOverHearsNothing) {
    Located earlier, later;
    earlier.manager->startUpdatingLocation();
    advance(1);
    later.manager->startUpdatingLocation();
    // The clock has not moved since the start, so the hand-over is still pending. The stop has to
    // withdraw it, and the second that follows leaves room for a new fix as well.
    later.manager->stopUpdatingLocation();
    advance(1);
    EXPECT_TRUE(later.log->events.empty());
}

TEST(LocationServices, AskingForThePermissionStartsTheWaitingUpdatesOrRefusesThem) {
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        auto& service = yv::LocationServices::shared();
        service.resetForTesting();
        service.permission.setStatus(Status::NotDetermined);
        service.permission.answerWhenAsked = allow;
        Located waiting, other;
        waiting.manager->startUpdatingLocation();
        advance(1);
        EXPECT_TRUE(waiting.log->events.empty());
        // A different manager asks, which shows that the permission belongs to the application:
        // the answer reaches both managers and releases the updates waiting on the first.
        other.manager->requestAlwaysAuthorization();
        other.manager->requestWhenInUseAuthorization();  // one question however often asked
        advance(1);
        EXPECT_EQ(service.permission.promptsShown(), 1);
        if (allow) {
            EXPECT_EQ(waiting.log->events, (std::vector<std::string>{"auth:3", "fix:39.9836,116.3164"}));
            // This manager started no updates, so it hears the status and no fix.
            EXPECT_EQ(other.log->events, (std::vector<std::string>{"auth:3"}));
        } else {
            EXPECT_EQ(waiting.log->events, (std::vector<std::string>{"auth:2", "kCLErrorDomain:1"}));
            // A refusal ends the waiting updates instead of leaving them to resume later.
            EXPECT_FALSE(waiting.manager->isUpdatingLocation());
        }
        other.manager->requestAlwaysAuthorization();
        advance(1);
        EXPECT_EQ(service.permission.promptsShown(), 1) << "a settled permission is not asked again";
    }
}

TEST(LocationServices, MovesBeyondTheFilterOnlyReachUpdatingManagers) {
    Located near, far, stopped;
    near.manager->distanceFilter = kCLDistanceFilterNone;
    far.manager->distanceFilter = 1000;
    for (auto* l : {&near, &far, &stopped}) l->manager->startUpdatingLocation();
    advance(1);
    stopped.manager->stopUpdatingLocation();
    auto& service = yv::LocationServices::shared();
    // 0.0004 degrees of latitude is roughly 44 m, below the 1000 m filter, so `far` must skip this
    // move.
    service.moveTo(39.9840, 116.3164);  // about 45 m north
    // About 990 m north and 1800 m east of the first fix, together some 2 km, which passes the
    // filter.
    service.moveTo(39.9925, 116.3376);  // Wudaokou, about 2 km away
    // The first fix and both moves make three. The stopped manager below keeps just the first fix.
    EXPECT_EQ(near.log->events.size(), 3u);
    EXPECT_EQ(far.log->events, (std::vector<std::string>{"fix:39.9836,116.3164", "fix:39.9925,116.3376"}));
    EXPECT_EQ(stopped.log->events.size(), 1u);
}

TEST(LocationServices, NothingReachesAManagerThatStoppedOrWentAway) {
    auto log = std::make_shared<LocationLog>();
    {
        // The manager goes away at the end of this block with its fix still pending, while its log
        // lives on and would show a late delivery.
        auto manager = std::make_shared<CLLocationManager>();
        manager->setDelegate(log);
        manager->startUpdatingLocation();
    }  // gone before its fix
    Located stopped;
    stopped.manager->startUpdatingLocation();
    stopped.manager->stopUpdatingLocation();
    Located restarted;
    restarted.manager->startUpdatingLocation();
    advance(0.3);
    // The first start's fix would fall due at 0.5 s, when the manager is updating again, and the
    // second start's at 0.8 s. Checking merely whether the manager is updating would let both
    // through, so the two starts must be told apart.
    restarted.manager->stopUpdatingLocation();
    restarted.manager->startUpdatingLocation();  // one fix for the second start only
    auto gone = std::make_shared<LocationLog>();
    Located delegateGone;
    delegateGone.manager->setDelegate(gone);
    delegateGone.manager->startUpdatingLocation();
    // Releases the test's own reference before the fix is due. The manager must still record the
    // location without a delegate to tell.
    gone.reset();
    advance(2);
    EXPECT_TRUE(log->events.empty());
    EXPECT_TRUE(stopped.log->events.empty());
    EXPECT_EQ(restarted.log->events.size(), 1u);
    EXPECT_TRUE(delegateGone.manager->location()) << "the fix was taken; nobody heard it";
}

TEST(LocationServices, ADelegateOfTheOlderFormHearsEachFixThroughIt) {
    auto manager = std::make_shared<CLLocationManager>();
    auto older = std::make_shared<OlderLocationLog>();
    manager->setDelegate(older);
    manager->startUpdatingLocation();
    advance(1);
    EXPECT_EQ(older->fixes, 1);
    EXPECT_DOUBLE_EQ(older->last.coordinate.longitude, 116.3164);
}

TEST(CLGeocoder, TheNearestPlaceOfTheBundledTableWins) {
    EXPECT_EQ(CLGeocoder::bundledPlaces().size(), 20u);
    struct Case {
        double latitude, longitude;
        std::string name;  // empty: an error
        int64_t error;
    };
    // Nearest has a limit: at 20.0, 130.0 the answer is an error, not the name of some far-off
    // place.
    const Case cases[] = {
        {39.9836, 116.3164, "北京市海淀区中关村", 0},    {39.9930, 116.3380, "北京市海淀区五道口", 0},
        {31.2390, 121.4995, "上海市浦东新区陆家嘴", 0},  {30.2600, 120.1310, "杭州市西湖区西湖", 0},
        {20.0, 130.0, "", kCLErrorGeocodeFoundNoResult},  // the open sea
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto geocoder = std::make_shared<CLGeocoder>();
        std::vector<CLPlacemark> found;
        std::optional<NSError> error;
        int calls = 0;
        // The block writes to this iteration's locals by reference, so its answer has to arrive
        // before the iteration ends; advancing by 0.3 s sees to that.
        geocoder->reverseGeocodeLocation(CLLocation{{c.latitude, c.longitude}}, [&](auto& placemarks, auto& e) {
            ++calls;
            found = placemarks;
            error = e;
        });
        EXPECT_TRUE(geocoder->isGeocoding());
        advance(0.3);
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(geocoder->isGeocoding());
        if (c.name.empty()) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, c.error);
            EXPECT_TRUE(found.empty());
        } else {
            EXPECT_FALSE(error);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].name, c.name);
            EXPECT_FALSE(found[0].locality.empty());
        }
    }
}

TEST(CLGeocoder, FailureCancellationAndAGeocoderThatWentAway) {
    auto& service = yv::LocationServices::shared();
    const CLLocation here{{39.9836, 116.3164}};
    std::vector<std::string> heard;
    auto record = [&heard](const char* who) {
        // The list of places is read only when there is no error, since front() on an empty list
        // is undefined.
        return [&heard, who](const std::vector<CLPlacemark>& p, const std::optional<NSError>& e) {
            heard.push_back(std::string(who) + (e ? ":" + std::to_string(e->code) : ":" + p.front().name));
        };
    };
    service.geocodeFailure = NSError(kCLErrorDomain, kCLErrorNetwork);
    auto geocoder = std::make_shared<CLGeocoder>();
    geocoder->reverseGeocodeLocation(here, record("network"));
    advance(1);
    // Cleared after the first answer has arrived. The later requests could now succeed, so their
    // errors must come from being cancelled.
    service.geocodeFailure.reset();
    // A new request on the same geocoder cancels the one before it: "second" ends "replaced",
    // "cancelled" ends "second", and cancelGeocode ends the last, each with code 10.
    geocoder->reverseGeocodeLocation(here, record("replaced"));
    geocoder->reverseGeocodeLocation(here, record("second"));
    geocoder->reverseGeocodeLocation(here, record("cancelled"));
    geocoder->cancelGeocode();
    {
        auto gone = std::make_shared<CLGeocoder>();
        // Destroying the geocoder differs from cancelling: this handler is not called at all, not
        // even with an error.
        gone->reverseGeocodeLocation(here, record("gone"));
    }
    advance(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"network:2", "replaced:10", "second:10", "cancelled:10"}));
}
