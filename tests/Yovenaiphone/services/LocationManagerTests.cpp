// The application-wide location manager: block requests against the delegate, immediate and
// superseded failures, geocoding, and the text coordinates of requests.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "platform/clients/LocationServices.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/Settle.h"

using Status = yv::PrivacyPermission::Status;

namespace {
// Sets the coordinate alone; the other fields keep their defaults.
CLLocation at(double latitude, double longitude) {
    CLLocation l;
    l.coordinate.latitude = latitude;
    l.coordinate.longitude = longitude;
    return l;
}

// Errors are noted by code without the domain, so "error:0" is the platform failure with code 0.
class Listener : public YVLocationManagerDelegate {
public:
    void finishGetPositonWithPositionName(YVLocationManager*, const std::string& name) override {
        events.push_back("name:" + name);
    }
    void finishGetPositonWithError(YVLocationManager*, const NSError& error) override {
        events.push_back("error:" + std::to_string(error.code));
    }
    std::vector<std::string> events;
};

// A fresh application, outside clients and location manager for each test.
class LocationManager : public ::testing::Test {
public:
    // The resets come before the settings, because resetting the clients afterwards could undo the
    // permission and position. The delegate is likewise set after the manager's reset. The
    // position is the one that geocodes to 上海市黄浦区外滩 in the expected texts.
    void SetUp() override {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        YVLocationManager::sharedManager()->resetForTesting();
        auto& services = yv::LocationServices::shared();
        services.permission.setStatus(Status::Authorized);
        services.moveTo(31.2304, 121.4737);
        manager = YVLocationManager::sharedManager();
        listener = std::make_shared<Listener>();
        manager->setDelegate(listener);
    }
    // The block pair of one request, writing into `events`.
    std::pair<YVLocationManager::SuccessBlock, YVLocationManager::FailureBlock> blocks(const std::string& tag) {
        // The blocks capture the fixture, so they must not run once it is gone; the tag is copied,
        // so it may be a temporary.
        return {[this, tag](const CLLocation& l) { events.push_back(tag + ":fix"); },
                [this, tag](const NSError& e) {
                    // The domain is written out because the case of its first letter tells the
                    // sources apart: "KCLErrorDomain" for failures raised by the manager,
                    // "kCLErrorDomain" for one passed on from the platform.
                    events.push_back(tag + ":fail " + e.domain + "/" + std::to_string(e.code));
                }};
    }
    // Returns without settling, so a case can start a second request while the first is still
    // pending, or note what happened before the call returned.
    void request(const std::string& tag) {
        auto [s, f] = blocks(tag);
        manager->startGetLocationSuccessFailed(s, f);
    }
    void TearDown() override { YVLocationManager::sharedManager()->resetForTesting(); }
    static void settle() { testenv::settle(3); }

    std::shared_ptr<YVLocationManager> manager;
    std::shared_ptr<Listener> listener;
    std::vector<std::string> events;
};
}  // namespace

