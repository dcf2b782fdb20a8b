// The multipart form submitter against the loopback server: body order, message ids, the
// list-of-pairs form, outcomes, the answer date format and the server base URL switch.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSURLError.h"
#include "tests/TMCommon/LogCapture.h"
#include "tests/Yovenaiphone/data/DataLayerTestSupport.h"
#include "tests/support/Settle.h"

using namespace datatest;

namespace {
// Runs form submitters against the loopback server and checks both ends of the exchange: the
// request the server received and the outcome a recording delegate heard. Typically a test
// registers a reply for a path, hands the submitter the fixture's delegate, calls startRefresh and
// waits for the delegate's call count before it reads anything. Received parts are reduced to
// PartShape values, so a whole body can be compared in order with one expected list. The last two
// tests run providers beside the submitters, because the two kinds differ in how they read dates
// and in when they take up the base URL.
struct PartShape {
    std::string name;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    std::string data;
    bool operator==(const PartShape&) const = default;
};
// Used when a comparison fails and the parts are printed. "-" stands for an absent file name or
// content type; the comparison itself still tells an absent value from a real "-".
std::ostream& operator<<(std::ostream& os, const PartShape& p) {
    return os << p.name << "|" << p.fileName.value_or("-") << "|" << p.contentType.value_or("-") << "|" << p.data;
}
// Keeps the order of arrival, so comparing the result with an expected vector also checks the
// order of the body.
std::vector<PartShape> shapes(const std::vector<testenv::TestServer::Part>& parts) {
    std::vector<PartShape> out;
    for (const auto& p : parts) {
        // Plain text parts carry no content type of their own (or a text one from the client).
        std::optional<std::string> type = p.fileName ? p.contentType : std::nullopt;
        out.push_back({p.name, p.fileName, type, p.data});
    }
    return out;
}
}  // namespace

class Submitter : public DataLayerTest {
protected:
    // Returns the same pointer type it was given, so a test can wrap the construction in it and
    // still call the methods of the derived submitter.
    template <class S>
    std::shared_ptr<S> withDelegate(std::shared_ptr<S> s) {
        s->setDelegate(delegate);
        return s;
    }
    // The count runs from the creation of the delegate, not from the last start. A second start of
    // the same submitter must therefore wait for 2.
    bool waitForOutcome(int calls = 1) {
        return testenv::settle(0, [&] { return delegate->heard.calls() >= calls; });
    }
    // The googletest framework builds a new fixture for each test, so the count begins at zero.
    // Tests that loop over cases put a new delegate here for each case.
    std::shared_ptr<RecordingSubmitterDelegate> delegate = std::make_shared<RecordingSubmitterDelegate>();
};

// The parts are added out of order on purpose: the fields go in as title, b, a and must come out
// as a, b, title, followed by the data, the file and the message values.
TEST_F(Submitter, BodyHasSortedFieldsThenDataThenFilesThenMessageParts) {
    server.on(front("ask"), testenv::TestServer::Reply::text(statusXML(0, "asked")));
    const std::string photo = yv::Sandbox::tmp() + "/photo.jpg";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // submitter is given its path.
    std::ofstream(photo, std::ios::binary) << "JPEGBYTES";

    auto s = withDelegate(std::make_shared<YVMsgFormDataSubmiter>(
        "ask", std::string("tag"), std::vector<std::string>{"t 1", "t2"}, &YVStatusContainerObject::classInfo()));
    s->setParams({{"title", "问题"}, {"b", "2"}, {"a", "1"}});
    s->addDataForKey(bytes("first"), "pic");
    // The length 7 is needed because the text holds a zero byte; without it the string would end
    // after "sec". The key "pic" is used twice and must give two parts, not one replaced part.
    s->addDataForKey(bytes(std::string("sec\0ond", 7)), "pic");
    s->addDataPathForKey(photo, "photo");
    s->startRefresh();
    // The start returns before the answer is handled, so the submitter is still loading here; the
    // outcome comes during the wait below.
    EXPECT_TRUE(s->isLoading());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "asked");
    EXPECT_TRUE(delegate->heard.allOnMainThread);
    EXPECT_FALSE(s->isLoading());

    const std::vector<PartShape> expected = {
        {"a", std::nullopt, std::nullopt, "1"},
        {"b", std::nullopt, std::nullopt, "2"},
        {"title", std::nullopt, std::nullopt, "问题"},
        {"pic", "pic", "*/*", "first"},
        {"pic", "pic", "*/*", std::string("sec\0ond", 7)},
        {"photo", "photo.jpg", "image/jpeg", "JPEGBYTES"},
        {"tag", std::nullopt, std::nullopt, "t%201"},
        {"tag", std::nullopt, std::nullopt, "t2"},
    };
    auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/front/ask");
    // Searched for rather than compared, because the header also carries a boundary. A missing
    // header becomes an empty text and fails the check.
    EXPECT_NE(r.header("Content-Type").value_or("").find("multipart/form-data"), std::string::npos);
    EXPECT_EQ(shapes(r.parts), expected);

    // The parts stay: starting again sends the same body again.
    s->startRefresh();
    // The delegate already has one call from the first start, so waiting for 1 would return at
    // once and compare the first body again.
    ASSERT_TRUE(waitForOutcome(2));
    ASSERT_EQ(server.requestCountTo(front("ask")), 2u);
    EXPECT_EQ(shapes(server.lastRequest().parts), expected);
}

