/*
 * Checks that a forced status, which is static state shared by the monitors, replaces what they
 * report for a loopback host, an unknown one or none, and that loopback counts as WiFi without it.
 */
#include <gtest/gtest.h>

#include "platform/net/Reachability.h"
#include "tests/platform/net/NetTestSupport.h"

TEST(Reachability, ForcedStatusIsWhatEveryMonitorReports) {
    struct Case {
        NetworkStatus status;
        bool connectionRequired;
    } cases[] = {
        {NetworkStatus::NotReachable, false},
        {NetworkStatus::ReachableViaWiFi, false},
        {NetworkStatus::ReachableViaWWAN, false},
        {NetworkStatus::ReachableViaWiFi, true},
    };
    for (const auto& c : cases) {
        Reachability::setForcedStatus(c.status, c.connectionRequired);
        for (const auto& r : {Reachability::reachabilityWithHostName("127.0.0.1"),
                              Reachability::reachabilityWithHostName("unknown.invalid"),
                              Reachability::reachabilityForInternetConnection()}) {
            EXPECT_EQ(r->currentReachabilityStatus(), c.status);
            EXPECT_EQ(r->connectionRequired(), c.connectionRequired);
        }
    }
    Reachability::clearForcedStatus();
    EXPECT_FALSE(Reachability::forcedStatus());
    // The last case forced connectionRequired to true, so false here shows that clearing drops the
    // flag along with the status.
    EXPECT_FALSE(Reachability::reachabilityWithHostName("127.0.0.1")->connectionRequired());
}

TEST(Reachability, LoopbackHostsAreReachableWithoutAnOverride) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        auto r = Reachability::reachabilityWithHostName(host);
        EXPECT_EQ(r->hostName(), host);
        EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
    }
}

// Ends with the override still set. The _Check test below has to run after it, as gtest's
// declaration order gives, and the clearing must happen outside both bodies; run alone, _Check
// proves nothing.
TEST(Reachability, ForcedStatusIsClearedBetweenTests_Set) {
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
}
TEST(Reachability, ForcedStatusIsClearedBetweenTests_Check) { EXPECT_FALSE(Reachability::forcedStatus()); }
