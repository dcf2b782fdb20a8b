#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMHelpers/NSErrorUnderlying.h"
#include "TMCommon/TMHelpers/TMLog.h"
#include "tests/TMCommon/LogCapture.h"

TEST(ErrorChain, DescribesTheWholeChainOutermostFirst) {
    NSError c = errorWithLocalizedDescriptionAndLocalizedFailureReason("C", "rc");
    NSError b = errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(&c, "B", std::string("rb"));
    NSError a = errorWithUnderlyingErrorAndLocalizedDescription(b, "A");
    EXPECT_EQ(descriptionWithUnderlyingError(a), "A :B :C");
    EXPECT_EQ(descriptionWithUnderlyingError(b), "B :C");
    EXPECT_EQ(descriptionWithUnderlyingError(c), "C");
    EXPECT_EQ(localizedFailureReasonWithUnderlyingError(b), "rb :rc");
    EXPECT_EQ(localizedFailureReasonWithUnderlyingError(a), " :rb :rc");  // A has no reason

    EXPECT_EQ(a.domain, kTMErrorDomain);
    EXPECT_EQ(a.code, 2013410);
    EXPECT_EQ(a.localizedDescription, "A");
    EXPECT_EQ(a.userInfo[NSLocalizedDescriptionKey], "A");
    EXPECT_FALSE(a.userInfo.contains(NSLocalizedFailureReasonErrorKey));
    EXPECT_EQ(b.userInfo[NSLocalizedFailureReasonErrorKey], "rb");
    EXPECT_FALSE(c.userInfo.contains(NSUnderlyingErrorKey));

    auto under = underlyingError(a);
    ASSERT_TRUE(under);
    EXPECT_EQ(*under, b);
    EXPECT_FALSE(underlyingError(c));
    // An error of another layer chains the same way.
    NSError http("NSURLErrorDomain", -1001, "timed out");
    EXPECT_EQ(descriptionWithUnderlyingError(errorWithUnderlyingErrorAndLocalizedDescription(http, "load failed")),
              "load failed :timed out");
    EXPECT_EQ(descriptionWithUnderlyingError(errorWithLocalizedDescription("alone")), "alone");
}

TEST(ErrorChain, LongChainsAreDescribedWithoutRecursion) {
    NSError e = errorWithLocalizedDescription("0");
    for (int i = 1; i < 300; ++i) e = errorWithUnderlyingErrorAndLocalizedDescription(e, std::to_string(i % 10));
    std::string d = descriptionWithUnderlyingError(e);
    EXPECT_EQ(d.size(), 300u + 2 * 299u);
    EXPECT_EQ(d.substr(0, 8), "9 :8 :7 ");
}

TEST(Log, FormatsMessagesAndWritesNothingByDefault) {
    LogCapture log;
    testing::internal::CaptureStderr();
    TMLogWarn("No setter found. %s", "setTitle:");
    TMLogDebug("XML data to parse:%s", "<a/>");
    TMLogInfo("%d%%", 5);
    TMLogError("plain");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"WARN No setter found. setTitle:", "DEBUG XML data to parse:<a/>",
                                                     "INFO 5%", "ERROR plain"}));
    if (!TMLog::writesToStandardError()) {
        EXPECT_EQ(err, "");
    }
    // Long messages are formatted whole.
    log.clear();
    TMLogWarn("%s", std::string(1000, 'x').c_str());
    EXPECT_EQ(log.lines().at(0).size(), 5u + 1000u);
    EXPECT_STREQ(TM_LOG_COLOR_WARN, "\x1b#FFFF00");
    EXPECT_STREQ(TM_LOG_COLOR_INFO, "\x1b#00000m");
}
