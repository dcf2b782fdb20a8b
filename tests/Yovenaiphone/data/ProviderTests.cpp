// The GET provider against the loopback server: outcomes, delivery and lifetime, the cached
// GET and its offline matrix, and the test-answer hook.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVDataSubmitter.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "platform/net/NSURLError.h"
#include "tests/TMCommon/LogCapture.h"
#include "tests/Yovenaiphone/data/DataLayerTestSupport.h"
#include "tests/support/Settle.h"

using namespace datatest;

namespace {
// The timing elements of a result record (millis is read into the record).
constexpr const char* kTimings = "<millis>7</millis><debug>d</debug>";
// An answer class whose objects note the thread they were made on (the parsing thread).
std::mutex gThreadsMutex;
// This list outlives a single test and is filled on reading threads while the test looks at it, so
// every access holds gThreadsMutex and the test empties it before it starts.
std::vector<std::thread::id> gCreationThreads;

// The declarations are those of YVStatusContainerObject, so the answer is filled in as usual and
// recordOf can read it; only the factory differs, noting the current thread before it makes the
// object. The function-local static gives providers one TMClassInfo whose address stays valid
// between calls.
const TMClassInfo& threadNotingClass() {
    static const TMClassInfo info(
        "DataLayerThreadNotingAnswer",
        []() -> std::shared_ptr<TMSerializable> {
            std::lock_guard lk(gThreadsMutex);
            gCreationThreads.push_back(std::this_thread::get_id());
            return std::make_shared<YVStatusContainerObject>();
        },
        YVStatusContainerObject::classInfo().declarations());
    return info;
}
}  // namespace

// Tests share one recording delegate per fixture. A test that runs several rounds has to replace
// it or reset its heard record first, because waitForOutcome would otherwise return at once on a
// call from the round before.
class Provider : public DataLayerTest {
protected:
    // The delegate is attached here, once: assigning a new one to the member later does not move a
    // provider that already exists, so loops replace the delegate before they call this. A null
    // cls makes a provider without an answer class.
    std::shared_ptr<YVDataProvider> provider(const std::string& uri, TMParams params = {},
                                             const TMClassInfo* cls = &YVStatusContainerObject::classInfo()) {
        auto p = std::make_shared<YVDataProvider>(uri, std::move(params), cls);
        p->setDelegate(delegate);
        return p;
    }
    // Results and errors both count as an outcome, so a test that cares which one came still has
    // to check them apart.
    bool waitForOutcome() {
        return testenv::settle(0, [&] { return delegate->heard.calls() > 0; });
    }

    std::shared_ptr<RecordingProviderDelegate> delegate = std::make_shared<RecordingProviderDelegate>();
};

TEST_F(Provider, AnswerIsReadOnAThreadOfItsOwnAndDeliveredOnTheMainThread) {
    server.on(front("questionhistory"), testenv::TestServer::Reply::text(statusXML(3, "签到失败", kTimings)));
    {
        std::lock_guard lk(gThreadsMutex);
        gCreationThreads.clear();
    }
    auto p = provider("questionhistory", {{"limit", "20"}, {"beforeitem", "a b"}}, &threadNotingClass());
    p->startRefresh();
    // The outcome is delivered on the main thread, which is the thread running this test, so it
    // cannot have arrived between the start and this check.
    EXPECT_TRUE(p->isLoading());
    ASSERT_TRUE(waitForOutcome());

    const auto& h = delegate->heard;
    EXPECT_EQ(h.results, 1);
    EXPECT_EQ(h.errors, 0);
    EXPECT_TRUE(h.allOnMainThread);
    EXPECT_FALSE(h.loadingWhenTold);  // isLoading is cleared before the delegate is told
    auto record = recordOf(h.result);
    ASSERT_TRUE(record);  // the service's refusal is a normal result
    EXPECT_EQ(record->status, 3);
    EXPECT_EQ(record->message, "签到失败");
    EXPECT_EQ(record->millis, 7);
    // The provider keeps the bytes as they came, not a text rebuilt from the object that was read.
    EXPECT_EQ(text(p->data()), statusXML(3, "签到失败", kTimings));
    {
        std::lock_guard lk(gThreadsMutex);
        // Without this check the loop below would pass on an empty list, that is, if the factory
        // had never run.
        ASSERT_FALSE(gCreationThreads.empty());
        for (auto id : gCreationThreads) EXPECT_NE(id, std::this_thread::get_id());
    }

    auto r = server.lastRequest();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/front/questionhistory");
    // The parameters keep the order they were given in, as sorting would put beforeitem first, and
    // the space is sent as %20, not as a plus sign.
    EXPECT_EQ(r.rawQuery, "limit=20&beforeitem=a%20b");
}

