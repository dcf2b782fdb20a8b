// Damaged and wrongly typed store files: the store never throws or aborts, starts empty, sets
// the file aside unchanged (renamed, never overwritten) and reports it once; the next write
// makes a new file. Also the concurrency of user defaults' synchronize.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/DamagedFileReports.h"

using nlohmann::json;

namespace {
// Texts no store of JSON can use: not JSON at all, cut off, binary, or JSON of the wrong kind.
const char* const kDamagedTexts[] = {
    "{\"half\": tru", "", "\x89PNG\r\n\x1a\n\xff\xfe", "[1, 2]", "\"text\"", "42", "null"};

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

unsigned mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
}  // namespace

TEST(StoreDamage, UserDefaultsSetADamagedFileAsideAndStartEmpty) {
    for (const char* damaged : kDamagedTexts) {
        testenv::DamagedFileReports capture;
        const std::string path = NSUserDefaults::standardUserDefaults().filePath();
        std::filesystem::remove(path + ".damaged");
        NSUserDefaults::resetStandardUserDefaults();
        writeFile(path, damaged);
        auto& defaults = NSUserDefaults::standardUserDefaults();
        EXPECT_FALSE(defaults.objectForKey("half").has_value()) << damaged;
        EXPECT_FALSE(defaults.boolForKey("other")) << damaged;  // a second read: no second report
        ASSERT_EQ(capture.reports.size(), 1u) << damaged;
        EXPECT_EQ(capture.reports[0].store, "NSUserDefaults");
        EXPECT_EQ(capture.reports[0].setAsidePath, path + ".damaged");
        EXPECT_EQ(yv::Files::read(path + ".damaged"), damaged);

        defaults.setInteger(3, "n");
        ASSERT_TRUE(defaults.synchronize()) << damaged;
        EXPECT_EQ(yv::Files::read(path + ".damaged"), damaged);  // kept, not overwritten
        NSUserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("n"), 3) << damaged;
        EXPECT_EQ(capture.reports.size(), 1u) << damaged;
        EXPECT_EQ(mode(path), 0600u);
    }
}

TEST(StoreDamage, ASecondDamagedFileIsSetAsideBesideTheFirst) {
    testenv::DamagedFileReports capture;
    const std::string path = NSUserDefaults::standardUserDefaults().filePath();
    for (const char* damaged : {"first {", "second {"}) {
        NSUserDefaults::resetStandardUserDefaults();
        writeFile(path, damaged);
        NSUserDefaults::standardUserDefaults().objectForKey("k");
    }
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1].setAsidePath, path + ".damaged-2");
    EXPECT_EQ(yv::Files::read(path + ".damaged"), "first {");
    EXPECT_EQ(yv::Files::read(path + ".damaged-2"), "second {");
}

TEST(StoreDamage, UserDefaultsAnswerWronglyTypedValuesWithoutThrowing) {
    const std::string path = NSUserDefaults::standardUserDefaults().filePath();
    NSUserDefaults::resetStandardUserDefaults();
    writeFile(path, R"({"date": {"$date": "soon"}, "far": {"$date": 1e300}, "data": {"$data": 42},
                        "dict": {"$date": 1}, "list": "x", "text": [1], "flag": {"a": 1}})");
    testenv::DamagedFileReports capture;
    auto& d = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(d.dateForKey("date").has_value());
    EXPECT_EQ(d.dateForKey("far"), NSDateDistantFuture());
    EXPECT_FALSE(d.dataForKey("data").has_value());
    EXPECT_FALSE(d.dictionaryForKey("dict").has_value());
    EXPECT_FALSE(d.arrayForKey("list").has_value());
    EXPECT_FALSE(d.stringForKey("text").has_value());
    EXPECT_FALSE(d.boolForKey("flag"));
    EXPECT_EQ(d.integerForKey("flag"), 0);
    EXPECT_TRUE(capture.reports.empty());
    // Text that is not UTF-8 is written (with replacement characters), never thrown.
    d.setString(std::string("caf\xE9"), "latin1");
    EXPECT_TRUE(d.synchronize());
}

