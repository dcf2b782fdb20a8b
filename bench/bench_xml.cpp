// Reading an answer of nested lists into models, next to expat alone on the same bytes with
// empty handlers. The side-by-side benchmarks run both in every iteration and print their ratio
// and each side's CPU nanoseconds per byte at 100 kB, 1 MB and 10 MB: the reader's cost is meant
// to be linear in the answer's size, so its cost per byte is the same at every size.
// Run: build/bench/bench_xml --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "bench/SideBySide.h"

namespace {

class BUser : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> nick;
    int64_t level = 0;
    bool vip = false;
    TM_SERIALIZABLE(BUser)
};
// clang-format off
TM_PROPERTIES(BUser, TM_OF(dataID, "NSString*"), TM_OF(nick, "NSString*"), TM_OF(level, "NSInteger"),
              TM_OF(vip, "BOOL"))
// clang-format on

class BReply : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> content;
    int64_t agree = 0;
    std::shared_ptr<BUser> user;
    std::vector<std::string> pic;
    TM_SERIALIZABLE(BReply)
};
// clang-format off
TM_PROPERTIES(BReply, TM_OF(dataID, "NSString*"), TM_OF(content, "NSString*"), TM_OF(agree, "NSInteger"),
              TM_OF(user, "BUser*"), TM_LIST_OF(pic, "NSString"))
// clang-format on

class BQuestion : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> title;
    std::optional<std::string> content;
    double score = 0;
    int64_t answercount = 0;
    bool solved = false;
    std::optional<NSDate> time;
    std::shared_ptr<BUser> user;
    std::vector<std::shared_ptr<BReply>> answer;
    TM_SERIALIZABLE(BQuestion)
};
// clang-format off
TM_PROPERTIES(BQuestion, TM_OF(dataID, "NSString*"), TM_OF(title, "NSString*"), TM_OF(content, "NSString*"),
              TM_OF(score, "CGFloat"), TM_OF(answercount, "NSInteger"), TM_OF(solved, "BOOL"),
              TM_OF(time, "NSDate*"), TM_OF(user, "BUser*"), TM_LIST_OF(answer, "BReply*"))
// clang-format on

class BResult : public TMSerializable {
public:
    int64_t status = 0;
    std::optional<std::string> message;
    TM_SERIALIZABLE(BResult)
};
// clang-format off
TM_PROPERTIES(BResult, TM_OF(status, "NSInteger"), TM_OF(message, "NSString*"))
// clang-format on

class BAnswer : public TMSerializable {
public:
    std::shared_ptr<BResult> result;
    int64_t total = 0;
    std::vector<std::shared_ptr<BQuestion>> question;
    TM_SERIALIZABLE(BAnswer)
};
// clang-format off
TM_PROPERTIES(BAnswer, TM_OF(result, "BResult*"), TM_OF(total, "NSInteger"), TM_LIST_OF(question, "BQuestion*"))
// clang-format on

void registerModels() {
    static bool done = [] {
        for (const TMClassInfo* c : {&BUser::classInfo(), &BReply::classInfo(), &BQuestion::classInfo(),
                                     &BResult::classInfo(), &BAnswer::classInfo()})
            TMClassRegistry::registerClass(*c);
        return true;
    }();
    (void)done;
}

// About `size` bytes: questions with a user and a list of answers, each with a user and pictures.
const std::string& answerBytes(bool withDates, size_t size = 1024 * 1024) {
    static std::map<std::pair<bool, size_t>, std::string> made;
    std::string& out = made[{withDates, size}];
    if (!out.empty()) return out;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer><result><status>0</status><message></message></result>";
    int q = 0;
    while (out.size() < size) {
        out += "\n<question id=\"" + std::to_string(100000 + q) + "\"><title>怎样才能学好数学？第" + std::to_string(q) +
               "题</title><content>想知道有什么好的方法 &amp; 经验，谢谢大家 &lt;急&gt;</content><score>" +
               std::to_string(q % 50) + ".5</score><answercount>3</answercount><solved>" + (q % 2 ? "true" : "false") +
               "</solved>";
        if (withDates) out += "<time>2014-03-05 12:" + std::to_string(10 + q % 50) + ":00</time>";
        out += "<user id=\"u" + std::to_string(q) + "\"><nick>用户" + std::to_string(q) +
               "</nick><level>7</level><vip>true</vip></user>";
        for (int a = 0; a < 3; ++a) {
            out += "<answer id=\"a" + std::to_string(a) +
                   "\"><content>多做练习，认真听讲，总结错题。</content><agree>" + std::to_string(a * 3) +
                   "</agree><user id=\"v" + std::to_string(a) + "\"><nick>答主" + std::to_string(a) +
                   "</nick><level>3</level></user><pic>abcdefg1234" + std::to_string(a) +
                   "</pic><pic>hijklmn5678</pic><unknown><x>skip</x></unknown></answer>";
        }
        out += "</question>";
        ++q;
    }
    out += "<total>" + std::to_string(q) + "</total></answer>";
    return out;
}