TEST_F(Provider, TheReaderWorksOnWhatItWasHandedWhileTheScreenChangesTheProvider) {
    // The provider stays on the main thread: changing it while its answer is read does not reach
    // the reading thread, and the bytes are kept once the answer is back.
    auto p = provider("unused");
    const std::string xml = statusXML(0, "读");
    // No request is made here: the bytes go in directly, the way an answer would. The class and
    // date formatter that count are those the provider has at this call.
    p->parseXML(std::vector<uint8_t>(xml.begin(), xml.end()));
    // This and the next line change the provider after the read has been handed over. A reader
    // that looked at the provider instead of its own copy could meet the other class or the null
    // formatter.
    p->setDataObjectClass(&YVCommentContainerObject::classInfo());
    p->setDateFormatter(nullptr);
    // Even if the reading thread is done by now, its outcome still has to come back through the
    // main thread, which is busy with this test until waitForOutcome.
    EXPECT_TRUE(p->data().empty());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(std::dynamic_pointer_cast<YVStatusContainerObject>(delegate->heard.result));
    EXPECT_EQ(delegate->heard.message(), "读");
    EXPECT_EQ(text(p->data()), xml);
}

namespace {
// Hands the reader other bytes than the answer's, as a subclass that looks at an answer may.
class RewritingProvider : public YVDataProvider {
public:
    using YVDataProvider::YVDataProvider;
    // Notes the answer as it arrived, then hands the base a fixed record, so that a test can tell
    // the bytes received from the bytes read.
    void parseXML(std::vector<uint8_t> answer) override {
        seen = text(answer);
        YVDataProvider::parseXML(bytes(statusXML(0, "rewritten")));
    }
    std::string seen;
};
}  // namespace

// Small answers are read by the HTTP client before their delivery, larger ones after it: both
// reach the delegate alike, and a subclass's parseXML still decides which bytes are read.
TEST_F(Provider, SmallAndLargeAnswersAlikeAndParseXMLReadsWhatItIsHanded) {
    // The second message alone is 1000 bytes over the limit, and the XML around it only adds to
    // that, so the two rounds take the two different paths.
    for (size_t size : {size_t{10}, HTTPRequestOperation::kPreparedAnswerLimit + 1000}) {
        SCOPED_TRACE(size);
        const std::string message(size, 'm');
        server.on(front("questionhistory"), testenv::TestServer::Reply::text(statusXML(0, message)));
        // Both providers of a round report to the same delegate, so its record is wiped before
        // each start; a leftover call would end the wait before the new answer came.
        delegate->heard = {};
        auto p = provider("questionhistory");
        p->startRefresh();
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(delegate->heard.results, 1);
        EXPECT_TRUE(delegate->heard.allOnMainThread);
        EXPECT_FALSE(delegate->heard.loadingWhenTold);
        EXPECT_EQ(delegate->heard.message(), message);
        EXPECT_EQ(text(p->data()), statusXML(0, message));

        delegate->heard = {};
        auto rewriting =
            std::make_shared<RewritingProvider>("questionhistory", TMParams{}, &YVStatusContainerObject::classInfo());
        rewriting->setDelegate(delegate);
        rewriting->startRefresh();
        ASSERT_TRUE(waitForOutcome());
        // The override ran on the full answer for both sizes, so reading small answers early does
        // not bypass it.
        EXPECT_EQ(rewriting->seen, statusXML(0, message));
        EXPECT_EQ(delegate->heard.message(), "rewritten");
        // The bytes kept are those handed to the base parseXML, not those the server sent.
        EXPECT_EQ(text(rewriting->data()), statusXML(0, "rewritten"));
    }
}

