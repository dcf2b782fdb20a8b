/*
 * Drives picture loading from end to end against a local test server: a loader asks the shared
 * queue for a transfer, the answer goes through the picture cache, a worker decodes it and the
 * delegate hears the result. Most tests start loads through a fixture, wait on a recorder's
 * counters, then compare those with the requests the server counted. The queue, caches, identifier
 * source and default time-out are process-wide, so a reset registered at start-up puts them back
 * per test. Time is moved forward on the main run loop instead of waited for. The last tests use
 * requests and caches directly, without a server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "TMCommon/TMDownload/TMNetworkQueue.h"
#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMDownload/TMURLRequest.h"
#include "TMCommon/TMDownload/TMWebImageLoader.h"
#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/NSURLError.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
// Initialised before main runs, so the reset is registered before the first test starts. The
// constant's value is irrelevant; it exists to make the lambda run once.
const bool kResetsRegistered = [] {
    testenv::addPerTestReset([] {
        TMNetworkQueue::resetGlobalQueueForTesting();
        TMURLCache::resetSharedCachesForTesting();
        TMURLRequest::setDeviceIdentifierSource(nullptr);
        // Tests below lower or raise the default time-out and do not restore it themselves; 30 is
        // also the value the library settings test expects.
        TMURLRequest::setDefaultTimeOutSeconds(30);
    });
    return true;
}();

// Seven days in seconds: 7 * 24 * 3600 = 604800, the same as the loader's default cache duration
// checked near the end.
constexpr double kWeek = 604800;

// Encodes a picture of one solid colour. PNG is lossless, so tests can tell from the decoded
// pixels which answer a picture came from. The cast comes before the multiplication, so the pixel
// count is computed as size_t and not as int.
std::string png(uint32_t argb, int w = 4, int h = 3) {
    auto bytes = UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb))->pngData();
    return std::string(bytes.begin(), bytes.end());
}

// The colour's top byte is the alpha, so the default is opaque. The result can still be changed
// with after() or header() before it is given to the server.
testenv::TestServer::Reply picture(uint32_t argb = 0xFF3366CC) {
    return testenv::TestServer::Reply::text(png(argb)).header("Content-Type", "image/png");
}

// Counts the callbacks of one or several loaders, so tests can both wait for a callback and prove
// that none came twice. Sharing one recorder between loaders adds their counts together; image
// then holds the picture that arrived last.
struct Recorder : TMWebImageLoaderDelegate, TMWebImageLoaderFailureDelegate {
    int finished = 0;
    int failed = 0;
    std::shared_ptr<UIImage> image;
    // One entry per failure, in order of arrival. The entry itself may be empty: a failure without
    // an error differs from no failure at all.
    std::vector<std::optional<NSError>> errors;
    void requestFinished(TMWebImageLoader* loader) override {
        ++finished;
        // Taken from the loader during the callback, so the recorder still has the picture if the
        // loader is reset or destroyed later.
        image = loader->image();
    }
    void requestFailed(const std::optional<NSError>& error) override {
        ++failed;
        errors.push_back(error);
    }
    // Waiting on this sum rather than on finished lets a failed load end the wait at once, and the
    // test then reports the wrong counter instead of a time-out.
    int calls() const { return finished + failed; }
};

// gtest builds a new fixture object for each test, so the server starts every time without routes
// and with request counts at zero.
class PictureDownload : public testing::Test {
protected:
    // Starts a load and returns without waiting. The caller has to hold on to the returned loader:
    // once it is destroyed its recorder hears nothing more, as a test below checks.
    std::shared_ptr<TMWebImageLoader> load(const std::string& path, const std::shared_ptr<Recorder>& recorder,
                                           double duration = TMWebImageLoader::kDefaultCacheDuration) {
        // The delegate is set before startLoad, so no callback can come before there is someone to
        // receive it.
        auto loader = std::make_shared<TMWebImageLoader>(server.url(path), duration);
        loader->setDelegate(recorder);
        loader->startLoad();
        return loader;
    }
    // Loads one picture and waits for its callback.
    std::shared_ptr<Recorder> loadAndWait(const std::string& path,
                                          double duration = TMWebImageLoader::kDefaultCacheDuration,
                                          std::shared_ptr<TMWebImageLoader>* keep = nullptr) {
        auto recorder = std::make_shared<Recorder>();
        auto loader = load(path, recorder, duration);
        EXPECT_TRUE(testenv::settle(0, [&] { return recorder->calls() > 0; })) << path;
        // Hands out the loader for tests that look at its request or picture afterwards. Otherwise
        // it is released on return, which is harmless here because the callback has already come.
        if (keep) *keep = loader;
        return recorder;
    }
    // Lets every transfer end and every callback arrive.
    void settle() { testenv::settle(); }

    testenv::TestServer server;
};
}  // namespace

// Proves the limit of parallel transfers from the server's side, by the times at which requests
// arrive, and not just by reading the queue's setting.
TEST_F(PictureDownload, FiftyLoadsNeverHaveMoreThanThirtyInFlight) {
    constexpr int kLoads = 50;
    constexpr double kDelay = 0.4;
    // Guards arrivals, since the server may run handlers at the same time. The lock is released
    // before the reply is built, so recording one arrival hardly delays the next.
    std::mutex mu;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    for (int i = 0; i < kLoads; ++i)
        server.on("/pic/" + std::to_string(i) + ".png", [&](const testenv::TestServer::Request&) {
            {
                std::lock_guard lk(mu);
                arrivals.push_back(std::chrono::steady_clock::now());
            }
            return picture().after(kDelay);
        });
    auto recorder = std::make_shared<Recorder>();
    std::vector<std::shared_ptr<TMWebImageLoader>> loaders;
    // Keeping the loaders in the vector keeps all fifty loads alive; one recorder for all of them
    // makes the wait a simple count up to 50.
    for (int i = 0; i < kLoads; ++i) loaders.push_back(load("/pic/" + std::to_string(i) + ".png", recorder));
    EXPECT_EQ(TMNetworkQueue::getGlobalQueue()->maxConcurrentOperationCount(), 30);
    ASSERT_TRUE(testenv::settle(0, [&] { return recorder->calls() == kLoads; }));
    EXPECT_EQ(recorder->finished, kLoads);

    // Each answer leaves the server at least kDelay after its request came in, and a waiting
    // load can only be sent once an earlier one has its answer: so no more requests than the
    // queue's slots can fall into any window of kDelay after an arrival.
    std::sort(arrivals.begin(), arrivals.end());
    ASSERT_EQ(arrivals.size(), size_t(kLoads));
    size_t most = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        // The steady clock counts in whole ticks, so the 0.4 seconds held as a double must be cast
        // to its duration type before being added.
        auto end = arrivals[i] + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(kDelay));
        // Counts the arrivals from number i up to the end of its window. With arrivals at 0.00,
        // 0.01 and 0.41 s and i = 0, the end is 0.40, upper_bound gives index 2, and 2 - 0 = 2
        // requests fall into the window.
        size_t inWindow = std::upper_bound(arrivals.begin(), arrivals.end(), end) - arrivals.begin() - i;
        // The upper bound includes arrivals exactly at the end; those are already answered.
        most = std::max(most, inWindow);
    }
    EXPECT_LE(most, 30u);
    EXPECT_GT(most, 1u);  // they did run side by side
    EXPECT_EQ(TMNetworkQueue::getGlobalQueue()->requestsCount(), 0u);
}

struct Revalidation {
    const char* validator;  // answer field that makes the copy revalidatable
    const char* value;
    const char* conditional;  // the request field that carries it back
    // Seconds for which a stored copy is used without asking the server.
    double cacheDuration;
};

// Loads one picture four times per case, and the request count tells where each came from: 1 after
// the first load, still 1 while fresh, 2 once stale, still 2 after the revalidation.
TEST_F(PictureDownload, FreshCopyIsUsedAndStaleCopyIsRevalidated) {
    const Revalidation cases[] = {
        {"ETag", "\"v1\"", "If-None-Match", TMWebImageLoader::kDefaultCacheDuration},
        {"Last-Modified", "Tue, 01 Mar 2016 08:00:00 GMT", "If-Modified-Since",
         TMWebImageLoader::kDefaultCacheDuration},
        {"ETag", "\"short\"", "If-None-Match", 60},
    };
    // Gives each case its own path, so neither the request count nor a stored copy carries over
    // from the case before.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.validator) + " for " + std::to_string(c.cacheDuration) + " s");
        const std::string path = "/fresh" + std::to_string(n++) + ".png";
        const std::string original = png(0xFF10A040);
        // The handler stays in the server after this round of the loop has ended, so it takes its
        // own copy of original; a reference would dangle.
        server.on(path, [&, original](const testenv::TestServer::Request& r) {
            // 304 is sent only when the validator comes back exactly as it was given. Any other
            // conditional request gets a red picture, which the pixel comparison below would
            // notice.
            if (r.header(c.conditional) == std::string(c.value)) return testenv::TestServer::Reply::text("", 304);
            // A changed picture would come back different: the 304 path must not use it.
            auto reply = testenv::TestServer::Reply::text(r.header(c.conditional) ? png(0xFFFF0000) : original);
            return reply.header("Content-Type", "image/png").header(c.validator, c.value);
        });

        auto first = loadAndWait(path, c.cacheDuration);
        ASSERT_EQ(first->finished, 1);
        ASSERT_EQ(server.requestCountTo(path), 1u);

        // Fresh: answered from the disk, nothing sent.
        std::shared_ptr<TMWebImageLoader> loader;
        auto second = loadAndWait(path, c.cacheDuration, &loader);
        EXPECT_EQ(second->finished, 1);
        EXPECT_EQ(server.requestCountTo(path), 1u);
        EXPECT_TRUE(loader->request()->didUseCachedResponse());
        EXPECT_EQ(second->image->pixels(), first->image->pixels());

        // Stale: asked again with the validator; the 304 reuses the stored bytes.
        yv::RunLoop::main().fastForwardBy(c.cacheDuration + 1);
        auto third = loadAndWait(path, c.cacheDuration, &loader);
        ASSERT_EQ(third->finished, 1);
        // The clock stood one second past the duration, 61 s for the 60 s case, so exactly one
        // more request must have gone out.
        ASSERT_EQ(server.requestCountTo(path), 2u);
        EXPECT_EQ(server.requestsTo(path).back().header(c.conditional), std::string(c.value));
        EXPECT_TRUE(loader->request()->didUseCachedResponse());
        // The server answered 304, but the request reports the status of the stored answer, so
        // users of the request need no special case for a revalidated copy.
        EXPECT_EQ(loader->request()->responseStatusCode(), 200);
        EXPECT_EQ(third->image->pixels(), first->image->pixels());

        // The 304 made the copy fresh again.
        yv::RunLoop::main().fastForwardBy(c.cacheDuration / 2);
        // Half a duration later the copy still counts as fresh, because its age runs from the 304.
        // In the 60 s case it is 30 s old; measured from the first answer it would be over 91 s,
        // and a third request would follow.
        auto fourth = loadAndWait(path, c.cacheDuration);
        EXPECT_EQ(fourth->finished, 1);
        EXPECT_EQ(server.requestCountTo(path), 2u);
    }
}

// The counterpart of the 304 case: the server ignores the validator and sends a full new answer,
// which must take the place of the stored picture and its ETag.
TEST_F(PictureDownload, StaleCopyIsReplacedWhenThePictureChanged) {
    // Counts the requests served, so it selects the colour and the ETag: blue with v1 for the
    // first, yellow with v2 for the second.
    int version = 0;
    server.on("/changing.png", [&](const testenv::TestServer::Request&) {
        ++version;
        return testenv::TestServer::Reply::text(png(version == 1 ? 0xFF0000FF : 0xFFFFFF00))
            .header("Content-Type", "image/png")
            .header("ETag", "\"v" + std::to_string(version) + "\"");
    });
    auto first = loadAndWait("/changing.png");
    // One second past the default duration, since these loads pass none of their own.
    yv::RunLoop::main().fastForwardBy(kWeek + 1);
    auto second = loadAndWait("/changing.png");
    ASSERT_EQ(second->finished, 1);
    EXPECT_EQ(server.requestsTo("/changing.png").back().header("If-None-Match"), std::string("\"v1\""));
    EXPECT_EQ(second->image->pixels().front(), 0xFFFFFF00u);
    auto third = loadAndWait("/changing.png");  // the new picture is the fresh copy now
    EXPECT_EQ(third->image->pixels().front(), 0xFFFFFF00u);
    EXPECT_EQ(server.requestCountTo("/changing.png"), 2u);
}

TEST_F(PictureDownload, TwoLoadersForOneAddressEachGetTheirCallback) {
    // The delay keeps the first transfer running while the second starts, so the second loader
    // cannot be served from a copy stored by the first.
    server.on("/same.png", picture().after(0.2));
    auto a = std::make_shared<Recorder>(), b = std::make_shared<Recorder>();
    auto la = load("/same.png", a), lb = load("/same.png", b);
    ASSERT_TRUE(testenv::settle(0, [&] { return a->calls() && b->calls(); }));
    EXPECT_EQ(a->finished, 1);
    EXPECT_EQ(b->finished, 1);
    EXPECT_EQ(server.requestCountTo("/same.png"), 2u);  // each sends its own request
    EXPECT_NE(la->request(), lb->request());
}

TEST_F(PictureDownload, DestroyedOrRestartedLoaderHearsNothingMore) {
    server.on("/slow.png", picture().after(0.3));
    auto gone = std::make_shared<Recorder>();
    auto loader = load("/slow.png", gone);
    // Makes sure the request has reached the server before the loader goes; otherwise the test
    // might only cover a load that was never sent.
    ASSERT_TRUE(server.waitForRequests(1));
    loader.reset();  // destroyed while its request runs

    auto restarted = std::make_shared<Recorder>();
    auto twice = load("/slow.png", restarted);
    // Holding the first request keeps it alive after the loader has replaced it, so its cancelled
    // flag can be read and its address cannot be reused by the new one.
    auto firstRequest = twice->request();
    twice->startLoad();  // cancels the first request
    EXPECT_NE(twice->request(), firstRequest);
    EXPECT_TRUE(firstRequest->isCancelled());
    ASSERT_TRUE(testenv::settle(0, [&] { return restarted->calls() > 0; }));
    // The callback awaited above may come before the abandoned transfers are over. Waiting for
    // those too is what gives the counts of zero and one their meaning.
    settle();
    EXPECT_EQ(gone->calls(), 0);
    EXPECT_EQ(restarted->finished, 1);
    EXPECT_EQ(restarted->failed, 0);

    // reset forgets the request and the picture; reset without a request keeps the picture.
    ASSERT_TRUE(twice->image());
    // Taking the request away first makes the next reset one without a request, which leaves the
    // picture alone. The reset after the new startLoad does have a request and clears both.
    twice->setRequest(nullptr);
    twice->reset();
    EXPECT_TRUE(twice->image());
    twice->startLoad();
    twice->reset();
    EXPECT_FALSE(twice->request());
    EXPECT_FALSE(twice->image());
    settle();
    EXPECT_EQ(restarted->calls(), 1);
}

// Holds every thread of the shared worker pool until opened (or destroyed), so that work
// posted meanwhile waits: the window between an answer and its decoded picture. The held tasks
// share the gate's state, which outlives the gate until the last of them has woken.
class PictureDecodeGate {
public:
    // Occupies the pool with one waiting task per thread: with four threads, four tasks. One task
    // fewer would leave a worker free to decode, and the tests would see results too early.
    PictureDecodeGate() {
        const size_t threads = yv::ParsePool::shared().threadCount();
        for (size_t i = 0; i < threads; ++i)
            yv::ParsePool::shared().post([state = state_] {
                std::unique_lock lk(state->mu);
                // The condition is checked before sleeping and after each wake-up, so a task that
                // starts after the gate was opened runs straight through, and a spurious wake-up
                // does not release a worker.
                state->cv.wait(lk, [&] { return state->open; });
            });
    }
    // Opens on every way out of the scope, including the early return of a failed ASSERT.
    // Otherwise the workers would stay blocked and later waits on the pool would never end.
    ~PictureDecodeGate() { open(); }
    void open() {
        {
            // The flag changes under the lock, so a worker that has just found it false is already
            // waiting by the time notify_all runs and cannot miss it.
            std::lock_guard lk(state_->mu);
            state_->open = true;
        }
        state_->cv.notify_all();
    }

private:
    // Held by shared_ptr from the gate and from each posted task, because a worker may still be
    // leaving the wait when the gate is destroyed.
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Stops each load between the finished transfer and the decoded picture, does something to the
// loader there, then lets the decode go on and counts the callbacks.
TEST_F(PictureDownload, PictureIsDecodedOffTheMainThreadAndOnlyForTheCurrentLoad) {
    enum class Then { Nothing, Reset, Destroy, Restart };
    const struct {
        const char* name;
        Then then;
        int finished;  // callbacks once the decode is let through
    } cases[] = {
        {"left alone", Then::Nothing, 1},
        {"reset", Then::Reset, 0},
        {"destroyed", Then::Destroy, 0},
        {"restarted", Then::Restart, 1},  // the new load's picture only
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/decode" + std::to_string(n++) + ".png";
        server.on(path, picture());
        auto recorder = std::make_shared<Recorder>();
        std::shared_ptr<TMWebImageLoader> loader;
        {
            // Made before the load starts, so that no worker can begin decoding before the checks;
            // the end of this block lets the workers go.
            PictureDecodeGate gate;
            loader = load(path, recorder);
            // Kept separately, so the wait below follows this transfer itself and not whatever
            // request the loader holds.
            auto request = loader->request();
            // Not settle(): it would wait for the held workers.
            ASSERT_TRUE(yv::RunLoop::main().runUntil([&] { return request->isFinished(); }));
            // Runs what the finished transfer left for the main thread. Without it, the checks for
            // no callback and no picture might pass just because that work had not run yet.
            yv::RunLoop::main().runUntilIdle();
            // The answer is in, but its picture waits for a worker: the main thread did not decode it.
            EXPECT_EQ(recorder->calls(), 0);
            EXPECT_FALSE(loader->image());
            switch (c.then) {
                case Then::Nothing:
                    break;
                case Then::Reset:
                    loader->reset();
                    break;
                case Then::Destroy:
                    loader.reset();
                    break;
                case Then::Restart:
                    loader->startLoad();
                    break;
            }
        }
        // Possible again now that the gate is gone: waits for the held decodes and for callbacks
        // that follow from them.
        settle();
        // In the restarted case two loads ran, so a count of 2 would mean that the abandoned
        // load's picture had been delivered as well.
        EXPECT_EQ(recorder->finished, c.finished);
        EXPECT_EQ(recorder->failed, 0);
        // Also protects the loader pointer: it is null in the destroyed case, which expects 0
        // callbacks and so skips this block.
        if (c.finished) {
            ASSERT_TRUE(recorder->image);
            EXPECT_EQ(recorder->image->pixelWidth(), 4);
            EXPECT_EQ(loader->image(), recorder->image);
        }
    }
}

// Covers answers that arrive properly but cannot become a picture. Each must give one failure,
// leave the loader without an image and stay out of the cache.
TEST_F(PictureDownload, AnswerThatIsNoPictureFailsWithoutError) {
    struct Case {
        const char* path;
        testenv::TestServer::Reply reply;
    };
    // A PNG begins with 8 bytes of signature and a 25-byte header chunk, 33 in all. Cutting at 40
    // leaves a plausible start and size but no pixel data.
    const std::string truncated = png(0xFF123456, 32, 32).substr(0, 40);
    Case cases[] = {
        {"/html.png", testenv::TestServer::Reply::text("<html><body>Please sign in</body></html>")
                          .header("Content-Type", "text/html")},
        {"/missing.png", testenv::TestServer::Reply::text("<html><body>Not found</body></html>", 404)
                             .header("Content-Type", "text/html")},
        {"/cut.png", testenv::TestServer::Reply::text(truncated).header("Content-Type", "image/png")},
        {"/text.png", testenv::TestServer::Reply::text("GIF89a? no").header("Content-Type", "image/png")},
        {"/empty.png", testenv::TestServer::Reply::text("").header("Content-Type", "image/png")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.on(c.path, c.reply);
        std::shared_ptr<TMWebImageLoader> loader;
        auto recorder = loadAndWait(c.path, kWeek, &loader);
        EXPECT_EQ(recorder->finished, 0);
        ASSERT_EQ(recorder->failed, 1);
        // The empty error separates an answer that is no picture from a failed transfer, which
        // brings an error as in the time-out test below.
        EXPECT_EQ(recorder->errors.front(), std::nullopt);
        EXPECT_FALSE(loader->image());
        // Not kept as the picture: the next load asks the server again.
        loadAndWait(c.path);
        // One request per load: 1 would mean the bad answer was reused from the cache, 3 or more
        // that it was retried like a time-out.
        EXPECT_EQ(server.requestCountTo(c.path), 2u);
    }
}

// Fills the queue with loads that will time out and checks that a picture behind them still gets
// through.
TEST_F(PictureDownload, SilentHostTimesOutAndTheQueueMovesOn) {
    // Set before the hanging loads start and raised again after them, so the short limit applies
    // to those thirty and not to the good picture.
    TMURLRequest::setDefaultTimeOutSeconds(0.3);
    server.on("/hang.png", testenv::TestServer::Reply::closing(120));  // never answers while the test runs
    server.on("/ok.png", picture());
    auto hung = std::make_shared<Recorder>();
    std::vector<std::shared_ptr<TMWebImageLoader>> loaders;
    for (int i = 0; i < 30; ++i) loaders.push_back(load("/hang.png", hung));  // every slot taken
    // The waiting picture has time enough once it gets a slot, also on a slow machine.
    TMURLRequest::setDefaultTimeOutSeconds(10);
    auto ok = std::make_shared<Recorder>();
    auto okLoader = load("/ok.png", ok);
    // The good picture can only finish if timed-out loads give their slots back; if one kept its
    // slot for good in each case, this wait would fail.
    ASSERT_TRUE(testenv::settle(0, [&] { return hung->calls() == 30 && ok->calls() == 1; }));
    EXPECT_EQ(ok->finished, 1);
    EXPECT_EQ(hung->failed, 30);
    for (const auto& e : hung->errors) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->domain, NSURLErrorDomain);
        EXPECT_EQ(e->code, NSURLErrorTimedOut);
    }
    // Every picture is tried three times (two retries after a time-out), and never more. On a
    // loaded machine a try can time out before its request has left, so the server may count
    // fewer; it may also read the last ones after their loads have given up.
    for (const auto& l : loaders) EXPECT_EQ(l->request()->attempts(), 3);
    // The result is ignored on purpose: 30 loads with 3 tries make 90 requests at most, but fewer
    // are allowed. Waiting gives late requests the chance to show up before the upper limit is
    // checked.
    testenv::settle(0, [&] { return server.requestCountTo("/hang.png") >= 90; });
    EXPECT_LE(server.requestCountTo("/hang.png"), 90u);
    EXPECT_GE(server.requestCountTo("/hang.png"), 30u);
}

TEST_F(PictureDownload, RequestsCarryThePictureAgentAndOnlyMatchingCookies) {
    // The identifier must exist before the load, since it goes into the User-Agent, and before it
    // is dereferenced below to build the expected text.
    YVStatisticsManager::defaultManager()->ensureDeviceIdentifier();
    TMURLRequest::setDeviceIdentifierSource(
        [] { return YVStatisticsManager::defaultManager()->getUUIDfromKeyChain(); });
    auto store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    auto cookie = [](std::string name, std::string domain, std::string path) {
        NSHTTPCookie c;
        c.name = std::move(name);
        c.value = "1";
        c.domain = std::move(domain);
        c.path = std::move(path);
        return c;
    };
    // Of these three cookies only this one fits the address in both host and path. The next has
    // the right host but another path, the third another domain.
    store->setCookie(cookie("pics", "127.0.0.1", "/pics"));
    store->setCookie(cookie("api", "127.0.0.1", "/front"));
    store->setCookie(cookie("elsewhere", ".example.com", "/"));
    server.on("/pics/a.png", picture().header("Set-Cookie", "seen=yes; Path=/"));

    auto recorder = loadAndWait("/pics/a.png");
    ASSERT_EQ(recorder->finished, 1);
    auto sent = server.lastRequest();
    // Compares the whole list, so an extra cookie fails the test just as a missing one does.
    EXPECT_EQ(sent.cookies, (testenv::TestServer::Fields{{"pics", "1"}}));
    const std::string id = *YVStatisticsManager::defaultManager()->getUUIDfromKeyChain();
    EXPECT_EQ(sent.header("User-Agent"), "YovenaApp/3.6.0 rv:360 (iPhone; iPhone OS 8.1; zh_CN; " + id + ")");
    bool stored = false;
    // Looks for the cookie from the answer's Set-Cookie field, which shows that the shared store
    // is written by picture loads as well as read.
    for (const auto& c : store->cookies()) stored = stored || (c.name == "seen" && c.value == "yes");
    EXPECT_TRUE(stored);
    // Pictures stay out of the answers' URL cache; they go to the picture cache folder.
    EXPECT_TRUE(std::filesystem::exists(yv::Sandbox::caches() + "/image"));
    EXPECT_TRUE(TMURLCache::sharedImageCache()->cachedResponseForURL(server.url("/pics/a.png")));
    EXPECT_FALSE(TMURLCache::sharedCache()->cachedResponseForURL(server.url("/pics/a.png")));
}

TEST(PictureAgent, VersionRuleAndMissingIdentifier) {
    struct Case {
        std::string shortVersion, buildVersion, expectedVersion;
    };
    // Two different versions give "short rv:build", two equal ones are written once, a single one
    // stands alone, and with neither the text is "(null)".
    const Case cases[] = {
        {"3.6.0", "360", "3.6.0 rv:360"}, {"3.6.0", "3.6.0", "3.6.0"}, {"", "360", "360"},
        {"3.6.0", "", "3.6.0"},           {"", "", "(null)"},
    };
    TMURLRequest::setDeviceIdentifierSource([] { return std::optional<std::string>("DEV-1"); });
    for (const auto& c : cases) {
        yv::BundleInfo::main().shortVersion = c.shortVersion;
        yv::BundleInfo::main().buildVersion = c.buildVersion;
        // The request is built but never started, so nothing has to listen at this address.
        auto request = TMURLRequest::requestWithURL("http://127.0.0.1:1/x.png");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->userAgent, "YovenaApp/" + c.expectedVersion + " (iPhone; iPhone OS 8.1; zh_CN; DEV-1)");
        EXPECT_EQ(request->requestHeaders().value("User-Agent"), request->userAgent);
    }
    TMURLRequest::setDeviceIdentifierSource(nullptr);
    // Undoes the last case, which left both versions empty; the checks that follow expect 3.6.0
    // and 360 again.
    yv::BundleInfo::resetToDefaults();
    yv::DeviceProfile::current().model = "iPad";
    yv::DeviceProfile::current().locale = "en_US";
    // With no identifier source, the place of the identifier is filled with "(null)" and not left
    // out, so the agent keeps its number of parts.
    EXPECT_EQ(TMURLRequest::requestWithURL("http://127.0.0.1:1/x.png")->userAgent,
              "YovenaApp/3.6.0 rv:360 (iPad; iPhone OS 8.1; en_US; (null))");
    EXPECT_EQ(TMURLRequest::requestWithURL(""), nullptr);
}

// First checks what a plain request starts with, then which of these settings a loader replaces
// with its own.
TEST(PictureRequest, LibrarySettingsAndLoaderSettings) {
    auto request = TMURLRequest::requestWithURL("http://127.0.0.1:1/x.png");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timeOutSeconds, 30);
    EXPECT_EQ(request->numberOfTimesToRetryOnTimeout, 1);
    EXPECT_EQ(request->secondsToCache, 604800);
    EXPECT_EQ(request->cacheStoragePolicy, TMCacheStoragePolicy::Permanent);
    EXPECT_EQ(request->downloadCache, TMURLCache::sharedCache());
    EXPECT_EQ(request->defaultResponseEncoding, "UTF-8");
    EXPECT_TRUE(request->useCookiePersistence);
    EXPECT_EQ(TMURLCache::sharedCache()->storagePath(), yv::Sandbox::caches() + "/yvCache");
    EXPECT_EQ(TMURLCache::sharedImageCache()->storagePath(), yv::Sandbox::caches() + "/image");
    // Repeated calls must return the same object, not just an equal one; the loader's request is
    // compared with this pointer below.
    EXPECT_EQ(TMURLCache::sharedImageCache(), TMURLCache::sharedImageCache());

    // The loader's own settings replace retries, duration and cache.
    auto loader = std::make_shared<TMWebImageLoader>(std::string("http://127.0.0.1:1/x.png"), 3600);
    loader->startLoad();
    // startLoad creates the request at once, so its settings can be read without running the run
    // loop.
    ASSERT_TRUE(loader->request());
    EXPECT_EQ(loader->request()->numberOfTimesToRetryOnTimeout, 2);
    EXPECT_EQ(loader->request()->secondsToCache, 3600);
    EXPECT_EQ(loader->request()->downloadCache, TMURLCache::sharedImageCache());
    EXPECT_EQ(loader->request()->delegate().get(), loader.get());
    // Ends the load to the dummy address, so that it does not count as a request in the queue when
    // the test checks for zero at the end.
    loader->reset();
    EXPECT_EQ(std::make_shared<TMWebImageLoader>(std::string("x"))->cacheDuration(), 604800);

    // No address, or no valid one: nothing is made or sent.
    for (std::optional<std::string> uri :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("not an address")}) {
        auto none = std::make_shared<TMWebImageLoader>(uri);
        none->startLoad();
        EXPECT_FALSE(none->request());
    }
    // The queue refuses the same request twice and nothing at all for no request.
    TMNetworkQueue::addReuqestToGlobalQueue(nullptr);
    EXPECT_EQ(TMNetworkQueue::getGlobalQueue()->requestsCount(), 0u);
}

TEST(PictureCache, StoresOnlyWhatMayBeKeptAndKeepsItAcrossLaunches) {
    const std::string folder = yv::Sandbox::caches() + "/probe";
    auto cache = std::make_shared<TMURLCache>(folder);
    const std::vector<uint8_t> bytes{1, 2, 3};
    struct Case {
        int64_t status;
        yv::HTTPHeaderFields headers;
        bool kept;
    };
    // Of the statuses tried only 200 is kept, and then only without a ban on storing. The
    // directive is found inside a list and in any case of letters, as "private, No-Cache" shows.
    const Case cases[] = {
        {200, {}, true},
        {200, {{"Cache-Control", "max-age=60"}}, true},
        {200, {{"Cache-Control", "no-store"}}, false},
        {200, {{"Cache-Control", "private, No-Cache"}}, false},
        {200, {{"Pragma", "no-cache"}}, false},
        {404, {}, false},
        {206, {}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The first case becomes /p0, which is stored permanently and used again below to check
        // the next launch.
        const std::string url = "http://127.0.0.1/p" + std::to_string(n++);
        EXPECT_EQ(cache->storeResponse(url, c.status, c.headers, bytes, 60, TMCacheStoragePolicy::Permanent), c.kept)
            << url;
        // The return value and a later lookup must agree: a refused answer must not be found, an
        // accepted one must be readable straight away.
        EXPECT_EQ(cache->cachedResponseForURL(url).has_value(), c.kept) << url;
    }
    cache->storeResponse("http://127.0.0.1/session", 200, {{"ETag", "\"s\""}}, bytes, 60,
                         TMCacheStoragePolicy::SessionDuration);
    auto stored = cache->cachedResponseForURL("http://127.0.0.1/session");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, bytes);
    EXPECT_TRUE(stored->isFreshAt(NSDateNow()));
    // The answer was stored for 60 seconds, so 61 seconds from now it is stale, though still there
    // to be revalidated.
    EXPECT_FALSE(stored->isFreshAt(NSDateNow() + std::chrono::seconds(61)));
    EXPECT_EQ(TMURLCache::conditionalRequestHeaders(*stored).value("If-None-Match"), "\"s\"");

    // The next launch: permanent answers are there, the session's are gone.
    cache.reset();
    // A second cache object on the same folder plays the part of the next launch; it can know only
    // what the first one left on disk.
    auto again = std::make_shared<TMURLCache>(folder);
    EXPECT_TRUE(again->cachedResponseForURL("http://127.0.0.1/p0"));
    EXPECT_FALSE(again->cachedResponseForURL("http://127.0.0.1/session"));
    again->removeCachedDataForURL("http://127.0.0.1/p0");
    EXPECT_FALSE(again->cachedResponseForURL("http://127.0.0.1/p0"));
}

// Downloads store in the background: readers see the answer at once, the files follow on a
// worker, and whatever happens to the URL afterwards (a newer answer, a removal, a revalidation,
// a cleared store) is what the files end with.
TEST(PictureCache, BackgroundStoresAreSeenAtOnceAndLandInOrder) {
    const std::string folder = yv::Sandbox::caches() + "/background";
    // The same address serves every case, which is why the folder is emptied at the start of each
    // round.
    const std::string url = "http://127.0.0.1/bg.png";
    const std::vector<uint8_t> first{1}, second{2, 2};
    enum class Then { Nothing, StoreAgain, Remove, Revalidate, Clear };
    const struct {
        const char* name;
        Then then;
        std::optional<std::vector<uint8_t>> onDisk;  // the body a new cache reads afterwards
        // The ETag expected in the files. It is null where nothing should be left, and those cases
        // leave the loop before it is compared.
        const char* etag;
    } cases[] = {
        {"stored", Then::Nothing, first, "\"a\""},        {"stored again", Then::StoreAgain, second, "\"b\""},
        {"removed", Then::Remove, std::nullopt, nullptr}, {"revalidated", Then::Revalidate, first, "\"c\""},
        {"cleared", Then::Clear, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        auto cache = std::make_shared<TMURLCache>(folder);
        {
            PictureDecodeGate gate;  // the workers wait: nothing is written yet
            // A refused answer is reported at once even with all workers held, so the decision
            // does not depend on the background write.
            EXPECT_FALSE(cache->storeResponseInBackground(url, 404, {}, first, 60, TMCacheStoragePolicy::Permanent));
            ASSERT_TRUE(cache->storeResponseInBackground(url, 200, {{"ETag", "\"a\""}}, first, 60,
                                                         TMCacheStoragePolicy::Permanent));
            auto seen = cache->cachedResponseForURL(url);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->data, first);
            EXPECT_TRUE(seen->isFreshAt(NSDateNow()));
            // The body file is named after the MD5 of the address. Its absence proves that the
            // answer just found came from memory.
            EXPECT_FALSE(std::filesystem::exists(folder + "/PermanentStore/" + *stringFromMD5(url) + ".body"));
            switch (c.then) {
                case Then::Nothing:
                    break;
                case Then::StoreAgain:
                    // Two writes for one address are now outstanding; the files must end with the
                    // second body and its ETag, not a mix of both.
                    cache->storeResponseInBackground(url, 200, {{"ETag", "\"b\""}}, second, 60,
                                                     TMCacheStoragePolicy::Permanent);
                    break;
                case Then::Remove:
                    // The first write has not run yet. It must not bring the files back after the
                    // removal; the same holds for the cleared store.
                    cache->removeCachedDataForURL(url);
                    break;
                case Then::Revalidate:
                    // Works on an answer that has not reached the disk: the body stays the first
                    // one, while the new ETag must arrive in the files too.
                    ASSERT_TRUE(cache->updateAfterNotModified(url, {{"ETag", "\"c\""}}, 60));
                    break;
                case Then::Clear:
                    cache->clearCachedResponsesForStoragePolicy(TMCacheStoragePolicy::Permanent);
                    break;
            }
            // Readers must already see the final state while the gate is still shut, before any
            // file has changed.
            auto now = cache->cachedResponseForURL(url);
            EXPECT_EQ(now.has_value(), c.onDisk.has_value());
            if (now && c.onDisk) {
                EXPECT_EQ(now->data, *c.onDisk);
            }
        }
        // The gate opened at the end of the block above; waiting here lets all outstanding file
        // work finish before the folder is read.
        yv::ParsePool::shared().waitUntilIdle();
        cache.reset();
        auto again = std::make_shared<TMURLCache>(folder);  // reads the files only
        auto stored = again->cachedResponseForURL(url);
        // Presence is checked before the early continue, so a file that should be gone fails here
        // and one that is missing cannot slip through.
        ASSERT_EQ(stored.has_value(), c.onDisk.has_value());
        if (!stored) continue;
        EXPECT_EQ(stored->data, *c.onDisk);
        EXPECT_EQ(stored->headers.value("ETag"), c.etag);
    }
}
