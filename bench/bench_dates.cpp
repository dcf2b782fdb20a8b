// Dates in answers, side by side with baselines in the same run:
// - one date text read by the fast path and by ICU, and a formatter made against one shared;
// - a typical 10 kB question-detail answer with ten dates read into the application's models the
//   way a provider does (its formatter, a serializer, the reader), against Python's
//   C-accelerated ElementTree merely parsing the same bytes (python3, timed by its own timeit).
// Both sides are timed in CPU time (see bench/SideBySide.h).
// Run: build/bench/bench_dates --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "Yovenaiphone/data/YVDataProvider.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "bench/SideBySide.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Sandbox.h"

namespace {
constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

std::string date(int i) {
    char out[32];
    std::snprintf(out, sizeof out, "2025-03-%02d %02d:%02d:%02d", 1 + i % 28, i % 24, (i * 7) % 60, (i * 13) % 60);
    return out;
}

// About 10 kB with exactly ten dates: a question with its user, three answers, each with two
// follow-ups, and three related questions (no dates).
const std::string& questionDetail() {
    static const std::string xml = [] {
        int dates = 0;
        auto user = [](int id, const char* nick) {
            return "<user id=\"" + std::to_string(id) + "\"><level>6</level><photo>http://127.0.0.1:18080/pic/u/" +
                   std::to_string(id) + ".jpg</photo><nickname>" + nick +
                   "</nickname><numOfBestAnswers>12</numOfBestAnswers><numOfAnswers>87</numOfAnswers>"
                   "<gender>女</gender><myself>false</myself></user>";
        };
        std::string x =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<yovena><result><status>0</status><message></message>"
            "<millis>38</millis></result><question id=\"7203155\"><fake>false</fake><pv>1386</pv><solved>true"
            "</solved><score>50</score><time>" +
            date(dates++) +
            "</time><location><name>杭州市西湖区文三路</name><latitude>30.2772</latitude><longitude>120.1339"
            "</longitude></location>" +
            user(10086, "西湖边的猫") +
            "<category id=\"305\"><name>旅游</name></category><title>春天去杭州西湖，哪几个景点最值得看？</title>"
            "<content>第一次去杭州，打算周末两天都在西湖附近转转，带着老人，不想走太多路。哪几个景点最值得看？"
            "有没有推荐的路线？</content><image>5f3c9a1e0b7d4c22</image><image>8a1d2e4f6b9c0a31</image>";
        for (int a = 0; a < 3; ++a) {
            x += "<answer id=\"55012" + std::to_string(a) +
                 "\"><agreed>true</agreed><selected>false</selected><elite>true</elite><time>" + date(dates++) +
                 "</time>" + user(20417 + a, "老杭州") +
                 "<content>推荐路线：断桥残雪 → 白堤 → 平湖秋月，坐游船到三潭印月，再去苏堤春晓。苏堤有电瓶车，"
                 "老人不用走太多路。灵隐寺和雷峰塔可以放在第二天，上午人少。</content><numOfAgreements><comment>3"
                 "</comment><yes>42</yes><no>0</no></numOfAgreements>";
            for (int f = 0; f < 2; ++f)
                x += "<followUp id=\"900" + std::to_string(a * 2 + f) + "\"><ask>" + (f ? "false" : "true") +
                     "</ask><time>" + date(dates++) +
                     "</time><content>游船在哪里坐？要提前买票吗？断桥边就有码头。</content>" +
                     user(10086, "西湖边的猫") + "</followUp>";
            x += "<image>e5f6a7b8c9d0e1f2</image></answer>";
        }
        x += "<related>";
        for (int r = 0; x.size() < 10 * 1000 - 200; ++r)
            x += "<question id=\"69001" + std::to_string(r) +
                 "\"><numOfAnswers>8</numOfAnswers><numOfAgreements>15</numOfAgreements><title>"
                 "西湖一日游怎么安排最合理？</title></question>";
        x += "</related></question><wapinfo><url>http://127.0.0.1:18080/front/wap/q/7203155</url></wapinfo></yovena>";
        return x;
    }();
    return xml;
}

// CPU microseconds Python's ElementTree (C accelerated) takes to parse the bytes: the best of
// five timeit runs, timed by process time. Negative when python3 is not there.
double pythonParseMicroseconds(const std::string& xml) {
    const std::string path = yv::Sandbox::makeTemporaryFolder("yv-bench") + "/answer.xml";
    std::ofstream(path, std::ios::binary) << xml;
    const std::string command =
        "python3 -c \"import time, timeit, xml.etree.ElementTree as ET; d = open('" + path +
        "', 'rb').read(); n = 2000; "
        "print(min(timeit.repeat(lambda: ET.fromstring(d), number=n, repeat=5, timer=time.process_time)) / n * "
        "1e6)\" 2>/dev/null";
    double us = -1;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lf", &us) != 1) us = -1;
        ::pclose(p);
    }
    return us;
}
}  // namespace

