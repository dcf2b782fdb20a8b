/*
 * Checks the text that the error helpers and the log produce, character by character. Errors are
 * wrapped in one another and the chain is read back from the outermost link to the root. Log calls
 * go through a LogCapture, which collects each finished line with its level in front while it
 * exists. Secrets are tested twice: directly through redactSecrets, and through the log calls,
 * where the hiding has to happen before a line is captured.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMHelpers/NSErrorUnderlying.h"
#include "TMCommon/TMHelpers/TMLog.h"
#include "tests/TMCommon/LogCapture.h"

TEST(ErrorChain, DescribesTheWholeChainOutermostFirst) {
    NSError c = errorWithLocalizedDescriptionAndLocalizedFailureReason("C", "rc");
    // Each error wraps the one before it, so a holds b and b holds c. The cause can be given by
    // pointer, as here, or by reference, as on the next line.
    NSError b = errorWithUnderlyingErrorAndLocalizedDescriptionAndLocalizedFailureReason(&c, "B", std::string("rb"));
    NSError a = errorWithUnderlyingErrorAndLocalizedDescription(b, "A");
    EXPECT_EQ(descriptionWithUnderlyingError(a), "A :B :C");
    EXPECT_EQ(descriptionWithUnderlyingError(b), "B :C");
    EXPECT_EQ(descriptionWithUnderlyingError(c), "C");
    EXPECT_EQ(localizedFailureReasonWithUnderlyingError(b), "rb :rc");
    // A link without a reason adds an empty text but keeps its separator: nothing, then " :rb",
    // then " :rc". Hence the leading space.
    EXPECT_EQ(localizedFailureReasonWithUnderlyingError(a), " :rb :rc");  // A has no reason

    EXPECT_EQ(a.domain, kTMErrorDomain);
    EXPECT_EQ(a.code, 2013410);
    EXPECT_EQ(a.localizedDescription, "A");
    EXPECT_EQ(a.userInfo[NSLocalizedDescriptionKey], "A");
    // A missing reason or cause leaves its key out of userInfo altogether; it is not stored as an
    // empty value.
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
    // The digit i % 10 keeps each description one character long, so the length of the whole text
    // can be worked out.
    for (int i = 1; i < 300; ++i) e = errorWithUnderlyingErrorAndLocalizedDescription(e, std::to_string(i % 10));
    std::string d = descriptionWithUnderlyingError(e);
    // 300 digits and 299 separators of two characters make 898. The outermost error has 299 % 10 =
    // 9, so the text begins with 9.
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
    // Standard error is compared only when the development log is off, since with it on these
    // messages are written there too.
    if (!TMLog::writesToStandardError()) {
        EXPECT_EQ(err, "");
    }
    // Long messages are formatted whole.
    log.clear();
    TMLogWarn("%s", std::string(1000, 'x').c_str());
    // The level "WARN " takes 5 characters and the message 1000, so a fixed buffer that cut the
    // text would show here.
    EXPECT_EQ(log.lines().at(0).size(), 5u + 1000u);
    EXPECT_STREQ(TM_LOG_COLOR_WARN, "\x1b#FFFF00");
    EXPECT_STREQ(TM_LOG_COLOR_INFO, "\x1b#00000m");
}

TEST(Log, MessagesThatGoNowhereAreNeverFormatted) {
    if (TMLog::writesToStandardError()) GTEST_SKIP() << "the development log is on";
    int formatted = 0;
    // The counter rises only if the argument is evaluated. It must stay at 0 while nobody listens,
    // so a log argument must not carry a side effect the program needs.
    auto body = [&] {
        ++formatted;
        return "<a/>";
    };
    TMLogDebug("XML data to parse:%s", body());
    TMLogWarn("%s", body());
    EXPECT_EQ(formatted, 0);
    // The capture is created only now, because its presence gives messages a destination and so
    // makes the arguments count.
    LogCapture log;
    TMLogDebug("XML data to parse:%s", body());
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"DEBUG XML data to parse:<a/>"}));
}

TEST(Log, SecretsAreHiddenInEveryFormAndEveryLevel) {
    // Each text is paired with its whole expected output, so what must stay is checked as strictly
    // as what must go. A blank value stays too: the two spaces inside a secret element are not
    // replaced.
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        // Answers: XML elements, CDATA, attributes; a parent element keeps its children.
        {"<ticket><secret>T1CKET</secret><uid>10001</uid></ticket>",
         "<ticket><secret>***</secret><uid>10001</uid></ticket>"},
        {"<SKEY type=\"x\">@abc</SKEY><accessToken/>", "<SKEY type=\"x\">***</SKEY><accessToken/>"},
        {"<password><![CDATA[p<w]]></password>", "<password><![CDATA[***]]></password>"},
        {"<user code=\"42\" name=\"a\">", "<user code=\"***\" name=\"a\">"},
        {"<secret>  </secret><secret>", "<secret>  </secret><secret>"},
        // JSON members: texts (escapes and all) and numbers, not structure or words.
        {R"({"access_token":"ACC\"ESS","refresh_token" : "R", "openid":"o1"})",
         R"({"access_token":"***","refresh_token" : "***", "openid":"o1"})"},
        {R"({"code": 4711, "sig": null, "token": {"a": 1}, "pwd": true})",
         R"({"code": ***, "sig": null, "token": {"a": 1}, "pwd": true})"},
        // Queries, forms and cookie headers; a name inside another word is no name.
        {"login?type=qq&uin=100001&skey=@abcdefghi&x=1", "login?type=qq&uin=100001&skey=***&x=1"},
        {"Cookie: y_uid=10001; y_key=T1CKET; theme=night", "Cookie: y_uid=10001; y_key=***; theme=night"},
        {"code='ab cd' kzid=kz_demo_10001 errcode=5 keyword=k", "code='***' kzid=*** errcode=5 keyword=k"},
        {"Authorization: Bearer abc def\nnext", "Authorization: ***\nnext"},
        // A name after "<" that opens no element still names a value; a value without quotes
        // ends before "/>".
        {R"(<sig="abc" pwd=ab/>)", R"(<sig="***" pwd=***/>)"},
        {"<ticket=T1 <skey=@k/>", "<ticket=*** <skey=***/>"},
        // A quote left open among the attributes ends at the tag's end.
        {R"(<ticket sig="abc>T1</ticket>)", R"(<ticket sig="***>***</ticket>)"},
        // Unfinished forms end the text as secrets.
        {"{\"token\": \"abc", "{\"token\": \"***"},
        {"<secret>abc", "<secret>***"},
        {"no secrets: ticket, token and code as words", "no secrets: ticket, token and code as words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TMLog::redactSecrets(c.text), c.logged);
    }
    LogCapture log;
    TMLogDebug("XML data to parse:%s", "<secret>T1CKET</secret>");
    // The name stands in the format and the value in the argument. Neither shows a secret alone,
    // so the hiding has to work on the finished message.
    TMLogError("exchange with skey=%s", "@abcdefghi");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"DEBUG XML data to parse:<secret>***</secret>",
                                                     "ERROR exchange with skey=***"}));
    // Linear: a long answer full of names costs no more than its length.
    const std::string many(1 << 20, '<');
    EXPECT_EQ(TMLog::redactSecrets(many), many);
    std::string names;
    // 50,000 repeats of 18 characters make 900,000, full of names that open but never close. A
    // scan that ran to the end of the text from each name would take quadratic time.
    for (int i = 0; i < 50000; ++i) names += "<secret <secret x=";
    EXPECT_EQ(TMLog::redactSecrets(names).size(), names.size());
}