TEST_F(LocationManager, BlocksAgainstTheDelegate) {
    using V = std::vector<std::string>;
    // Block and delegate events are kept apart because the two audiences differ: superseded and
    // denied requests are reported to the failure block alone, a platform failure to both. The
    // last field says whether the manager has let go of its blocks.
    struct Case {
        const char* name;
        std::function<void(LocationManager&)> act;
        V blockEvents, delegateEvents;
        bool slotsEmpty;
    } cases[] = {
        {"a block request takes the fix; the delegate hears nothing", [](LocationManager& t) { t.request("a"); },
         V{"a:fix"}, V{}, true},
        {"a start without blocks geocodes for the delegate", [](LocationManager& t) { t.manager->startGetLocation(); },
         V{}, V{"name:上海市黄浦区外滩"}, true},
        {"two requests: the first hears that it was superseded, the second the fix",
         [](LocationManager& t) {
             // Both requests start before anything settles, so the second takes the slots of the
             // first. The first gets code 10 at once and never a fix; a single fix then goes to
             // "b".
             t.request("a");
             t.request("b");
         },
         V{"a:fail KCLErrorDomain/10", "b:fix"}, V{}, true},
        {"a failure of the platform reaches the block and the delegate",
         [](LocationManager& t) {
             // The failure is planted before the request, and its domain and code 0 arrive
             // unchanged in the block.
             yv::LocationServices::shared().failure = NSError("kCLErrorDomain", 0, "");
             t.request("a");
         },
         V{"a:fail kCLErrorDomain/0"}, V{"error:0"}, true},
        {"denied: the failure block before the call returns, slots emptied",
         [](LocationManager& t) {
             yv::LocationServices::shared().permission.setStatus(Status::Denied);
             t.request("a");
             // This marker lands after the failure in the list, which proves the block ran inside
             // the call and not on a later turn of the loop.
             t.events.push_back("returned");
         },
         V{"a:fail KCLErrorDomain/1", "returned"}, V{}, true},
        {"services off: the same",
         [](LocationManager& t) {
             // Switched-off services give the same code 1 as a denied permission, so a caller
             // cannot tell the two apart by the error.
             yv::LocationServices::shared().servicesEnabled = false;
             t.request("a");
         },
         V{"a:fail KCLErrorDomain/1"}, V{}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from fresh services, since earlier cases leave behind a planted
        // failure, a denied permission or disabled services. Permission and position are set again
        // after the reset.
        yv::LocationServices::shared().resetForTesting();
        yv::LocationServices::shared().permission.setStatus(Status::Authorized);
        yv::LocationServices::shared().moveTo(31.2304, 121.4737);
        manager->resetForTesting();
        manager->setDelegate(listener);
        listener->events.clear();
        events.clear();
        c.act(*this);
        settle();
        EXPECT_EQ(events, c.blockEvents);
        EXPECT_EQ(listener->events, c.delegateEvents);
        // The field is true in all the cases: whether a request ends in a fix, a failure or a
        // replacement, no block stays pending.
        EXPECT_EQ(!manager->hasPendingBlocks(), c.slotsEmpty);
    }
}

TEST_F(LocationManager, AFixIsKeptAndAskedOnlyForUseWhileOpen) {
    // Starts from an undecided permission, so the request has to prompt before it can get a fix.
    yv::LocationServices::shared().permission.setStatus(Status::NotDetermined);
    request("a");
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"a:fix"});
    // The fix outlives the request that fetched it and can be read later without a new one.
    ASSERT_TRUE(manager->getLocation());
    EXPECT_NEAR(manager->getLocation()->coordinate.latitude, 31.2304, 1e-9);
    // The user was asked once, for use while the application is open.
    EXPECT_EQ(yv::LocationServices::shared().permission.promptsShown(), 1);
    // A request with blocks stores the coordinate but does not geocode, so the place name is still
    // empty. The start without blocks below fills it in.
    EXPECT_EQ(manager->getCurrentPostion(), "");
    manager->startGetLocation();
    settle();
    EXPECT_EQ(manager->getCurrentPostion(), "上海市黄浦区外滩");
}

// A point with both values zero is treated like no location, while a single zero is valid:
// latitude 0 with longitude 116.5 gives "0" and "116.5". Numbers appear without padding zeros, and
// the sign is kept.
TEST_F(LocationManager, CoordinateTexts) {
    struct Case {
        std::optional<CLLocation> location;
        std::optional<std::string> latitude, longitude;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {at(0, 0), std::nullopt, std::nullopt},
        {at(0, 116.5), "0", "116.5"},
        {at(39.9042, 116.4074), "39.9042", "116.4074"},
        {at(-33.8688, 151.2093), "-33.8688", "151.2093"},
    };
    for (const auto& c : cases) {
        auto object = manager->getCoordinateStringObject(c.location);
        // A missing object and an object with empty fields count as the same result here, so
        // either may stand for "no coordinates".
        EXPECT_EQ(object ? object->latitude : std::nullopt, c.latitude);
        EXPECT_EQ(object ? object->longitude : std::nullopt, c.longitude);
        if (object) {
            // The object carries coordinates alone; no place name is filled in, even though the
            // manager can geocode.
            EXPECT_FALSE(object->name);
        }
    }
}