TEST_F(Provider, FailuresReachTheDelegateAsErrors) {
    // The code is compared only for NSURLErrorDomain; the parser row carries 0 as a filler, and
    // its description is checked instead.
    struct Case {
        const char* name;
        testenv::TestServer::Reply reply;
        std::string domain;
        int64_t code;
    };
    // At 0.3 seconds the answer held back for 5 seconds runs into the time-out, while the reset
    // after 0.05 seconds still comes first.
    TMHTTPRequestOperationManager::setGETTimeoutInterval(0.3);
    // The rows fail at different stages: a bad status, a complete answer that cannot be read
    // because its result element is never closed, an answer with no bytes, and three transfers
    // that never complete.
    const std::vector<Case> cases = {
        {"server error", testenv::TestServer::Reply::text(statusXML(0, "x"), 500), NSURLErrorDomain,
         NSURLErrorBadServerResponse},
        {"not well-formed XML", testenv::TestServer::Reply::text("<yovena><result><status>0</status></yovena>"),
         NSXMLParserErrorDomain, 0},
        {"empty answer", testenv::TestServer::Reply::text(""), NSURLErrorDomain, kTMURLErrorZeroByteResource},
        {"time-out", testenv::TestServer::Reply::text(statusXML(0, "late")).after(5), NSURLErrorDomain,
         NSURLErrorTimedOut},
        {"connection reset", testenv::TestServer::Reply::resetting(0.05), NSURLErrorDomain,
         NSURLErrorNetworkConnectionLost},
        {"closed without answer", testenv::TestServer::Reply::closing(), NSURLErrorDomain,
         NSURLErrorNetworkConnectionLost},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // A capture per row means that a warning found below was logged during that row.
        LogCapture log;
        delegate = std::make_shared<RecordingProviderDelegate>();
        // Every row has a path of its own, such as case0 or case3, so a reply set up for one row
        // is not used for another.
        const std::string uri = "case" + std::to_string(i);
        server.on(front(uri), c.reply);
        auto p = provider(uri);
        p->startRefresh();
        ASSERT_TRUE(waitForOutcome());
        const auto& h = delegate->heard;
        EXPECT_EQ(h.results, 0);
        // This one is an ASSERT because the lines below dereference the error, which is there only
        // if one was reported.
        ASSERT_EQ(h.errors, 1);
        EXPECT_EQ(h.error->domain, c.domain);
        if (c.domain == NSURLErrorDomain) {
            EXPECT_EQ(h.error->code, c.code);
        } else {
            // Screens toast the description: the parser's English stays out of it.
            EXPECT_EQ(h.error->localizedDescription, kTMXMLReadFailedDescription);
        }
        EXPECT_TRUE(h.allOnMainThread);
        EXPECT_FALSE(p->isLoading());
        if (c.code == NSURLErrorBadServerResponse) {
            EXPECT_EQ(h.error->userInfo[NSURLErrorStatusCodeErrorKey], 500);
        }
        if (c.code == kTMURLErrorZeroByteResource) {
            // An empty answer is turned into an error that names the full URL, so the failing
            // request can be told from the error alone.
            EXPECT_EQ(h.error->userInfo[NSURLErrorFailingURLStringErrorKey], p->fullURL());
            EXPECT_TRUE(log.contains("WARN Request succeeded but no response data got."));
        }
    }
}

