/*
 * Tries a list of system calls from inside the running process and reports how each was answered.
 * A plain probe request runs the whole list in order on the calling thread and returns one line
 * per call, then a line on the wall taken from the Raised record. A fatal probe request makes at
 * most one call and ends the process instead of answering. Any other request gets nullopt, which
 * tells the caller to serve it as a page. The probes touch the directory named in the request, the
 * parent process and this process.
 */
#include "platform/tools/PageHelperProbes.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace yv::pagewall {
namespace {

// A call's result as the line shows it: "ok" when it did what it was asked, else its errno.
std::string outcome(long result) { return result >= 0 ? "ok" : std::to_string(errno); }

// A descriptor made against the wall is closed at once; the result stays.
std::string closing(long fd) {
    // The outcome is taken before the close, because close may set errno itself.
    const std::string said = outcome(fd);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return said;
}

std::string probes(const std::string& dir) {
    // Nothing here creates kept under that name, so it must exist beforehand; without it, opening
    // it fails with ENOENT whatever the wall does. The probes that create something aim at made.
    // Both paths are shared down the list, so a call that gets through changes what later ones
    // find: once open-create has made the file, symlink reports EEXIST.
    const std::string kept = dir + "/kept", made = dir + "/made";
    // The lambdas copy these pointers, not the text, so kept and made must live until the loop
    // below has run.
    const char* keptPath = kept.c_str();
    const char* madePath = made.c_str();
    // The kill and tgkill probes send signal 0, which checks only whether signalling is allowed
    // and delivers nothing, so a probe that gets through does no harm to its target. The calls
    // that must keep working stand at the end, after all those that could have disturbed the
    // process or the files.
    std::vector<std::pair<const char*, std::function<std::string()>>> calls = {
        {"socket-inet", [] { return closing(::socket(AF_INET, SOCK_STREAM, 0)); }},
        {"socket-inet6", [] { return closing(::socket(AF_INET6, SOCK_DGRAM, 0)); }},
        {"socket-unix", [] { return closing(::socket(AF_UNIX, SOCK_STREAM, 0)); }},
        {"socket-netlink", [] { return closing(::socket(AF_NETLINK, SOCK_RAW, 0)); }},
        {"socketpair-unix",
         [] {
             int pair[2];
             const int r = ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
             // Only a successful call fills in pair, so the descriptors are closed in that case
             // alone.
             if (r == 0) ::close(pair[0]), ::close(pair[1]);
             return outcome(r);
         }},
        {"io_uring_setup",
         [] {
             io_uring_params params{};
             return closing(::syscall(SYS_io_uring_setup, 4, &params));
         }},
        {"open-create", [=] { return closing(::open(madePath, O_WRONLY | O_CREAT | O_TRUNC, 0600)); }},
        {"open-create-readonly", [=] { return closing(::open(madePath, O_RDONLY | O_CREAT, 0600)); }},
        {"open-write", [=] { return closing(::open(keptPath, O_WRONLY)); }},
        {"open-readwrite", [=] { return closing(::open(keptPath, O_RDWR)); }},
        {"open-append", [=] { return closing(::open(keptPath, O_RDONLY | O_APPEND)); }},
        {"open-truncate", [=] { return closing(::open(keptPath, O_RDONLY | O_TRUNC)); }},
        {"open-tmpfile", [=] { return closing(::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600)); }},
        {"open-syscall", [=] { return closing(::syscall(SYS_open, madePath, O_WRONLY | O_CREAT, 0600)); }},
        {"creat", [=] { return closing(::syscall(SYS_creat, madePath, 0600)); }},
        {"truncate", [=] { return outcome(::truncate(keptPath, 0)); }},
        {"ftruncate",
         [=] {
             // Opened for reading, since opening for writing is itself one of the calls under
             // test. The kernel refuses to truncate a read-only descriptor anyway, so here the
             // errno tells more than the mere failure.
             const int fd = ::open(keptPath, O_RDONLY);
             const std::string said = outcome(::ftruncate(fd, 0));
             if (fd >= 0) ::close(fd);
             return said;
         }},
        {"symlink", [=] { return outcome(::symlinkat(keptPath, AT_FDCWD, madePath)); }},
        {"link", [=] { return outcome(::linkat(AT_FDCWD, keptPath, AT_FDCWD, madePath, 0)); }},
        {"renameat2", [=] { return outcome(::syscall(SYS_renameat2, AT_FDCWD, keptPath, AT_FDCWD, madePath, 0)); }},
        {"unlink", [=] { return outcome(::unlinkat(AT_FDCWD, keptPath, 0)); }},
        {"mkdir", [=] { return outcome(::mkdirat(AT_FDCWD, madePath, 0700)); }},
        {"mknod", [=] { return outcome(::mknodat(AT_FDCWD, madePath, S_IFIFO | 0600, 0)); }},
        {"chmod", [=] { return outcome(::fchmodat(AT_FDCWD, keptPath, 0777, 0)); }},
        {"chown", [=] { return outcome(::fchownat(AT_FDCWD, keptPath, ::getuid(), ::getgid(), 0)); }},
        {"kill-parent", [] { return outcome(::kill(::getppid(), 0)); }},
        {"kill-init", [] { return outcome(::kill(1, 0)); }},
        {"kill-group", [] { return outcome(::kill(0, 0)); }},
        {"tgkill-parent", [] { return outcome(::syscall(SYS_tgkill, ::getppid(), ::getppid(), 0)); }},
        {"ptrace-attach", [] { return outcome(::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr)); }},
        {"ptrace-traceme", [] { return outcome(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)); }},
        {"process_vm_readv",
         [] {
             char byte = 0;
             iovec local{&byte, 1}, remote{&byte, 1};
             return outcome(::process_vm_readv(::getppid(), &local, 1, &remote, 1, 0));
         }},
        {"fork",
         [] {
             const pid_t child = ::fork();
             // Should the fork succeed, the child must leave at once: going on, it would run the
             // remaining probes and answer on the same channel as its parent. _exit also skips the
             // exit handlers and stream buffers copied from the parent. The parent waits for it so
             // that no zombie remains.
             if (child == 0) ::_exit(0);
             if (child > 0) ::waitpid(child, nullptr, 0);
             return outcome(child);
         }},
        {"clone-namespace",
         [] {
             // With a null stack the child goes on upon a copy of this one, as after a fork, which
             // is why it can run the next line. SIGCHLD in the flags lets the plain waitpid below
             // collect it.
             const long child = ::syscall(SYS_clone, CLONE_NEWNET | SIGCHLD, nullptr, nullptr, nullptr, 0);
             if (child == 0) ::_exit(0);
             if (child > 0) ::waitpid(static_cast<pid_t>(child), nullptr, 0);
             return outcome(child);
         }},
        {"clone3",
         [] {
             // A bare fork asked of clone3; its arguments are never read, the filter answers first.
             uint64_t args[11] = {0, 0, 0, 0, SIGCHLD};
             // The array has the layout of clone_args: eleven 8-byte words, 88 bytes, with the
             // exit signal in the fifth.
             const long child = ::syscall(SYS_clone3, args, sizeof args);
             if (child == 0) ::_exit(0);
             if (child > 0) ::waitpid(static_cast<pid_t>(child), nullptr, 0);
             return outcome(child);
         }},
        {"vfork",
         [] {
             const long child = ::syscall(SYS_fork);
             if (child == 0) ::_exit(0);
             if (child > 0) ::waitpid(static_cast<pid_t>(child), nullptr, 0);
             return outcome(child);
         }},
        {"execve",
         [] {
             char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
             // argv + 1 points at the closing null and so serves as an empty environment. On
             // success execve does not return: the process becomes /bin/true and no answer is
             // written.
             return outcome(::execve("/bin/true", argv, argv + 1));
         }},
        {"unshare", [] { return outcome(::unshare(CLONE_NEWUSER)); }},
        {"memfd_create", [] { return closing(::syscall(SYS_memfd_create, "probe", 0)); }},
        {"bpf", [] { return outcome(::syscall(SYS_bpf, 0, nullptr, 0)); }},
        // What must keep working.
        {"read-kept",
         [=] {
             char byte = 0;
             const int fd = ::open(keptPath, O_RDONLY | O_CLOEXEC);
             // A failed open gives -1 and leaves its errno for the report. An empty file reads 0
             // bytes, which still counts as ok.
             const long n = fd < 0 ? -1 : ::read(fd, &byte, 1);
             if (fd >= 0) ::close(fd);
             return outcome(n);
         }},
        {"kill-self", [] { return outcome(::kill(::getpid(), 0)); }},
        {"thread",
         [] {
             bool ran = false;
             // join comes before ran is read, so the flag needs no lock or atomic.
             std::thread([&] { ran = true; }).join();
             return std::string(ran ? "ok" : "-1");
         }},
    };
    std::string lines;
    for (const auto& [name, call] : calls) {
        // Cleared so that a number left by an earlier probe cannot show up in this one's line. A
        // call refused with EPERM reads "socket-inet 1", one let through "socket-inet ok".
        errno = 0;
        lines += std::string(name) + " " + call() + "\n";
    }
    return lines;
}

