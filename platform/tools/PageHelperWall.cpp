#include "platform/tools/PageHelperWall.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace yv::pagewall {
namespace {

// The system's headers may be older than the kernel: Landlock's later parts are spelled out here
// (their values are the kernel's ABI and never change).
struct LandlockRulesetAttr {
    uint64_t handledAccessFs = 0;
    uint64_t handledAccessNet = 0;  // ABI 4
    uint64_t scoped = 0;            // ABI 6
};
constexpr uint64_t kFsExecute = 1ull << 0;
constexpr uint64_t kFsWriteFile = 1ull << 1;
constexpr uint64_t kFsRemoveDir = 1ull << 4;
constexpr uint64_t kFsRemoveFile = 1ull << 5;
constexpr uint64_t kFsMakeChar = 1ull << 6;
constexpr uint64_t kFsMakeDir = 1ull << 7;
constexpr uint64_t kFsMakeReg = 1ull << 8;
constexpr uint64_t kFsMakeSock = 1ull << 9;
constexpr uint64_t kFsMakeFifo = 1ull << 10;
constexpr uint64_t kFsMakeBlock = 1ull << 11;
constexpr uint64_t kFsMakeSym = 1ull << 12;
constexpr uint64_t kFsRefer = 1ull << 13;     // ABI 2
constexpr uint64_t kFsTruncate = 1ull << 14;  // ABI 3
constexpr uint64_t kFsIoctlDev = 1ull << 15;  // ABI 5
constexpr uint64_t kNetBindTcp = 1ull << 0;   // ABI 4
constexpr uint64_t kNetConnectTcp = 1ull << 1;
constexpr uint64_t kScopeAbstractUnixSocket = 1ull << 0;  // ABI 6
constexpr uint64_t kScopeSignal = 1ull << 1;

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A user namespace of the helper's own, its ids mapped to themselves (so that what asks who the
// user is gets the same answer), then a network namespace inside it.
void unshareNamespaces(Raised& raised, std::FILE* log) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER) != 0) {
        std::fprintf(log, "yv-page-helper: no user namespace (%s)\n", std::strerror(errno));
    } else {
        raised.userNamespace = true;
        if (!writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            std::fprintf(log, "yv-page-helper: user namespace without its ids mapped (%s)\n", std::strerror(errno));
    }
    if (::unshare(CLONE_NEWNET) != 0)
        std::fprintf(log, "yv-page-helper: no network namespace (%s)\n", std::strerror(errno));
    else
        raised.networkNamespace = true;
}

// Every access that changes the file system, runs a program or reaches out is handled and none
// is granted by a rule, so reading is all that is left.
void restrictFileSystem(Raised& raised, std::FILE* log) {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        std::fprintf(log, "yv-page-helper: no Landlock (%s)\n", std::strerror(errno));
        return;
    }
    LandlockRulesetAttr attr;
    attr.handledAccessFs = kFsExecute | kFsWriteFile | kFsRemoveDir | kFsRemoveFile | kFsMakeChar | kFsMakeDir |
                           kFsMakeReg | kFsMakeSock | kFsMakeFifo | kFsMakeBlock | kFsMakeSym;
    size_t size = sizeof attr.handledAccessFs;
    if (abi >= 2) attr.handledAccessFs |= kFsRefer;
    if (abi >= 3) attr.handledAccessFs |= kFsTruncate;
    if (abi >= 4) {
        attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
        size = offsetof(LandlockRulesetAttr, scoped);
    }
    if (abi >= 5) attr.handledAccessFs |= kFsIoctlDev;
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        size = sizeof attr;
    }
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        std::fprintf(log, "yv-page-helper: no Landlock ruleset (%s)\n", std::strerror(errno));
        return;
    }
    if (::syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
        std::fprintf(log, "yv-page-helper: Landlock refused (%s)\n", std::strerror(errno));
    else
        raised.landlockAbi = static_cast<int>(abi);
    ::close(ruleset);
}

void dropCapabilities(Raised& raised, std::FILE* log) {
    // The bounding set needs CAP_SETPCAP, which a helper started without privileges has not (nor
    // needs: it starts no program).
    for (int cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capset, &header, none) != 0)
        std::fprintf(log, "yv-page-helper: capabilities not dropped (%s)\n", std::strerror(errno));
    else
        raised.capabilitiesDropped = true;
}

// clone's flags for a new thread, as the C library makes one (the TLS and thread-id flags
// aside); any other clone (a fork, a new namespace, a shared-memory process) is refused.
constexpr uint64_t kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
constexpr uint64_t kTracerFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_UNTRACED;
constexpr uint64_t kThreadOptionalFlags = CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;
// What an open must not ask for: writing, creating, truncating, appending, a temporary file (the
// kernel's own bit of O_TMPFILE: the C library's __O_TMPFILE carries O_DIRECTORY too).
constexpr uint64_t kOpenTemporaryFile = 020000000;
constexpr uint64_t kOpenChanging = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | kOpenTemporaryFile;
static_assert((O_TMPFILE & kOpenTemporaryFile) != 0 && (O_DIRECTORY & kOpenChanging) == 0);

