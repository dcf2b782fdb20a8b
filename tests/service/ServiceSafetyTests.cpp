// What the demo service keeps and writes down stays trustworthy: no client text starts a log
// line of its own and credentials never reach the log however they are spelled, tickets expire
// and can be revoked, a change that cannot be saved is answered as an error and undone, and a
// data folder left damaged or half-written is repaired and reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/foundation/Files.h"
#include "service/src/DemoService.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

using svctest::Client;
using svctest::Part;
using svctest::RawConnection;

namespace {

const std::vector<Part> kDemoKazelLogin = {{"type", "kazel"}, {"kzid", "kz_demo_10001"}};
constexpr int64_t kStart = 1700000000;

class ServiceSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = testenv::sandbox() + "/safety";
        startService();
    }

    void startService() {
        service.reset();
        DemoServiceOptions o;
        o.dataDir = dataDir;
        o.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(now.load())); };
        o.ticketLifetime = std::chrono::hours(1);
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        // A restart listens where the clients already point.
        port = service->start(port);
        ASSERT_GT(port, 0);
    }

    // A request exactly as written, on a connection of its own.
    int rawGet(const std::string& target) {
        RawConnection c(port);
        c.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        auto reply = c.read();
        return reply ? reply->status : 0;
    }
    size_t historySize(Client& c) {
        auto a = c.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
        return a.root && a.root->child("qhistory") ? a.root->child("qhistory")->all("question").size() : 0;
    }

    std::string dataDir;
    std::atomic<int64_t> now{kStart};
    std::unique_ptr<DemoService> service;
    int port = 0;
    svctest::LogCapture log;
};

TEST_F(ServiceSafety, ClientTextCannotForgeLogLines) {
    const std::string reports = dataDir + "/reports.log";
    auto lines = [&] {
        auto text = yv::Files::read(reports).value_or("");
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    const size_t before = lines();
    Client c(port);
    // Line breaks, a carriage return and an escape sequence, encoded and as multipart fields.
    EXPECT_EQ(
        c.get("report", {{"type", "launch\n2030-01-01 00:00:00 type=forged"}, {"subtype", "a\rb\x1b[2J"}}).status(), 0);
    EXPECT_EQ(c.post("report", {{"type", "crash\r\nforged"}, {"subtype", "x\\x0Ay"}}).status(), 0);
    EXPECT_EQ(lines(), before + 2);
    const std::string text = yv::Files::read(reports).value_or("");
    EXPECT_NE(text.find("type=launch\\x0A2030-01-01"), std::string::npos) << text;
    EXPECT_NE(text.find("subtype=a\\x0Db\\x1B[2J"), std::string::npos) << text;
    EXPECT_NE(text.find("type=crash\\x0D\\x0Aforged"), std::string::npos) << text;
    // A backslash is escaped too, so a written-out "\x0A" cannot pass for an escaped one.
    EXPECT_NE(text.find("subtype=x\\x5Cx0Ay"), std::string::npos) << text;

    // Raw control bytes in the request target reach the request log escaped.
    rawGet("/front/nosuchthing?\x01\x7f");
    for (auto& line : log.lines())
        for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << line;
    EXPECT_TRUE(log.contains("nosuchthing?\\x01\\x7F"));
}

TEST_F(ServiceSafety, CredentialsStayOutOfTheLogHoweverTheirNamesAreSpelled) {
    // Each name is read as the credential it decodes to; the value is hidden whatever its form.
    const std::vector<std::pair<std::string, std::string>> spelled = {
        {"skey", "Secret-A1"},         {"s%6Bey", "Secret-B2"},
        {"%73%6B%65%79", "Secret-C3"}, {"refresh%5Ftoken", "Secret-D4"},
        {"k%7Aid", "Secret-E5"},       {"%75in", "Secret-F6"},
        {"token", "Secret%2DG7"},      {"appledev", "Secret-H8"},
        {"union%49d", "Secret-I9"},
    };
    for (auto& [name, value] : spelled) EXPECT_EQ(rawGet("/front/user?" + name + "=" + value + "&x=1"), 200) << name;
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), spelled.size());
    for (auto& [name, value] : spelled)
        for (auto& line : lines) {
            EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
            EXPECT_EQ(line.find(value), std::string::npos) << line;
        }
    EXPECT_TRUE(log.contains("s%6Bey=***&x=1")) << "the rest of the target stays readable";
}

