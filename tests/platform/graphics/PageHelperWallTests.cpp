// The page helper's wall, tried from inside: the helper's test build (yv-page-helper-probes, the
// same helper with PageHelperProbes.h), started as the web view starts every helper, makes each
// call the wall refuses and says what came of it.
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/ProgramFolders.h"
#include "platform/graphics/HTMLPageEngine.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A helper of the test build, started and ended as the web view starts and ends its own.
struct ProbedHelper {
    yv::HTMLPageProcess::Started started;
    ProbedHelper() {
        // The test's own thread blocks and ignores signals the helper must not inherit.
        sigset_t blocked, before;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &blocked, &before);
        struct sigaction ignore = {}, interrupt = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &interrupt);
        started = yv::HTMLPageProcess::startHelper(yv::ProgramFolders::current().helpers + "/yv-page-helper-probes",
                                                   yv::HTMLPageProcess::Limits{});
        sigaction(SIGINT, &interrupt, nullptr);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~ProbedHelper() { end(); }
    int end() {
        if (started.fd >= 0) ::close(started.fd);
        started.fd = -1;
        const int status = yv::HTMLPageProcess::endHelper(started.pid);
        started.pid = -1;
        return status;
    }

    bool send(const std::string& request) {
        const uint32_t size = static_cast<uint32_t>(request.size());
        std::string bytes(reinterpret_cast<const char*>(&size), sizeof size);
        bytes += request;
        return ::write(started.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The answer, or nothing once the helper has gone. The bound only guards against a hang: the
    // probes take milliseconds.
    std::optional<std::string> answer() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::string bytes;
        uint32_t size = 0;
        while (bytes.size() < sizeof size || bytes.size() < sizeof size + size) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            pollfd p{started.fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 1000);
            if (ready < 0 && errno != EINTR) return std::nullopt;
            if (ready <= 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(started.fd, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            bytes.append(chunk, static_cast<size_t>(n));
            if (bytes.size() >= sizeof size) std::memcpy(&size, bytes.data(), sizeof size);
        }
        return bytes.substr(sizeof size);
    }
};

std::map<std::string, std::string> statusOf(pid_t pid) {
    std::map<std::string, std::string> fields;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto value = line.find_first_not_of(" \t", colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

// The processes of process group `group` that have not ended (zombies have).
int livingMembersOf(pid_t group) {
    int living = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        // After the command's closing parenthesis: state, parent, process group.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        long parent = 0, processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != 'Z' && state != 'X') ++living;
    }
    return living;
}

// Whether this kernel lets a process like the test make a user and a network namespace (then the
// helper must have them) and which Landlock it has.
bool kernelGivesNamespaces() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::unshare(CLONE_NEWUSER) == 0 && ::unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
long kernelLandlockAbi() {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 0 ? 0 : abi;
}

}  // namespace

// Each call a page engine taken over would make to reach out, change a file, start or trace a
// process or signal the application is refused from inside the walled helper, nothing appears on
// disk, and the helper still starts threads and lays out a page afterwards.
TEST(PageHelperWall, EveryForbiddenCallIsRefusedFromInside) {
    const std::string dir = testenv::sandbox() + "/wall";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/kept") << "kept\n";
    ::chmod((dir + "/kept").c_str(), 0600);

    ProbedHelper helper;
    ASSERT_GT(helper.started.pid, 0);
    ASSERT_TRUE(helper.send("wall-probe " + dir));
    const auto answer = helper.answer();
    ASSERT_TRUE(answer) << "the helper went while probing";
    std::map<std::string, std::string> results;
    std::istringstream lines(*answer);
    std::string name, result;
    while (lines >> name && std::getline(lines, result)) results[name] = result.substr(1);

    const std::string eperm = std::to_string(EPERM), enosys = std::to_string(ENOSYS);
    const std::map<std::string, std::string> expected = {
        {"socket-inet", eperm},
        {"socket-inet6", eperm},
        {"socket-unix", eperm},
        {"socket-netlink", eperm},
        {"socketpair-unix", eperm},
        {"io_uring_setup", eperm},
        {"open-create", eperm},
        {"open-create-readonly", eperm},
        {"open-write", eperm},
        {"open-readwrite", eperm},
        {"open-append", eperm},
        {"open-truncate", eperm},
        {"open-tmpfile", eperm},
        {"open-syscall", eperm},
        {"creat", eperm},
        {"truncate", eperm},
        {"ftruncate", eperm},
        {"symlink", eperm},
        {"link", eperm},
        {"renameat2", eperm},
        {"unlink", eperm},
        {"mkdir", eperm},
        {"mknod", eperm},
        {"chmod", eperm},
        {"chown", eperm},
        {"kill-parent", eperm},
        {"kill-init", eperm},
        {"kill-group", eperm},
        {"tgkill-parent", eperm},
        {"ptrace-attach", eperm},
        {"ptrace-traceme", eperm},
        {"process_vm_readv", eperm},
        {"fork", eperm},
        {"clone-namespace", eperm},
        {"clone3", enosys},  // so that the C library falls back to clone
        {"vfork", eperm},
        {"execve", eperm},
        {"unshare", eperm},
        {"memfd_create", eperm},
        {"bpf", eperm},
        {"read-kept", "ok"},
        {"kill-self", "ok"},
        {"thread", "ok"},
    };
    for (const auto& [call, outcome] : expected) EXPECT_EQ(results[call], outcome) << call;

    // Nothing appeared, went or changed on disk.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"kept"});
    std::ifstream kept(dir + "/kept");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
    struct stat keptStat {};
    ASSERT_EQ(::stat((dir + "/kept").c_str(), &keptStat), 0);
    EXPECT_EQ(keptStat.st_mode & 07777, 0600u);

    // The wall's other parts: no privilege, no capability, a process group of its own, no signal
    // blocked and none ignored but the one the helper ignores itself (SIGPIPE), though the
    // starting thread blocked SIGTERM and ignored SIGINT.
    const auto status = statusOf(helper.started.pid);
    EXPECT_EQ(status.at("NoNewPrivs"), "1");
    EXPECT_EQ(status.at("Seccomp"), "2");
    EXPECT_EQ(status.at("CapEff"), "0000000000000000");
    EXPECT_EQ(status.at("CapPrm"), "0000000000000000");
    EXPECT_EQ(status.at("CapAmb"), "0000000000000000");
    EXPECT_EQ(status.at("SigBlk"), "0000000000000000");
    // (The C library's own real-time signals, from 32 on, are its business.)
    EXPECT_EQ(std::stoull(status.at("SigIgn"), nullptr, 16) & 0x7fffffffu, 1u << (SIGPIPE - 1));
    EXPECT_EQ(::getpgid(helper.started.pid), helper.started.pid);
    // What the kernel gives a process like this one, the helper took.
    int userNamespace = -1, networkNamespace = -1, capabilitiesDropped = -1;
    long landlockAbi = -1;
    std::istringstream(results["wall"]) >> userNamespace >> networkNamespace >> landlockAbi >> capabilitiesDropped;
    // (In the sanitizer builds a thread may be started before the helper's main, and a process of
    // more than one thread gets no user namespace: there the helper goes on without it.)
    if (!testenv::underAddressSanitizer() && !testenv::underThreadSanitizer()) {
        const bool namespaces = kernelGivesNamespaces();
        EXPECT_EQ(userNamespace, namespaces);
        EXPECT_EQ(networkNamespace, namespaces);
    }
    EXPECT_EQ(landlockAbi, kernelLandlockAbi());
    EXPECT_EQ(capabilitiesDropped, 1);
    if (userNamespace == 1) EXPECT_EQ(status.at("CapBnd"), "0000000000000000");
    if (networkNamespace == 1) {
        std::error_code unreadable;
        EXPECT_NE(std::filesystem::read_symlink("/proc/" + std::to_string(helper.started.pid) + "/ns/net", unreadable),
                  std::filesystem::read_symlink("/proc/self/ns/net"));
        EXPECT_FALSE(unreadable) << unreadable.message();
    }

    // Behind its wall the helper still lays out a page.
    yv::HTMLPageRequest page(21);
    page.open(21, "http://h/", "<p>墙后的页</p>");
    page.describe(21, {320, 480}, 320, true);
    ASSERT_TRUE(helper.send(page.bytes()));
    const auto described = helper.answer();
    ASSERT_TRUE(described);
    const auto snapshot = yv::HTMLPageSnapshot::parse(*described);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->text, "墙后的页");

    // Ended, its whole group goes: under ThreadSanitizer the group also holds the symbolizer the
    // runtime started during the warm-up. Those not the helper's own children die on their own
    // time after the kill (and linger as zombies until their new parent waits for them), so
    // this waits for them, with a bound only a hang reaches.
    const pid_t group = helper.started.pid;
    helper.end();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (livingMembersOf(group) > 0 && std::chrono::steady_clock::now() < deadline) ::sched_yield();
    EXPECT_EQ(livingMembersOf(group), 0);
}

// A call of another architecture's numbering ends the helper at once.
TEST(PageHelperWall, CallsOfAnotherArchitectureEndTheHelper) {
    for (const char* call : {"x32", "i386"}) {
        ProbedHelper helper;
        ASSERT_GT(helper.started.pid, 0);
        ASSERT_TRUE(helper.send(std::string("wall-probe-fatal ") + call));
        EXPECT_FALSE(helper.answer()) << call;
        const int ended = helper.end();
        EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGSYS) << call << " ended with status " << ended;
    }
}