TEST_F(Provider, TheGETTimeOutIsThirtySecondsUnlessShortened) {
    auto m = TMHTTPRequestOperationManager::manager();
    m->setupManager();
    auto ok = [](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>&) {};
    auto fail = [](const std::shared_ptr<HTTPRequestOperation>&, const NSError&) {};
    server.on("/t", testenv::TestServer::Reply::text("x"));
    // The checks look at the request of the returned operation, not at its outcome, so nothing is
    // waited for and the callbacks can stay empty.
    EXPECT_EQ(m->GET(server.url("/t"), {}, ok, fail)->request().timeoutInterval, 30);
    EXPECT_EQ(m->GETWithCache(server.url("/t"), {}, ok, fail)->request().timeoutInterval, 30);
    EXPECT_EQ(m->GET(server.url("/t"), {}, ok, fail)->request().cachePolicy,
              NSURLRequestCachePolicy::UseProtocolCachePolicy);
    // A POST takes its time-out from the request serializer, so the GET interval, whether
    // shortened or not, does not reach it.
    auto post = m->POST(server.url("/t"), {}, nullptr, ok, fail);
    EXPECT_EQ(post->request().timeoutInterval, m->requestSerializer.timeoutInterval);  // the client's default
}

TEST_F(Provider, ADelegateClearedOrGoneBeforeTheAnswerHearsNothingButTheAnswerIsStillRead) {
    server.on(front("slow"), testenv::TestServer::Reply::text(statusXML(0, "late")).after(0.2));
    // The two rounds lose the delegate in the two possible ways: the provider is told to forget
    // it, or the last owner lets it go.
    for (bool destroyDelegate : {false, true}) {
        SCOPED_TRACE(destroyDelegate ? "delegate destroyed" : "delegate cleared");
        delegate = std::make_shared<RecordingProviderDelegate>();
        auto heard = delegate;  // what the delegate heard stays readable
        auto p = provider("slow");
        p->startRefresh();
        if (destroyDelegate) {
            std::weak_ptr<RecordingProviderDelegate> w = delegate;
            delegate.reset();
            heard.reset();
            // The test held the only two references, so the delegate being gone at this point
            // shows that the provider does not own it, even with a request under way.
            EXPECT_TRUE(w.expired());
        } else {
            p->setDelegate(nullptr);
        }
        // No delegate is left to report the outcome, so the wait watches isLoading instead.
        ASSERT_TRUE(testenv::settle(0, [&] { return !p->isLoading(); }));
        EXPECT_EQ(text(p->data()), statusXML(0, "late"));
        if (heard) {
            EXPECT_EQ(heard->heard.calls(), 0);
        }
    }
}

TEST_F(Provider, ADroppedProviderLivesUntilItsAnswerIsDelivered) {
    server.on(front("drop"), testenv::TestServer::Reply::text(statusXML(0, "ok")).after(0.1));
    std::weak_ptr<YVDataProvider> weak;
    {
        auto p = provider("drop");
        p->startRefresh();
        weak = p;
    }
    // The test's own reference ended with the block above; the request still under way is what
    // keeps the provider alive.
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "ok");
    // The transfer loop's thread lets go of the answered request after handing its answer over.
    ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return weak.expired(); }, 10));
}

TEST_F(Provider, StartingAgainWhileLoadingSendsASecondRequestThroughANewManager) {
    server.on(front("twice"), testenv::TestServer::Reply::text(statusXML(0, "ok")).after(0.2));
    auto p = provider("twice");
    p->startRefresh();
    auto first = p->request();
    p->stopRefresh();  // does nothing
    p->startRefresh();
    EXPECT_NE(p->request(), first);
    // Two outcomes are expected, not one: neither stopRefresh nor the second start cancels the
    // request already sent.
    ASSERT_TRUE(testenv::settle(0, [&] { return delegate->heard.calls() == 2; }));
    EXPECT_EQ(delegate->heard.results, 2);
    EXPECT_EQ(server.requestCountTo(front("twice")), 2u);
    EXPECT_FALSE(p->isLoading());
}

