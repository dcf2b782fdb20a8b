// The anniversary campaign against the demo service: the signed-in user's envelopes, an
// envelope's detail with the user's own part when "self" asks for it, the report of a shared
// envelope (only the owner's), and refusals without a session.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"
#include "tests/e2e/EndToEndSupport.h"

using namespace e2e;

namespace {
class CampaignAgainstService : public ServiceTest {};
}  // namespace

TEST_F(CampaignAgainstService, EnvelopesDetailAndShareReport) {
    // Without a session the campaign knows nobody.
    EXPECT_NE(load(YVYearCelebrateGetLuckyProvider::create()).status(), 0);

    signIn();
    Outcome list = load(YVYearCelebrateGetLuckyProvider::create());
    auto user = std::dynamic_pointer_cast<YV7YearLuckyItemContainerObject>(list.answer);
    ASSERT_TRUE(user && user->details) << list.describe();
    std::vector<std::string> own;
    for (auto& e : user->details->detail)
        if (e->owner) own.push_back(e->lmid.value_or(""));
    EXPECT_EQ(own, (std::vector<std::string>{"lm1003", "lm1002", "lm1001"})) << "the newest first";

    struct Case {
        const char* lmid;
        std::optional<std::string> ownShare;  // the first entry's share when it is the user's own
        int64_t inviters, users;
    };
    const Case cases[] = {
        {"lm1002", "7", 5, 1},           // 10 Q coins, 3 taken by one friend
        {"lm1001", std::nullopt, 3, 3},  // fully taken by the friends: nothing left of the user's own
        {"lm2001", "3", 4, 2},           // another user's envelope the user helped to open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lmid);
        Outcome out = load(YVLuckyDetailProvider::createWithlmid(c.lmid));
        auto detail = std::dynamic_pointer_cast<YVLuckyDetailContainerObject>(out.answer);
        ASSERT_TRUE(detail && detail->details) << out.describe();
        EXPECT_EQ(detail->inviters, c.inviters);
        EXPECT_EQ(detail->users, c.users);
        std::optional<std::string> mine;
        for (auto& entry : detail->details->detail)
            if (entry->owner) mine = entry->qb;
        if (c.ownShare) {
            EXPECT_EQ(mine, c.ownShare);
        }
        EXPECT_NE(detail->wxurl.value_or("").find("lmid=" + std::string(c.lmid)), std::string::npos);
    }

    EXPECT_EQ(load(YVYearShareProvider::createWithlmid("lm1002")).status(), 0);
    EXPECT_NE(load(YVYearShareProvider::createWithlmid("lm2001")).status(), 0) << "only the owner's";
    EXPECT_NE(load(YVYearShareProvider::createWithlmid("lm9999")).status(), 0);
}