TEST_F(Submitter, MessageSubmitterSendsOneIdPartPerId) {
    server.on(front("readmsg"), testenv::TestServer::Reply::text(statusXML(0, "read")));
    auto s = withDelegate(std::make_shared<YVMsgFormDataSubmiter>(
        "readmsg", std::string("id"), std::vector<std::string>{"12", "34"}, &YVStatusContainerObject::classInfo()));
    s->startRefresh();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "read");
    EXPECT_EQ(shapes(server.lastRequest().parts), (std::vector<PartShape>{{"id", std::nullopt, std::nullopt, "12"},
                                                                          {"id", std::nullopt, std::nullopt, "34"}}));
}

// Both pairs use the key "keyword". TMParams would keep only the last value of a repeated key, so
// this form carries its pairs in the URI and leaves params() empty.
TEST_F(Submitter, ListOfPairsFormSendsThePairsInTheQueryAndNoFields) {
    server.on(front("search"), testenv::TestServer::Reply::text(statusXML(0, "found")));
    auto s = withDelegate(TMFormDataSubmiter::createWithURIAndMutipleParams("search", {"keyword=a b", "keyword=c"}));
    EXPECT_TRUE(s->params().empty());
    s->startRefresh();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "found");
    auto r = server.lastRequest();
    EXPECT_EQ(r.path, "/front/search");
    // The raw query shows the escaping on the wire; the decoded one below shows that the server
    // gets "a b" back and still sees two entries.
    EXPECT_EQ(r.rawQuery, "keyword=a%20b&keyword=c");
    EXPECT_EQ(r.query, (testenv::TestServer::Fields{{"keyword", "a b"}, {"keyword", "c"}}));
    EXPECT_TRUE(r.parts.empty());
}

TEST_F(Submitter, FailuresReachTheDelegateAsErrors) {
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::string domain;
        // Compared only for NSURLErrorDomain, so the 0 in the XML row is a filler.
        int64_t code;
    };
    // The first body, "<x/>", is well-formed, so it is the status 500 that makes the error and not
    // the parser. The third leaves its elements open and fails in the parser.
    const std::vector<Case> cases = {
        {"server error", testenv::TestServer::Reply::text("<x/>", 500), NSURLErrorDomain, NSURLErrorBadServerResponse},
        {"empty answer", testenv::TestServer::Reply::text(""), NSURLErrorDomain, kTMURLErrorZeroByteResource},
        {"not well-formed XML", testenv::TestServer::Reply::text("<yovena><result>"), NSXMLParserErrorDomain, 0},
        {"connection reset", testenv::TestServer::Reply::resetting(0.05), NSURLErrorDomain,
         NSURLErrorNetworkConnectionLost},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // A new delegate starts at zero calls, so the wait below cannot be satisfied by the
        // outcome of the case before.
        delegate = std::make_shared<RecordingSubmitterDelegate>();
        const std::string uri = "post" + std::to_string(i);
        server.on(front(uri), c.reply);
        auto s = withDelegate(TMFormDataSubmiter::createWithURIAndParams(uri, {{"k", "v"}}));
        s->startRefresh();
        ASSERT_TRUE(waitForOutcome());
        // Stops the test here when no error came, because the next line dereferences it.
        ASSERT_EQ(delegate->heard.errors, 1);
        EXPECT_EQ(delegate->heard.error->domain, c.domain);
        if (c.domain == NSURLErrorDomain) {
            EXPECT_EQ(delegate->heard.error->code, c.code);
        }
        EXPECT_FALSE(s->isLoading());
        // The loading state must already be over at the moment the delegate is told, not just by
        // the time the wait returns.
        EXPECT_FALSE(delegate->heard.loadingWhenTold);
    }
}

TEST_F(Submitter, WithoutADelegateTheOutcomeIsOnlyLogged) {
    server.on(front("ok"), testenv::TestServer::Reply::text(statusXML(0, "ok")));
    server.on(front("bad"), testenv::TestServer::Reply::text("", 500));
    LogCapture log;
    auto ok = TMFormDataSubmiter::createWithURIAndParams("ok", {});
    auto bad = TMFormDataSubmiter::createWithURIAndParams("bad", {});
    // One submitter gets a delegate and loses it again, the other never has one; both must end up
    // logging.
    ok->setDelegate(delegate);
    ok->setDelegate(nullptr);
    ok->startRefresh();
    bad->startRefresh();
    // With no delegate to count calls on, the end of loading is the only sign that both are done.
    ASSERT_TRUE(testenv::settle(0, [&] { return !ok->isLoading() && !bad->isLoading(); }));
    // The text must match the logged line letter for letter, spelling included.
    EXPECT_TRUE(log.contains("WARN Delegate is Nil whene load finish with data."));
    EXPECT_TRUE(log.contains("WARN Delegate is Nil whene load finish with error."));
    EXPECT_EQ(delegate->heard.calls(), 0);
}