TEST_F(ServiceSafety, TicketsExpireAndSignOutRevokes) {
    Client first(port);
    ASSERT_EQ(first.signIn(kDemoKazelLogin).status(), 0);
    now += 3599;
    EXPECT_EQ(first.get("user").status(), 0) << "valid up to its lifetime";
    now += 1;
    EXPECT_EQ(first.get("user").status(), 102) << "and not a second longer";

    Client kept(port), leaving(port);
    ASSERT_EQ(kept.signIn(kDemoKazelLogin).status(), 0);
    ASSERT_EQ(leaving.signIn(kDemoKazelLogin).status(), 0);
    EXPECT_EQ(leaving.get("logout").status(), 0);
    EXPECT_EQ(leaving.get("user").status(), 102) << "a revoked ticket";
    EXPECT_EQ(leaving.get("logout").status(), 102);
    EXPECT_EQ(kept.get("user").status(), 0) << "other sessions of the account stay";
    EXPECT_EQ(Client(port).get("logout").status(), 101);

    // Revocations and expiry survive a restart.
    startService();
    EXPECT_EQ(kept.get("user").status(), 0);
    EXPECT_EQ(leaving.get("user").status(), 102);
    EXPECT_EQ(first.get("user").status(), 102);

    // Many sign-ins in one second: the oldest tickets go first.
    std::vector<std::unique_ptr<Client>> burst;
    for (int i = 0; i < 25; ++i) {
        burst.push_back(std::make_unique<Client>(port));
        ASSERT_EQ(burst.back()->signIn(kDemoKazelLogin).status(), 0);
    }
    EXPECT_EQ(kept.get("user").status(), 102) << "older than the burst";
    for (int i = 0; i < 25; ++i) EXPECT_EQ(burst[static_cast<size_t>(i)]->get("user").status(), i < 5 ? 102 : 0) << i;
}

TEST_F(ServiceSafety, ChangeThatCannotBeSavedIsAnsweredAsAnErrorAndUndone) {
    Client me(port);
    ASSERT_EQ(me.signIn(kDemoKazelLogin).status(), 0);
    const size_t had = historySize(me);
    // state.json cannot be replaced while a folder holds its name.
    const std::string state = dataDir + "/state.json";
    std::filesystem::remove(state);
    std::filesystem::create_directories(state + "/blocked");

    auto lost = me.post("ask", {{"title", "保存不了的问题"}});
    EXPECT_EQ(lost.http, 500);
    EXPECT_EQ(lost.status(), 500);
    EXPECT_FALSE(lost.message().empty());
    EXPECT_EQ(historySize(me), had) << "the answer said it was not kept, and it is not";
    Client late(port);
    auto noTicket = late.signIn(kDemoKazelLogin);
    EXPECT_EQ(noTicket.status(), 500);
    EXPECT_EQ(noTicket.root ? noTicket.root->child("ticket") : nullptr, nullptr);
    EXPECT_TRUE(log.contains("cannot be written"));

    std::filesystem::remove_all(state);
    EXPECT_EQ(me.post("ask", {{"title", "保存得了的问题"}}).status(), 0);
    EXPECT_EQ(historySize(me), had + 1);
    startService();
    auto after = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
    ASSERT_TRUE(after.root);
    EXPECT_NE(after.body.find("保存得了的问题"), std::string::npos);
    EXPECT_EQ(after.body.find("保存不了的问题"), std::string::npos);
}

TEST_F(ServiceSafety, DamagedStateAndInterruptedWritesAreRepairedAndReported) {
    service.reset();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir + "/pictures");
    // Left by writes of processes that are gone, and of ones that still run (process 1, this
    // one), in the names of today ("<name>.tmp-<pid>-<n>") and of earlier versions.
    const std::string mine = std::to_string(::getpid());
    const std::vector<std::pair<std::string, bool>> leftovers = {
        {"state.json.tmp-999999999", false},
        {"pictures/yvupld_1001.jpg.tmp-999999998", false},
        {"state.json.tmp-999999997-12", false},
        {"pictures/yvupld_1002.jpg.tmp-999999996-1", false},
        {"state.json.tmp-1", true},
        {"state.json.tmp-1-4", true},
        {"state.json.tmp-" + mine + "-7", true},
        {"notes.tmp-keep", true},  // not a process id: not ours to judge
        {"notes.tmp-999999995-x", true},
    };
    for (auto& [name, kept] : leftovers) ASSERT_TRUE(yv::Files::writeAtomically(dataDir + "/" + name, "partial"));
    ASSERT_TRUE(yv::Files::writeAtomically(dataDir + "/state.json", "{\"users\": {\"10001\": tru"));
    log.clear();
    startService();

    for (auto& [name, kept] : leftovers) EXPECT_EQ(std::filesystem::exists(dataDir + "/" + name), kept) << name;
    EXPECT_TRUE(log.contains("state.json.tmp-999999999, left by an interrupted write"));
    EXPECT_TRUE(log.contains("yvupld_1001.jpg.tmp-999999998, left by an interrupted write"));
    EXPECT_TRUE(log.contains("state.json.tmp-999999997-12, left by an interrupted write"));
    EXPECT_TRUE(log.contains("yvupld_1002.jpg.tmp-999999996-1, left by an interrupted write"));
    const std::string aside = dataDir + "/state.json.unreadable-" + std::to_string(kStart);
    EXPECT_EQ(yv::Files::read(aside).value_or(""), "{\"users\": {\"10001\": tru");
    EXPECT_TRUE(log.contains("state.json cannot be read; kept as " + aside));
    // The service starts over from the demo content.
    EXPECT_EQ(Client(port).get("categories").status(), 0);
    Client me(port);
    EXPECT_EQ(me.signIn(kDemoKazelLogin).status(), 0);
}

}  // namespace