TEST(StoreDamage, KeychainSetsADamagedFileAsideAndReportsItemsThatAreNotText) {
    for (const char* damaged : kDamagedTexts) {
        testenv::DamagedFileReports capture;
        const std::string path = yv::Keychain::filePath();
        std::filesystem::remove(path + ".damaged");
        writeFile(path, damaged);
        EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value()) << damaged;
        EXPECT_FALSE(yv::Keychain::password("svc", "other").has_value()) << damaged;
        ASSERT_EQ(capture.reports.size(), 1u) << damaged;
        EXPECT_EQ(capture.reports[0].store, "Keychain");
        ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "new")) << damaged;
        EXPECT_EQ(yv::Files::read(path + ".damaged"), damaged);  // the write made a new file
        EXPECT_EQ(yv::Keychain::password("svc", "acct"), "new");
        EXPECT_EQ(mode(path), 0600u);
        EXPECT_EQ(capture.reports.size(), 1u);
        std::filesystem::remove(path);
    }

    // Entries that are not text items are reported, the file as it was kept aside beside it, and
    // the items are written back without them: the report comes once.
    testenv::DamagedFileReports capture;
    const std::string path = yv::Keychain::filePath();
    std::filesystem::remove(path + ".damaged");
    const std::string text = R"({"[\"svc\",\"acct\"]": 42, "[\"svc\",\"b\"]": "kept", "x": "no item"})";
    writeFile(path, text);
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    EXPECT_EQ(yv::Keychain::password("svc", "b"), "kept");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].store, "Keychain");
    EXPECT_EQ(capture.reports[0].reason, "2 entries that are not a text item");
    EXPECT_EQ(capture.reports[0].setAsidePath, path + ".damaged");
    EXPECT_EQ(yv::Files::read(path + ".damaged"), text);
    EXPECT_EQ(json::parse(yv::Files::read(path).value_or("")), json::parse(R"({"[\"svc\",\"b\"]": "kept"})"));
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_FALSE(yv::Keychain::password("svc", "acct").has_value());
    EXPECT_EQ(capture.reports.size(), 1u);
    // A password that is not UTF-8 text cannot be kept in the file: refused, not thrown.
    EXPECT_FALSE(yv::Keychain::setPassword("svc", "bin", std::string("\xff\xfe", 2)));
    EXPECT_EQ(yv::Keychain::password("svc", "b"), "kept");
}

TEST(StoreDamage, ADamagedVendorIdentifierIsReportedAndKeptAside) {
    const std::string path = yv::Sandbox::library() + "/vendor-identifier";
    struct Case {
        const char* text;
        bool damaged;
    };
    for (auto c :
         {Case{"", true}, Case{"not an identifier", true}, Case{"6F9619FF-8B86-D011-B42D-00C04FC9640", true},
          Case{"6F9619FF-8B86-D011-B42D-00C04FC964ZZ", true}, Case{"6F9619FF-8B86-D011-B42D-00C04FC964FF", false},
          Case{"6F9619FF-8B86-D011-B42D-00C04FC964FF\n", false}}) {
        testenv::DamagedFileReports capture;
        std::filesystem::remove(path + ".damaged");
        writeFile(path, c.text);
        std::string id = identifierForVendor();
        EXPECT_EQ(id.size(), 36u) << c.text;
        if (c.damaged) {
            ASSERT_EQ(capture.reports.size(), 1u) << c.text;
            EXPECT_EQ(yv::Files::read(path + ".damaged"), c.text);
            EXPECT_EQ(yv::Files::read(path), id);
        } else {
            EXPECT_TRUE(capture.reports.empty()) << c.text;
            EXPECT_EQ(id, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        }
        EXPECT_EQ(identifierForVendor(), id);  // and stable afterwards, with no new report
        EXPECT_EQ(capture.reports.size(), c.damaged ? 1u : 0u);
    }
}

// Two threads change and synchronize the defaults while a third reads the file: every read
// parses, and the file ends with both threads' last values (the last synchronize wins).
TEST(StoreDamage, ConcurrentSynchronizesAlwaysLeaveAWholeFileAndTheLastWins) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    const std::string path = defaults.filePath();
    defaults.setString(std::string(4000, 'x'), "padding");  // a file large enough to be written in parts
    ASSERT_TRUE(defaults.synchronize());
    constexpr int kRounds = 200;
    std::atomic<int> writersDone{0}, unparsable{0}, reads{0};
    std::atomic<bool> failedWrite{false};
    auto writer = [&](const std::string& key) {
        for (int i = 1; i <= kRounds; ++i) {
            defaults.setInteger(i, key);
            defaults.setString(std::string(static_cast<size_t>(i % 7) * 500, key[0]), key + "-text");
            if (!defaults.synchronize()) failedWrite = true;
        }
        ++writersDone;
    };
    std::thread reader([&] {
        while (writersDone < 2) {
            auto text = yv::Files::read(path);
            ++reads;
            if (!text || json::parse(*text, nullptr, false).is_discarded()) ++unparsable;
        }
    });
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    reader.join();
    EXPECT_FALSE(failedWrite);
    EXPECT_EQ(unparsable, 0) << "of " << reads << " reads";
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("a"), kRounds);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("b"), kRounds);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}