static void BM_ParseOneDate_FastPath(benchmark::State& state) {
    auto f = yv::DateFormatter::shared(kPattern, "Asia/Shanghai", "zh_CN");
    for (auto _ : state) benchmark::DoNotOptimize(f->parse("2014-03-05 12:10:00"));
}
BENCHMARK(BM_ParseOneDate_FastPath);

static void BM_ParseOneDate_ICU(benchmark::State& state) {
    auto f = yv::DateFormatter::shared(kPattern, "Asia/Shanghai", "zh_CN");
    for (auto _ : state) benchmark::DoNotOptimize(f->parseWithICU("2014-03-05 12:10:00"));
}
BENCHMARK(BM_ParseOneDate_ICU);

static void BM_FormatOneDate_FastPath(benchmark::State& state) {
    auto f = yv::DateFormatter::shared(kPattern, "Asia/Shanghai", "zh_CN");
    for (auto _ : state) benchmark::DoNotOptimize(f->format(NSDateFromSeconds(1393992600)));
}
BENCHMARK(BM_FormatOneDate_FastPath);

static void BM_FormatOneDate_ICU(benchmark::State& state) {
    auto f = yv::DateFormatter::shared(kPattern, "Asia/Shanghai", "zh_CN");
    for (auto _ : state) benchmark::DoNotOptimize(f->formatWithICU(NSDateFromSeconds(1393992600)));
}
BENCHMARK(BM_FormatOneDate_ICU);

static void BM_MakeFormatter(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<yv::DateFormatter>(kPattern));
}
BENCHMARK(BM_MakeFormatter)->Unit(benchmark::kMicrosecond);

static void BM_SharedFormatter(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(yv::DateFormatter::shared(kPattern));
}
BENCHMARK(BM_SharedFormatter);

// What a provider does with one answer: it is made (with its date formatter), and the answer
// is read into a new model tree. Timed as Python's side is: the best average CPU time of
// batches (of 500 reads), so that both figures are what the work costs whatever else the
// machine is doing.
static void BM_TenKBAnswerWithTenDates_VsPythonParse(benchmark::State& state) {
    YVRegisterAllModels();
    const std::string& xml = questionDetail();
    const TMClassInfo* cls = &YVQuestionDetailContainerObject::classInfo();
    static const double pythonUs = pythonParseMicroseconds(xml);
    constexpr int kBatch = 500;
    double bestUs = 0;
    int inBatch = 0;
    double batchStart = benchside::threadCPUms();
    for (auto _ : state) {
        auto provider = std::make_shared<YVDataProvider>("/front/question/detail", TMParams{}, cls);
        std::optional<NSError> error;
        auto object = TMReadAnswer(cls, xml, provider->dateFormatter(), error);
        if (error || !object) state.SkipWithError("the answer did not read");
        benchmark::DoNotOptimize(object);
        if (++inBatch == kBatch) {
            double us = (benchside::threadCPUms() - batchStart) * 1e3 / kBatch;
            bestUs = bestUs > 0 ? std::min(bestUs, us) : us;
            inBatch = 0;
            batchStart = benchside::threadCPUms();
        }
    }
    state.counters["bytes"] = static_cast<double>(xml.size());
    state.counters["best_us"] = bestUs;
    state.counters["python_parse_us"] = pythonUs;
    // Below 1: faster than Python merely parsing the bytes.
    state.counters["ratio_vs_python"] = pythonUs > 0 && bestUs > 0 ? bestUs / pythonUs : 0;
}
BENCHMARK(BM_TenKBAnswerWithTenDates_VsPythonParse)->Unit(benchmark::kMicrosecond);
