// The account library's diagnostic lines hide the secrets they carry before anyone sees them,
// as the application's log does.
#include <gtest/gtest.h>

#include "KazelPassport/KZALog.h"
#include "tests/KazelPassport/KazelPassportTestSupport.h"

// Values are hidden in three shapes: query parameters, element text and JSON members. The name
// stays in each, and so do neighbours such as client_id=1001 and expires. The last two rows carry
// no secret and must pass unchanged.
TEST(KazelLog, SecretsALineCarriesAreHiddenBeforeAnyoneSeesThem) {
    struct Case {
        const char* written;
        const char* seen;
    } cases[] = {
        {"login page failed: 无法打开 https://a.example/login?client_id=1001&kzid=kz_demo_10001&sig=9f3a",
         "login page failed: 无法打开 https://a.example/login?client_id=1001&kzid=***&sig=***"},
        {"network error: <error><ticket>T-4711</ticket></error>", "network error: <error><ticket>***</ticket></error>"},
        {"返回result: {\"access_token\": \"abc\", \"expires\": 7200}",
         "返回result: {\"access_token\": \"***\", \"expires\": 7200}"},
        {"requestURL=https://a.example/kzaccount/login", "requestURL=https://a.example/kzaccount/login"},
        {"deviceModel:iPhone4,1", "deviceModel:iPhone4,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        yv::KZALog::write(c.written);
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(kztest::logLines().empty());
        EXPECT_EQ(kztest::logLines().back(), c.seen);
    }
}