TEST_F(Submitter, StartedOnAnotherThreadItStillReportsOnTheMainThread) {
    // The delay keeps the answer back long enough for the loading check after the join.
    server.on(front("comment"), testenv::TestServer::Reply::text(statusXML(0, "ok")).after(0.05));
    auto s = withDelegate(TMFormDataSubmiter::createWithURIAndParams("comment", {{"c", "x"}}));
    // The starting thread has ended before the answer is awaited, so the report cannot depend on
    // that thread still running.
    std::thread composer([s] { s->startRefresh(); });
    composer.join();
    EXPECT_TRUE(s->isLoading());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(delegate->heard.allOnMainThread);
    EXPECT_EQ(delegate->heard.message(), "ok");
}

TEST_F(Submitter, AnswerDatesUseTheReadersDefaultFormatUnlikeProviders) {
    const std::string defaultFormat = "Fri Jan 02  03:04:05 +0800 2026";
    const std::string providerFormat = "2026-01-02 03:04:05";
    // Both texts mean this instant: 03:04:05 at +0800 is 19:04:05 UTC on the day before. The
    // provider's text names no offset, so it gives this value only with a device time zone eight
    // hours ahead of UTC.
    const double expected = 1767294245.0;  // 2026-01-01 19:04:05 UTC
    struct Case {
        std::string text;
        bool submitterReads, providerReads;
    };
    const std::vector<Case> cases = {{defaultFormat, true, false}, {providerFormat, false, true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.text);
        const std::string uri = "dated" + std::to_string(i);
        server.on(front(uri), testenv::TestServer::Reply::text("<yovena><time>" + c.text + "</time></yovena>"));

        delegate = std::make_shared<RecordingSubmitterDelegate>();
        // Built through the constructor in order to choose the answer class, since the factory
        // used elsewhere sets YVStatusContainerObject. No name and an empty list mean no message
        // parts.
        auto s = withDelegate(std::make_shared<TMFormDataSubmiter>(uri, std::nullopt, std::vector<std::string>{},
                                                                   &YVCommentObject::classInfo()));
        EXPECT_FALSE(s->dateFormatter());
        s->startRefresh();
        ASSERT_TRUE(waitForOutcome());
        auto posted = std::dynamic_pointer_cast<YVCommentObject>(delegate->heard.result);
        ASSERT_TRUE(posted && posted->time);
        // A text the format cannot read becomes the present moment.
        EXPECT_EQ(NSDateSeconds(*posted->time), c.submitterReads ? expected : NSDateSeconds(NSDateNow()));

        auto providerDelegate = std::make_shared<RecordingProviderDelegate>();
        auto p = std::make_shared<YVDataProvider>(uri, TMParams{}, &YVCommentObject::classInfo());
        p->setDelegate(providerDelegate);
        p->startRefresh();
        ASSERT_TRUE(testenv::settle(0, [&] { return providerDelegate->heard.calls() > 0; }));
        auto read = std::dynamic_pointer_cast<YVCommentObject>(providerDelegate->heard.result);
        ASSERT_TRUE(read && read->time);
        // An exact comparison with the present moment, so it relies on the clock giving the same
        // reading here as when the answer was parsed.
        EXPECT_EQ(NSDateSeconds(*read->time), c.providerReads ? expected : NSDateSeconds(NSDateNow()));
    }
}

TEST_F(Submitter, ABaseURLSwitchAppliesToSubmittersStartedAndProvidersMadeAfterIt) {
    // Answers whatever path is asked for, as the requests go to both "/front" and "/test/front"
    // and are told apart afterwards.
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, "ok")));
    auto providerDelegate = std::make_shared<RecordingProviderDelegate>();
    auto submitter = withDelegate(TMFormDataSubmiter::createWithURIAndParams("answer", {{"qid", "1"}}));
    auto providerBefore = std::make_shared<YVDataProvider>("q", TMParams{}, &YVStatusContainerObject::classInfo());
    providerBefore->setDelegate(providerDelegate);

    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    auto providerAfter = std::make_shared<YVDataProvider>("q", TMParams{}, &YVStatusContainerObject::classInfo());
    providerAfter->setDelegate(providerDelegate);
    submitter->startRefresh();
    // Each request must arrive before the next start, because the checks below identify the
    // requests by position.
    ASSERT_TRUE(server.waitForRequests(1));
    providerBefore->startRefresh();
    ASSERT_TRUE(server.waitForRequests(2));
    providerAfter->startRefresh();
    ASSERT_TRUE(server.waitForRequests(3));

    auto paths = server.requests();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].path, "/test/front/answer");  // made before, started after
    EXPECT_EQ(paths[1].path, "/front/q");            // made before
    EXPECT_EQ(paths[2].path, "/test/front/q");       // made after
    // Lets the three outcomes arrive before the test ends: two for the providers' shared delegate
    // and one for the submitter's.
    ASSERT_TRUE(
        testenv::settle(0, [&] { return providerDelegate->heard.calls() == 2 && delegate->heard.calls() == 1; }));
}