TEST_F(Provider, ManyProvidersAnsweredAtOnceEachHearTheirOwnAnswer) {
    constexpr int kCount = 24;
    // The reply echoes the number from the query, so an answer delivered to the wrong provider
    // shows up as a wrong message.
    server.on(front("many"), [](const testenv::TestServer::Request& r) {
        return testenv::TestServer::Reply::text(statusXML(0, *r.queryValue("n")));
    });
    std::vector<std::shared_ptr<YVDataProvider>> providers;
    // This vector is what keeps the delegates alive, since the providers do not own them.
    std::vector<std::shared_ptr<RecordingProviderDelegate>> delegates;
    for (int i = 0; i < kCount; ++i) {
        delegates.push_back(std::make_shared<RecordingProviderDelegate>());
        providers.push_back(std::make_shared<YVDataProvider>("many", TMParams{{"n", std::to_string(i)}},
                                                             &YVStatusContainerObject::classInfo()));
        providers.back()->setDelegate(delegates.back());
        providers.back()->startRefresh();
    }
    // Waits until each delegate has heard something; stopping at the first would leave the checks
    // below to chance.
    ASSERT_TRUE(testenv::settle(0, [&] {
        for (auto& d : delegates)
            if (d->heard.calls() == 0) return false;
        return true;
    }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(delegates[i]->heard.message(), std::to_string(i));
        EXPECT_FALSE(providers[i]->isLoading());
    }
}

TEST_F(Provider, AnswerDatesAreReadInTheProvidersFormatInTheDeviceZone) {
    server.on(front("dated"),
              testenv::TestServer::Reply::text(
                  "<yovena><result><status>0</status></result><time>2026-01-02 03:04:05</time></yovena>"));
    // The time element sits directly under the root, so YVCommentObject itself is the answer
    // class, without a container.
    auto p = provider("dated", {}, &YVCommentObject::classInfo());
    p->startRefresh();
    ASSERT_TRUE(waitForOutcome());
    auto comment = std::dynamic_pointer_cast<YVCommentObject>(delegate->heard.result);
    ASSERT_TRUE(comment);
    // The text carries no offset from UTC, so the moment it stands for depends on the zone used to
    // read it, and the exact seconds below would shift with another zone.
    ASSERT_TRUE(comment->time);
    // 03:04:05 in Asia/Shanghai (UTC+8) is 19:04:05 UTC the day before.
    EXPECT_EQ(NSDateSeconds(*comment->time), 1767294245.0);
}

TEST_F(Provider, WithoutAnAnswerClassTheDelegateGetsNoObject) {
    server.on(front("plain"), testenv::TestServer::Reply::text("<yovena/>"));
    auto p = provider("plain", {}, nullptr);
    p->startRefresh();
    ASSERT_TRUE(waitForOutcome());
    // An answer with nothing to read it into still counts as a result, not as an error, so a
    // delegate must be ready for a null object.
    EXPECT_EQ(delegate->heard.results, 1);
    EXPECT_FALSE(delegate->heard.result);
}

// ---- the cached GET ----

class CachedProvider : public Provider {
protected:
    // Puts a 200 answer straight into the shared cache, without a request. The URL has to be the
    // one the provider will ask for, query included, or the entry is not found.
    void storeInCache(const std::string& url, const std::string& body) {
        NSCachedURLResponse c;
        c.response.URL = url;
        c.response.statusCode = 200;
        c.data = bytes(body);
        NSURLCache::sharedURLCache()->storeCachedResponse(c, NSURLRequest(url));
    }
};

TEST_F(CachedProvider, OfflineMatrixOfStartRetrieve) {
    struct Case {
        bool cached, online, useCache;
        // What the delegate hears: the cached answer, the network's answer, or an error.
        enum { Cache, Network, Error } outcome;
    };
    // All eight combinations are listed. A stored answer wins in four rows, online or not; without
    // one the network decides. useCache makes no difference here, because its fallback needs an
    // answer that turns up after the start, which the failure test below sets up.
    const std::vector<Case> cases = {
        {true, true, true, Case::Cache},   {true, true, false, Case::Cache},   {true, false, true, Case::Cache},
        {true, false, false, Case::Cache}, {false, true, true, Case::Network}, {false, true, false, Case::Network},
        {false, false, true, Case::Error}, {false, false, false, Case::Error},
    };
    const std::string offline = deadServerBaseURL();
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "cached " << c.cached << " online " << c.online << " useCache "
                                        << c.useCache);
        delegate = std::make_shared<RecordingProviderDelegate>();
        // The base URL is switched before the provider is made, because the stored entry is filed
        // under the URL the provider reports.
        yv::AppConfig::shared().apiServer = c.online ? server.baseURL() : offline;
        // The cache is shared by the rows, so each row asks for its own path; otherwise an answer
        // stored by one row would serve the next.
        const std::string uri = "list" + std::to_string(i);
        server.on(front(uri), testenv::TestServer::Reply::text(statusXML(0, "network")));
        auto p = provider(uri, {{"limit", "20"}});
        // URI() comes without the parameters, so the query is added by hand in the form the GET
        // will send.
        if (c.cached) storeInCache(p->URI() + "?limit=20", statusXML(0, "cache"));
        server.clearRequests();

        p->startRetrieve(c.useCache);
        // A stored answer is not delivered inside startRetrieve: the provider counts as loading
        // until the delegate has been told.
        EXPECT_TRUE(p->isLoading());
        ASSERT_TRUE(waitForOutcome());
        const auto& h = delegate->heard;
        EXPECT_TRUE(h.allOnMainThread);
        EXPECT_FALSE(p->isLoading());
        switch (c.outcome) {
            case Case::Cache:
                EXPECT_EQ(h.message(), "cache");
                EXPECT_EQ(server.requestCount(), 0u);  // nothing reached the service
                break;
            case Case::Network:
                EXPECT_EQ(h.message(), "network");
                EXPECT_EQ(server.requestCount(), 1u);
                break;
            case Case::Error:
                ASSERT_EQ(h.errors, 1);
                EXPECT_EQ(h.error->code, NSURLErrorCannotConnectToHost);
                break;
        }
    }
}

