// Building request addresses: query escaping, parameter order, the server base URL, and the
// query of the list-of-pairs form.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVDataSubmitter.h"
#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"
#include "platform/foundation/Bundle.h"
#include "tests/Yovenaiphone/data/DataLayerTestSupport.h"

using namespace datatest;

// Checks the addresses that providers and submitters build, without starting a single refresh:
// createRequest is enough to fill fullURL. The first tests take the pieces alone, namely ordered
// parameters, the escaping of values and the joining of pairs into a query. The ProviderURL tests
// then add the base URL, which is static state behind YVServerURL, and switch it midway to show
// who notices. Providers fix it when they are made, while form submitters read it again at each
// createRequest.
TEST(TMParams, KeepsTheOrderOfFirstSettingAndReplacesInPlace) {
    // The list follows the same rule as set: the second "limit" replaces the value and keeps the
    // first place, giving limit=10 ahead of beforeitem.
    TMParams p{{"limit", "20"}, {"beforeitem", "0"}, {"limit", "10"}};
    p.set("type", "1");
    p.set("beforeitem", "99");
    EXPECT_EQ(p.entries(), (std::vector<TMParams::Entry>{{"limit", "10"}, {"beforeitem", "99"}, {"type", "1"}}));
    EXPECT_EQ(p.sortedByKey(), (std::vector<TMParams::Entry>{{"beforeitem", "99"}, {"limit", "10"}, {"type", "1"}}));
    p.remove("limit");
    // A removed key reads as no value, which differs from a key set to the empty text.
    EXPECT_EQ(p.value("limit"), std::nullopt);
    EXPECT_EQ(p.size(), 2u);
}