// The calls the helper makes once it has warmed up, serving pages (measured under strace over
// pages of every kind, the web view's suites and the tour's web stops), and those an abort, a
// signal handler's return, a growing block (mremap) and the clock without its fast path need,
// allowed whatever their arguments; clone, openat, kill and tgkill pass with the arguments
// loadFilter names.
constexpr int kAllowed[] = {
    // memory (the allocator, thread stacks)
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    // its socket, and the font files it opens (fontconfig asks whether each can be read first)
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(close),
    SCMP_SYS(lseek),
    SCMP_SYS(newfstatat),
    SCMP_SYS(fcntl),
    SCMP_SYS(access),
    // threads: the text libraries start and end their own
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(sched_yield),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    // the processor timer and its SIGPROF, an abort's SIGABRT (to itself: getpid, then tgkill), the
    // time and the allocator's random numbers
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(getpid),
    SCMP_SYS(setitimer),
    SCMP_SYS(getrusage),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(getrandom),
};

// What the sanitizer runtimes do besides: LeakSanitizer's tracer lists the threads from /proc
// (open, getdents), traces them (ptrace, wait4) and keeps its own signal stack; the
// UndefinedBehaviorSanitizer tries memory through a pipe and asks whether its output is a terminal.
constexpr int kAllowedSanitized[] = {
    SCMP_SYS(wait4),      SCMP_SYS(prctl),
    SCMP_SYS(getppid),    SCMP_SYS(readlink),
    SCMP_SYS(getrlimit),  SCMP_SYS(prlimit64),
    SCMP_SYS(pipe),       SCMP_SYS(pipe2),
    SCMP_SYS(ioctl),      SCMP_SYS(getdents),
    SCMP_SYS(getdents64), SCMP_SYS(sigaltstack),
    SCMP_SYS(gettid),     SCMP_SYS(sched_getaffinity),
    SCMP_SYS(nanosleep),  SCMP_SYS(clock_nanosleep),
    SCMP_SYS(fstat),      SCMP_SYS(pread64),
    SCMP_SYS(poll),
};

// A condition on argument `index` (the library's SCMP_A*_64 macros leave a field to the default).
scmp_arg_cmp argument(unsigned index, scmp_compare op, uint64_t a, uint64_t b = 0) { return {index, op, a, b}; }

bool loadFilter(std::FILE* log) {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) return false;
    bool ok = ::seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
              ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0 &&
              ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1) == 0;
    const auto allow = [&](int call, auto... conditions) {
        const scmp_arg_cmp list[] = {conditions..., scmp_arg_cmp{}};
        ok = ok && ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), list) == 0;
    };
    for (int call : kAllowed) allow(call);
    allow(SCMP_SYS(clone), argument(0, SCMP_CMP_MASKED_EQ, ~kThreadOptionalFlags, kThreadFlags));
    if (YV_PAGE_HELPER_SANITIZED) {
        for (int call : kAllowedSanitized) allow(call);
        allow(SCMP_SYS(ptrace), argument(0, SCMP_CMP_NE, PTRACE_TRACEME));
        allow(SCMP_SYS(open), argument(1, SCMP_CMP_MASKED_EQ, kOpenChanging, 0));
        // LeakSanitizer's tracer: a clone sharing the memory, no thread of the process.
        allow(SCMP_SYS(clone), argument(0, SCMP_CMP_MASKED_EQ, ~kThreadOptionalFlags, kTracerFlags));
    }
    allow(SCMP_SYS(openat), argument(2, SCMP_CMP_MASKED_EQ, kOpenChanging, 0));
    const uint64_t self = static_cast<uint64_t>(::getpid());
    allow(SCMP_SYS(kill), argument(0, SCMP_CMP_EQ, self));
    allow(SCMP_SYS(tgkill), argument(0, SCMP_CMP_EQ, self));
    // The C library starts a thread with clone3 when the kernel has it, and with clone when it
    // answers ENOSYS; clone3's flags sit in memory, out of the filter's reach.
    ok = ok && ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    int loaded = ok ? ::seccomp_load(filter) : -EINVAL;
    ::seccomp_release(filter);
    if (loaded != 0) std::fprintf(log, "yv-page-helper: no seccomp filter (%s)\n", std::strerror(-loaded));
    return loaded == 0;
}

}  // namespace

Raised raiseWallBeforeThreads(std::FILE* log) {
    Raised raised;
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    unshareNamespaces(raised, log);
    restrictFileSystem(raised, log);
    dropCapabilities(raised, log);
    return raised;
}

bool raiseWallAfterWarmUp(std::FILE* log) { return loadFilter(log); }

}  // namespace yv::pagewall