TEST_F(CachedProvider, AnAnswerOnceLoadedIsServedFromTheCacheWithoutTheService) {
    server.on(front("category"), testenv::TestServer::Reply::text(statusXML(0, "first")));
    auto p = provider("category", {{"type", "1"}});
    p->startRefresh();  // a plain GET stores its answer
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "first");

    // The service now answers differently, so the message alone tells whether an answer came from
    // the cache or from the network.
    server.on(front("category"), testenv::TestServer::Reply::text(statusXML(0, "second")));
    delegate = std::make_shared<RecordingProviderDelegate>();
    auto again = provider("category", {{"type", "1"}});
    again->startRetrieve(false);  // online, and without the fallback: still the stored answer
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "first");
    EXPECT_EQ(server.requestCountTo(front("category")), 1u);

    delegate = std::make_shared<RecordingProviderDelegate>();
    auto refreshed = provider("category", {{"type", "1"}});
    refreshed->startRefresh();  // a refresh always asks the service
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "second");
    EXPECT_EQ(server.requestCountTo(front("category")), 2u);
}

TEST_F(CachedProvider, AfterAFailureTheStoredAnswerIsReadOnlyWhenAskedFor) {
    // Nothing is stored when the request goes out; an answer is stored while it is on its way
    // and the request then fails.
    for (bool useCache : {true, false}) {
        SCOPED_TRACE(useCache ? "useCache" : "no cache");
        delegate = std::make_shared<RecordingProviderDelegate>();
        const std::string uri = useCache ? "fallback1" : "fallback2";
        // The 0.3 second delay leaves time to store an answer between the arrival of the request
        // and its failure.
        server.on(front(uri), testenv::TestServer::Reply::text(statusXML(0, "x"), 503).after(0.3));
        auto p = provider(uri);
        // The server keeps counting over both rounds, so the wait below is for one request more
        // than there were.
        const size_t before = server.requestCount();
        p->startRetrieve(useCache);
        // Storing before the request has reached the server could let the provider find the answer
        // at its start, and the fallback would not be tested.
        ASSERT_TRUE(server.waitForRequests(before + 1));
        storeInCache(p->URI(), statusXML(0, "stored"));
        ASSERT_TRUE(waitForOutcome());
        if (useCache) {
            EXPECT_EQ(delegate->heard.errors, 0);
            EXPECT_EQ(delegate->heard.message(), "stored");
        } else {
            ASSERT_EQ(delegate->heard.errors, 1);
            EXPECT_EQ(delegate->heard.error->code, NSURLErrorBadServerResponse);
        }
        EXPECT_FALSE(p->isLoading());
    }
}

