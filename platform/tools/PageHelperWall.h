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
// raiseWallAfterWarmUp(), once the page engine has read its fonts: a seccomp filter that allows
// the calls listed in PageHelperWall.cpp, the ones the helper makes serving pages, and refuses
// every other one (EPERM), on every thread of the process. In particular it refuses:
//   - sockets of any family (socket, socketpair, connect, bind, listen, accept, send to an
//     address), io_uring, and every call that makes a descriptor besides reading files;
//   - openat for writing, creating, truncating or a temporary file (read-only opens pass; open
//     and creat are not allowed at all), truncate, ftruncate, link, symlink, rename, unlink,
//     mkdir, mknod, chmod, chown, utimes, xattr changes, mount;
//   - fork: clone is allowed with exactly the flags of a new thread (clone3 answers ENOSYS, so
//     that the C library falls back to clone), vfork and fork are refused;
//   - execve and execveat, ptrace, process_vm_readv/writev, kill/tgkill/tkill of any process or
//     thread but the helper's own (pidfd calls and sigqueue are refused), prctl but naming a
//     thread, setting rlimits, changing namespaces, BPF, perf, keys, userfaultfd.
//   A call of another architecture (i386 by int 0x80, x32) ends the process (SIGSYS).
// The sanitizer builds also allow what their runtimes do: LeakSanitizer stops the threads by
// tracing them from a clone of its own as the process ends, so ptrace, wait4 and that clone pass
// there (nothing else changes).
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