TEST(URLEncodedURL, EscapesValuesNotKeysAndAddsNoQuestionMarkWithoutParameters) {
    struct Case {
        const char* name;
        TMParams params;
        std::string url;
    };
    // Escaping works on UTF-8 bytes, so "中" becomes the three escapes E4, B8 and AD, and a space
    // becomes "%20", not "+". In the row with the odd key, "k y&=" is copied as it stands and the
    // second "=" is the separator before "v".
    const std::vector<Case> cases = {
        {"no parameters", {}, "http://h/front/q"},
        {"one pair", {{"id", "42"}}, "http://h/front/q?id=42"},
        {"order as added, not sorted", {{"b", "2"}, {"a", "1"}}, "http://h/front/q?b=2&a=1"},
        {"space", {{"keyword", "a b"}}, "http://h/front/q?keyword=a%20b"},
        {"Chinese", {{"keyword", "中"}}, "http://h/front/q?keyword=%E4%B8%AD"},
        {"every reserved character",
         {{"v", "!*'();:@&=+$,/?%#[]"}},
         "http://h/front/q?v=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"unreserved characters stay", {{"v", "aZ09-_.~"}}, "http://h/front/q?v=aZ09-_.~"},
        {"other ASCII", {{"v", "\"<>\\^`{|}\n"}}, "http://h/front/q?v=%22%3C%3E%5C%5E%60%7B%7C%7D%0A"},
        {"keys are sent as they are", {{"k y&=", "v"}}, "http://h/front/q?k y&==v"},
        {"empty value", {{"k", ""}, {"n", "1"}}, "http://h/front/q?k=&n=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Providers and form submitters each have their own function for this, and both must agree
        // on the whole table.
        EXPECT_EQ(TMDataProvider::URLEncodedURLByURIAndParams("http://h/front/q", c.params), c.url);
        EXPECT_EQ(TMFormDataSubmiter::URLEncodedURLByURIAndParams("http://h/front/q", c.params), c.url);
    }
}

TEST(URLEncodedURL, ListOfPairsFormKeepsAmpersandAndEqualsButEscapesTheRest) {
    struct Case {
        std::vector<std::string> pairs;
        std::string uri;
    };
    // "&" and "=" pass through, so "q=x&y=z" stays one text that a server reads as two pairs,
    // while "+", "/" and "?" are escaped. An empty list still leaves the "?", unlike the parameter
    // form above.
    const std::vector<Case> cases = {
        {{"keyword=a b", "keyword=c"}, "search?keyword=a%20b&keyword=c"},
        {{"q=x&y=z"}, "search?q=x&y=z"},  // a value with "&" or "=" splits the pair
        {{"t=中+/?"}, "search?t=%E4%B8%AD%2B%2F%3F"},
        {{}, "search?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMFormDataSubmiter::URIWithMutipleParams("search", c.pairs), c.uri);
        // The factory puts the finished query into the URI itself, so it can be read before any
        // request is created.
        EXPECT_EQ(TMFormDataSubmiter::createWithURIAndMutipleParams("search", c.pairs)->URI(), c.uri);
    }
}

// Adds nothing of its own; it gives these tests a suite name on top of the server and base URL
// that DataLayerTest provides.
class ProviderURL : public DataLayerTest {};

TEST_F(ProviderURL, ProvidersPrefixTheBaseURLInForceWhenTheyAreMade) {
    auto before = std::make_shared<YVDataProvider>("questionhistory", TMParams{{"limit", "20"}},
                                                   &YVStatusContainerObject::classInfo());
    // The URI is already the full address before any request exists. The parameters are not in it
    // yet.
    EXPECT_EQ(before->URI(), server.baseURL() + "/front/questionhistory");
    EXPECT_EQ(YVServerURL::serverBaseURL(), YVServerURL::productionBaseURL());

    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    EXPECT_FALSE(YVServerURL::isProductionServer());
    auto after = std::make_shared<YVDataProvider>("questionhistory", TMParams{{"limit", "20"}},
                                                  &YVStatusContainerObject::classInfo());
    EXPECT_EQ(after->URI(), server.baseURL() + "/test/front/questionhistory");

    // Both requests are created after the switch, yet the first provider must keep its old
    // address. The query is appended at this step.
    before->createRequest();
    after->createRequest();
    EXPECT_EQ(before->fullURL(), server.baseURL() + "/front/questionhistory?limit=20");
    EXPECT_EQ(after->fullURL(), server.baseURL() + "/test/front/questionhistory?limit=20");

    YVServerURL::resetToProduction();
    // The base URL ends with a slash, so a bare name such as "questionhistory" can be appended
    // directly.
    EXPECT_EQ(YVServerURL::serverBaseURL(), server.baseURL() + "/front/");
}

TEST_F(ProviderURL, TheSameParametersAlwaysGiveTheSameURLAndANewManagerPerStart) {
    auto make = [] {
        TMParams p;
        p.set("limit", "20");
        p.set("beforeitem", "中 文");
        p.set("type", "1");
        // Setting "limit" again changes the value but not the place, so the address begins with
        // "limit=10" and not with "beforeitem".
        p.set("limit", "10");
        return std::make_shared<YVDataProvider>("questionhistory", p, &YVStatusContainerObject::classInfo());
    };
    auto a = make(), b = make();
    a->createRequest();
    // Taken before the second createRequest, which must put a different manager in its place.
    auto firstManager = a->request();
    a->createRequest();
    b->createRequest();
    EXPECT_EQ(a->fullURL(), b->fullURL());
    EXPECT_EQ(a->fullURL(),
              server.baseURL() + "/front/questionhistory?limit=10&beforeitem=%E4%B8%AD%20%E6%96%87&type=1");
    ASSERT_TRUE(firstManager);
    EXPECT_NE(a->request(), firstManager);
    // Creating a request only prepares it; loading would begin with startRefresh.
    EXPECT_FALSE(a->isLoading());
}

TEST_F(ProviderURL, ProviderDefaultsAndTheAnswerDateFormat) {
    auto p = std::make_shared<YVDataProvider>("user", TMParams{}, &YVStatusContainerObject::classInfo());
    EXPECT_FALSE(p->isLoading());
    EXPECT_FALSE(p->request());
    EXPECT_FALSE(p->autoBringLoginInfo);
    EXPECT_FALSE(p->testData());
    ASSERT_TRUE(p->dateFormatter());
    EXPECT_EQ(p->dateFormatter()->pattern(), "yyyy-MM-dd HH:mm:ss");
    // The pattern carries no offset, so the time zone of the device profile decides which instant
    // an answer's date means.
    EXPECT_EQ(p->dateFormatter()->timeZone(), yv::DeviceProfile::current().timeZone);
    EXPECT_EQ(p->dateFormatter()->locale(), yv::DeviceProfile::current().locale);
    p->createRequest();
    EXPECT_EQ(p->fullURL(), server.baseURL() + "/front/user");  // no "?" without parameters

    // The format belongs to YVDataProvider: the base class has none, and its URI is taken as
    // given.
    auto base = std::make_shared<TMDataProvider>("http://h/x", TMParams{}, nullptr);
    EXPECT_FALSE(base->dateFormatter());
}

TEST_F(ProviderURL, MessageSubmitterEscapesEachIdLikeAQueryValue) {
    YVMsgFormDataSubmiter s("deletemsg", std::string("id"), {"12", "34", "a b&c=d/中"},
                            &YVStatusContainerObject::classInfo());
    EXPECT_EQ(s.name(), "id");
    // The values are kept as they were passed in; escaping shows only in msgDataParams.
    EXPECT_EQ(s.msgParams(), (std::vector<std::string>{"12", "34", "a b&c=d/中"}));
    std::vector<std::string> sent;
    for (const auto& b : s.msgDataParams()) sent.push_back(text(b));
    // Here "&" and "=" are escaped too ("%26", "%3D"), unlike in the list-of-pairs form, so an id
    // can never split into two values.
    EXPECT_EQ(sent, (std::vector<std::string>{"12", "34", "a%20b%26c%3Dd%2F%E4%B8%AD"}));

    TMFormDataSubmiter plain("x", std::string("id"), {"12"}, nullptr);
    EXPECT_TRUE(plain.msgDataParams().empty());  // the base class keeps the values without sending them
}

TEST_F(ProviderURL, SubmittersReadTheBaseURLAtEachStart) {
    auto s = TMFormDataSubmiter::createWithURIAndParams("answer", {{"qid", "1"}});
    // The factory takes no answer class and settles on YVStatusContainerObject.
    EXPECT_EQ(s->dataObjectClass(), &YVStatusContainerObject::classInfo());
    s->createRequest();
    EXPECT_EQ(s->fullURL(), server.baseURL() + "/front/answer");
    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    // The same object gives a new address after the switch, because the base URL is joined on in
    // createRequest and not stored in the URI.
    s->createRequest();
    EXPECT_EQ(s->fullURL(), server.baseURL() + "/test/front/answer");
    EXPECT_EQ(s->URI(), "answer");  // the URI itself is not changed

    // This class differs from the form submitter above: its URI holds the base URL and the escaped
    // query as soon as it is made.
    auto old = YVDataSubmitter::createWithURIAndMutipleParams("report", {"k=a b", "k=c"});
    EXPECT_EQ(old->URI(), server.baseURL() + "/test/front/report?k=a%20b&k=c");
}
