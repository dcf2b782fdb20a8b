// The campaign state as the root screen's message poll feeds it on the manual clock (2026-01-01
// 08:00:00 at launch): a campaign is taken only while its start lies before now and its close
// after now, a later campaign replaces it, and nothing clears it, neither an answer without a
// campaign nor the close passing.
#include <gtest/gtest.h>

#include "Yovenaiphone/services/YVActivityManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestServer.h"

namespace {
using apptest::CheckUpdate;
constexpr const char* kCheckUpdatePath = "/front/checkupdate";

CheckUpdate event(const char* name, const char* start, const char* close) {
    CheckUpdate u;
    u.eventName = name;
    u.eventStart = start;
    u.eventClose = close;
    return u;
}
}  // namespace

TEST(CampaignState, FollowsThePollsByDateAndIsNeverCleared) {
    testenv::TestServer server;
    struct Poll {
        const char* what;
        double after;  // seconds since the previous poll was answered
        CheckUpdate answer;
        bool running;
        const char* name;
        const char* period;
    };
    const Poll polls[] = {
        {"an answer without a campaign", 0, {}, false, "", nullptr},
        {"a campaign that starts at 08:02:30", 60, event("spring", "2026-01-01 08:02:30", "2026-02-20 08:00:00"), false,
         "", nullptr},
        {"the same campaign once it has started", 120, event("spring", "2026-01-01 08:02:30", "2026-02-20 08:00:00"),
         true, "spring", "01.01~02.20"},
        {"an answer without a campaign", 60, {}, true, "spring", "01.01~02.20"},
        {"a campaign already over", 60, event("winter", "2025-12-01 08:00:00", "2025-12-31 08:00:00"), true, "spring",
         "01.01~02.20"},
        {"a later campaign", 60, event("anniv7", "2025-12-14 08:00:00", "2026-01-01 08:06:30"), true, "anniv7",
         "12.14~01.01"},
        {"its close (08:06:30) has passed", 60, event("anniv7", "2025-12-14 08:00:00", "2026-01-01 08:06:30"), true,
         "anniv7", "12.14~01.01"},
    };
    bool launched = false;
    for (const auto& p : polls) {
        SCOPED_TRACE(p.what);
        server.on(kCheckUpdatePath, testenv::TestServer::Reply::text(p.answer.xml()));
        if (!launched) {
            apptest::launch(server.baseURL());  // the first poll, at once; then one every 60 seconds
            launched = true;
        }
        apptest::settle(p.after);
        apptest::settle(0.5);  // the poll's answer arrives
        auto state = YVActivityManager::sharedManager();
        EXPECT_EQ(state->bActivity, p.running);
        EXPECT_EQ(state->activityName, p.name);
        EXPECT_EQ(state->activityPeriod, p.period ? std::optional<std::string>(p.period) : std::nullopt);
        EXPECT_EQ(state->url,
                  p.running ? std::optional<std::string>("http://127.0.0.1/anniv7/index.jsp") : std::nullopt);
    }
}

TEST(CampaignState, OneInstanceForTheProcess) {
    auto first = YVActivityManager::sharedManager();
    first->activityName = "anniv7";
    EXPECT_EQ(YVActivityManager::sharedManager(), first);
    EXPECT_EQ(YVActivityManager::sharedManager()->activityName, "anniv7");
}