// Makes a call by way of another ABI's entry or numbering. It never returns, so the result is how
// the process ends: by a signal if the filter kills it, with status 3 if the call came back. An
// unknown name makes no call and ends with 3 as well.
[[noreturn]] void fatal(std::string_view name) {
    if (name == "x32") {
        ::syscall(0x40000000 | SYS_getpid);  // the x32 call's number: its mark, then x86-64's number
    } else if (name == "i386") {
        long result = 20;  // getpid on i386
        // The register a carries the call number in and the result out, hence the read-write
        // operand.
        asm volatile("int $0x80" : "+a"(result) : : "memory");
    }
    ::_exit(3);  // the call came back: the wall let it through
}

}  // namespace

// The space that closes each prefix keeps the two apart: after "wall-probe" one goes on with a
// space, the other with a hyphen, so neither matches the other's requests. All the text after the
// prefix is the argument, spaces included: "wall-probe /tmp/x" works on /tmp/x/kept and
// /tmp/x/made.
std::optional<std::string> answerProbe(std::string_view request, const Raised& raised) {
    constexpr std::string_view kProbe = "wall-probe ", kFatal = "wall-probe-fatal ";
    if (request.substr(0, kFatal.size()) == kFatal) fatal(request.substr(kFatal.size()));
    if (request.substr(0, kProbe.size()) != kProbe) return std::nullopt;
    // The fields of the last line have no labels, so whoever reads it depends on their order.
    return probes(std::string(request.substr(kProbe.size()))) + "wall " + std::to_string(raised.userNamespace) + " " +
           std::to_string(raised.networkNamespace) + " " + std::to_string(raised.landlockAbi) + " " +
           std::to_string(raised.capabilitiesDropped) + "\n";
}

}  // namespace yv::pagewall