TEST_F(CachedProvider, AnEmptyStoredAnswerIsNotUsed) {
    server.on(front("empty"), testenv::TestServer::Reply::text(statusXML(0, "network")));
    auto p = provider("empty");
    // An entry exists but has no bytes. It is treated as if nothing were stored, so the request
    // goes out.
    storeInCache(p->URI(), "");
    p->startRetrieve(true);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "network");
    EXPECT_EQ(server.requestCount(), 1u);
}

// ---- the test-answer hook ----

namespace {
class CannedProvider : public YVDataProvider {
public:
    using YVDataProvider::YVDataProvider;
    // Returning a value makes startRefresh read this text instead of asking the service.
    std::optional<std::string> testData() override { return statusXML(0, "canned"); }
};
}  // namespace

TEST_F(Provider, ACannedAnswerIsReadTwoSecondsLaterWithoutARequest) {
    auto p = std::make_shared<CannedProvider>("questionhistory", TMParams{}, &YVStatusContainerObject::classInfo());
    p->setDelegate(delegate);
    p->startRefresh();
    // The provider does not count as loading while the canned answer is pending, so isLoading
    // cannot be used to wait for it.
    EXPECT_FALSE(p->isLoading());
    EXPECT_FALSE(p->request());
    // Moves to just short of two seconds and then drains the background work and the main loop, so
    // that an answer read too early would already have been heard.
    yv::RunLoop::main().fastForwardBy(1.9);
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->heard.calls(), 0);
    // 1.9 and 0.1 make up the two seconds. The read that starts then still has to finish and come
    // back, hence the wait that follows.
    yv::RunLoop::main().fastForwardBy(0.1);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "canned");
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- the older provider-based submitter ----

TEST_F(Provider, DataSubmitterPostsFieldsAndPairsAsTextPartsWithThePlainAgent) {
    server.on(front("report"), testenv::TestServer::Reply::text(statusXML(0, "saved")));
    // The parameters are given as b, a but arrive as a, b, so the fields are sorted by name; the
    // pair added with addDataForKey comes after them.
    auto s = std::make_shared<YVDataSubmitter>("report", TMParams{{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(s->dataObjectClass(), &YVStatusContainerObject::classInfo());
    s->addDataForKey(bytes("log text"), "log");
    s->setDelegate(delegate);
    s->startRefresh();
    EXPECT_TRUE(s->isLoading());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(delegate->heard.message(), "saved");
    auto r = server.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/front/report");
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].name, "a");
    EXPECT_EQ(r.parts[1].name, "b");
    EXPECT_EQ(r.parts[2].name, "log");
    EXPECT_EQ(r.parts[2].data, "log text");
    // A part without a file name is a plain field for the receiver, even though it was added as
    // bytes.
    EXPECT_FALSE(r.parts[2].fileName);
    // With a start position of 0, rfind returns 0 only if the text begins with the prefix, so
    // anything else means that the app's own agent was not sent. A missing header would pass as
    // well.
    EXPECT_NE(r.header("User-Agent").value_or("").rfind("YovenaApp/", 0), 0u);
}
