/*
 * Checks how the shared location manager turns a coordinate into a place holding two decimal
 * texts, and for which coordinates it gives no place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/services/YVLocationManager.h"

TEST(YVLocationManager, CoordinateTextsOfAFix) {
    auto manager = YVLocationManager::sharedManager();
    ASSERT_EQ(manager, YVLocationManager::sharedManager());
    struct Case {
        double latitude, longitude;
        const char* latitudeText;
        const char* longitudeText;
    };
    // The texts carry no padding zeros: 22.5 gives "22.5" and 0 gives "0". A single zero
    // coordinate still makes a place.
    const Case cases[] = {
        {39.9042, 116.4074, "39.9042", "116.4074"},
        {-33.8688, 151.2093, "-33.8688", "151.2093"},
        {0, 116.4, "0", "116.4"},
        {22.5, 0, "22.5", "0"},
        {1e-7, 0, "0.0000001", "0"},  // decimal, never an exponent
    };
    for (const auto& c : cases) {
        auto place = manager->getCoordinateStringObject(CLLocation{{c.latitude, c.longitude}});
        ASSERT_TRUE(place) << c.latitudeText;
        EXPECT_EQ(place->latitude, c.latitudeText);
        EXPECT_EQ(place->longitude, c.longitudeText);
        EXPECT_EQ(place->name, std::nullopt);
    }
    // Both texts "0": no place.
    EXPECT_EQ(manager->getCoordinateStringObject(CLLocation{{0, 0}}), nullptr);
    // Negative zero counts as zero here, so its sign must not leave a "-0" that would pass for a
    // real coordinate.
    EXPECT_EQ(manager->getCoordinateStringObject(CLLocation{{-0.0, 0}}), nullptr);
    EXPECT_EQ(manager->getCoordinateStringObject(std::nullopt), nullptr);
    EXPECT_EQ(YVLocationManager::coordinateText(std::numeric_limits<double>::quiet_NaN()), "0");
}
