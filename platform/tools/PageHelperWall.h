#pragma once
// The wall yv-page-helper puts around itself, in two steps (PageHelper.cpp):
//
// raiseWallBeforeThreads(), first thing, while the process has one thread (user namespaces and
// Landlock take only a single-threaded caller, capabilities are per thread):
//   - no new privileges; a fresh user namespace (the helper's own user id mapped to itself) and a
//     fresh network namespace, which has no interface but its own loopback: nothing to reach;
//   - Landlock, read-only: no file or folder of any kind is written, made, removed, renamed,
//     linked, truncated or run, no device's ioctl, no TCP bind or connect, no abstract socket and
//     no signal reaching outside the helper (each as far as the kernel's Landlock goes);
//   - every capability dropped: bounding, ambient, permitted, effective and inheritable sets.
//   Each step the kernel refuses (no user namespaces, no Landlock, an older Landlock) is left out
//   and named once on standard error (/dev/null when the web view starts it); the others stand.
//
// raiseWallAfterWarmUp(), once the page engine has read its fonts and loaded its libraries: a
// seccomp filter on every thread of the process that allows 31 calls, the ones the helper makes
// serving pages (PageHelperWall.cpp says how they were found):
//   brk mmap munmap mremap mprotect madvise  read write close lseek newfstatat fcntl access
//   futex set_robust_list rseq sched_yield exit exit_group  rt_sigaction rt_sigprocmask
//   rt_sigreturn getpid setitimer getrusage clock_gettime getrandom,
//   clone with exactly a new thread's flags, openat without O_WRONLY, O_RDWR, O_CREAT, O_TRUNC,
//   O_APPEND or O_TMPFILE, kill and tgkill of the helper itself;
// clone3 answers ENOSYS (the C library then starts threads with clone) and every other call
// EPERM. So it refuses, among all else:
//   - sockets of any family (socket, socketpair, connect, bind, sendto...), io_uring, pipes,
//     eventfd, memfd and every other call that makes a descriptor but a read-only open (and a
//     copy by fcntl);
//   - any open for writing, creating, truncating, appending or a temporary file (open and creat
//     not at all), truncate, ftruncate, link, symlink, rename of any kind, unlink, rmdir, mkdir,
//     mknod, chmod, chown, utimes, extended attributes, mount;
//   - fork and vfork (clone without a thread's flags, clone3), execve, execveat, ptrace,
//     process_vm_readv/writev, kill and tgkill of any other process (the application included)
//     and tkill, pidfd calls and sigqueue, prctl, setrlimit, unshare and setns, BPF, perf,
//     keys, userfaultfd.
//   A call of another architecture (i386 by int 0x80, x32) ends the process (SIGSYS).
// The sanitizer builds allow besides what their runtimes do (21 more, listed in
// PageHelperWall.cpp): LeakSanitizer lists the threads from /proc (a read-only open, getdents)
// and traces them from a clone of its own as the process ends (ptrace but PTRACE_TRACEME,
// wait4); UndefinedBehaviorSanitizer tries memory through a pipe. Nothing else changes there.
#include <cstdio>

// 1 in the sanitizer builds (AddressSanitizer, ThreadSanitizer), whose runtimes need more of the
// helper (PageHelper.cpp's limits, the filter's calls above).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YV_PAGE_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define YV_PAGE_HELPER_SANITIZED 1
#endif
#endif
#ifndef YV_PAGE_HELPER_SANITIZED
#define YV_PAGE_HELPER_SANITIZED 0
#endif

namespace yv::pagewall {

// What the kernel let the first step do.
struct Raised {
    bool userNamespace = false;
    bool networkNamespace = false;
    int landlockAbi = 0;  // 0: no Landlock
    bool capabilitiesDropped = false;
};

// The first step; `log` (standard error) gets a line for each part left out.
Raised raiseWallBeforeThreads(std::FILE* log);
// The second step: false (and a line on `log`) when the filter could not be loaded.
bool raiseWallAfterWarmUp(std::FILE* log);

}  // namespace yv::pagewall