void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

void parseWithExpat(const std::string& xml) {
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, noStart, noEnd);
    XML_SetCharacterDataHandler(p, noText);
    auto status = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1);
    benchmark::DoNotOptimize(status);
    XML_ParserFree(p);
}

// The answer read into new models as a provider does: the application's shared formatter for
// its answers' dates.
size_t readIntoModels(const std::string& xml, const std::shared_ptr<TMXMLSerializer>& serializer) {
    auto answer = std::make_shared<BAnswer>();
    if (serializer->deserializeIntoObject(xml, *answer)) return 0;
    return answer->question.size();
}

std::shared_ptr<TMXMLSerializer> answerSerializer() {
    registerModels();
    auto serializer = TMXMLSerializer::createWithRootObjectClass(BAnswer::classInfo());
    serializer->setTmDateFormatter(yv::DateFormatter::shared("yyyy-MM-dd HH:mm:ss", "GMT+8", "en_US"));
    return serializer;
}

void expatAlone(benchmark::State& state, bool withDates) {
    const std::string& xml = answerBytes(withDates);
    for (auto _ : state) parseWithExpat(xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
    state.counters["bytes"] = static_cast<double>(xml.size());
}

void intoModels(benchmark::State& state, bool withDates) {
    const std::string& xml = answerBytes(withDates);
    auto serializer = answerSerializer();
    size_t questions = 0;
    for (auto _ : state) {
        questions = readIntoModels(xml, serializer);
        if (!questions) state.SkipWithError("the answer did not read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
    state.counters["questions"] = static_cast<double>(questions);
}

void BM_ExpatEmptyHandlers(benchmark::State& s) { expatAlone(s, false); }
void BM_ReadIntoModels(benchmark::State& s) { intoModels(s, false); }
void BM_ExpatEmptyHandlers_WithDates(benchmark::State& s) { expatAlone(s, true); }
void BM_ReadIntoModels_WithDates(benchmark::State& s) { intoModels(s, true); }

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// Both sides in every iteration, timed apart (bench/SideBySide.h), on an answer of `size`
// bytes. Besides the side-by-side counters: each side's CPU nanoseconds per byte
// ("models_ns_B", "expat_ns_B") and minor page faults per iteration ("models_flt", "expat_flt"):
// memory the allocator gave back to the system after one read and takes again for the next.
void sideBySide(benchmark::State& state, size_t size) {
    const std::string& xml = answerBytes(true, size);
    auto serializer = answerSerializer();
    long modelFaults = 0, expatFaults = 0;
    benchside::run(
        state, "models", "expat",
        [&] {
            const long f0 = minorFaults();
            if (!readIntoModels(xml, serializer)) state.SkipWithError("the answer did not read");
            modelFaults += minorFaults() - f0;
        },
        [&] {
            const long f0 = minorFaults();
            parseWithExpat(xml);
            expatFaults += minorFaults() - f0;
        });
    const double iterations = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(xml.size());
    state.counters["models_ns_B"] = state.counters["models_ms"] * 1e6 / bytes;
    state.counters["expat_ns_B"] = state.counters["expat_ms"] * 1e6 / bytes;
    state.counters["models_flt"] = static_cast<double>(modelFaults) / iterations;
    state.counters["expat_flt"] = static_cast<double>(expatFaults) / iterations;
}

void BM_SideBySide_100kBWithDates_ModelsVsExpat(benchmark::State& s) { sideBySide(s, 100 * 1024); }
void BM_SideBySide_1MBWithDates_ModelsVsExpat(benchmark::State& s) { sideBySide(s, 1024 * 1024); }
void BM_SideBySide_10MBWithDates_ModelsVsExpat(benchmark::State& s) { sideBySide(s, 10 * 1024 * 1024); }

}  // namespace

BENCHMARK(BM_SideBySide_100kBWithDates_ModelsVsExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySide_1MBWithDates_ModelsVsExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySide_10MBWithDates_ModelsVsExpat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatEmptyHandlers_WithDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoModels_WithDates)->Unit(benchmark::kMillisecond);
