// 200 GET providers started at once against a loopback server answering 20 kB of comment XML,
// measured from the first start to the last delivered answer object: every request on its own
// manager's queue, every answer parsed on a thread of its own, delivery on the main run loop.
// Run: build/bench/bench_datalayer --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/shell/YVStatisticsManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "tests/support/TestServer.h"

namespace {

// About 20 kB: the result record and comments with one reply each.
std::string commentAnswer() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><message></message>"
        "<millis>12</millis></result>";
    // The size is tested before each append, so the answer always passes 20,000 bytes by less than
    // one comment, plus the closing tag. The ids count up from 330100, so no two comments share
    // one.
    for (int i = 0; xml.size() < 20 * 1000; ++i) {
        const std::string id = std::to_string(330100 + i);
        xml += "<comment id=\"" + id +
               "\"><time>2025-03-18 23:01:15</time><user id=\"30555\"><level>4</level>"
               "<photo>http://127.0.0.1:18080/pic/u/30555.jpg</photo><nickname>爱吃龙井虾仁</nickname>"
               "<myself>false</myself></user><content>说得很详细，收藏了！第" +
               id + "条</content><thread id=\"9" + id +
               "\"><time>2025-03-18 23:10:44</time><user id=\"20417\"><nickname>老杭州</nickname>"
               "<level>9</level></user><content>不客气，玩得开心。</content></thread></comment>";
    }
    return xml + "</yovena>";
}

// Tallies one round's outcomes. The counters are plain, unlocked integers, so both callbacks and
// the code that reads the totals must stay on the main run loop's thread.
class CountingDelegate : public TMDataProviderDelegate {
public:
    int results = 0;
    int errors = 0;
    size_t comments = 0;
    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>& result) override {
        ++results;
        // An answer of another type still counts as a result, so the wait can end, but adds no
        // comments.
        if (auto c = std::dynamic_pointer_cast<YVCommentContainerObject>(result)) comments += c->comment.size();
    }
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override { ++errors; }
};

// Members initialize in declaration order: the server exists and the answer is built before the
// constructor body uses them. The route is registered here too, so it is in place before a
// provider starts.
struct Environment {
    testenv::TestServer server;
    std::string answer = commentAnswer();

    Environment() {
        yv::RunLoop::main().adoptCurrentThreadAsMain();
        yv::Sandbox::setHome(yv::Sandbox::makeTemporaryFolder("yv-bench"));
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVSetupRequestLayer();
        YVStatisticsManager::defaultManager()->ensureDeviceIdentifier();
        server.on("/front/comments", testenv::TestServer::Reply::text(answer).header("Content-Type", "text/xml"));
    }
};

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_ConcurrentProviderGETs(benchmark::State& state) {
    // Built on the first call and kept for later ones, since the library may call this function
    // several times while settling the iteration count. Setup stays outside the timed loop.
    static Environment env;
    const int count = static_cast<int>(state.range(0));
    int64_t delivered = 0;
    int64_t failed = 0;
    uint64_t round = 0;
    for (auto _ : state) {
        ++round;
        // A new delegate each round starts the counts at zero, which the wait below relies on.
        auto delegate = std::make_shared<CountingDelegate>();
        // Holds the round's providers until the iteration ends, past the wait for their answers.
        std::vector<std::shared_ptr<YVDataProvider>> providers;
        providers.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Distinct URLs: nothing is shared between the requests of a round, or with earlier rounds.
            TMParams params{{"answerid", std::to_string(round)}, {"n", std::to_string(i)}};
            providers.push_back(
                std::make_shared<YVDataProvider>("comments", params, &YVCommentContainerObject::classInfo()));
            providers.back()->setDelegate(delegate);
            providers.back()->startRefresh();
        }
        // Errors count towards the total, so 198 results and 2 errors end the wait for 200 at once
        // instead of running into the time limit.
        const bool done =
            yv::RunLoop::main().runUntil([&] { return delegate->results + delegate->errors == count; }, 120);
        if (!done) {
            state.SkipWithError("answers did not arrive within 120 seconds");
            // SkipWithError does not leave the loop by itself. Breaking here also keeps an
            // incomplete round out of the totals.
            break;
        }
        delivered += delegate->results;
        failed += delegate->errors;
        benchmark::DoNotOptimize(delegate->comments);
    }
    yv::waitForBackgroundWork();
    // The library divides a rate counter by the elapsed time, so 400 answers in 2 seconds show as
    // 200. Failed requests are left out and reported separately.
    state.counters["requests_per_second"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["answer_bytes"] = static_cast<double>(env.answer.size());
    // A high-water mark for the whole process since it started, so setup is included and it never
    // falls between runs.
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
// Real time is used because the main thread spends much of a round waiting, which its CPU time
// would not show.
BENCHMARK(BM_ConcurrentProviderGETs)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
