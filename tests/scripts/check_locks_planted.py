#!/usr/bin/env python3
"""Plants one source at a time in a small tree and runs scripts/check-locks on it, with lists of
its own: a lock declared in any of the ways C++ allows (a member, a function's static, a `new`
one, several declarators, an alias, a container of locks) must fail the check, named with its
file and line, unless the lists keep it; a use of a lock, a yv::Locked, a lock in a comment or a
string, and a lock under tests/ must pass. A listed lock that is gone fails too.

The checker is loaded once and run in this process for each planted tree; the clean tree also
goes through its command line (with the tree's own lists, which name files the small tree does
not have, so it must fail there)."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]
_loader = importlib.machinery.SourceFileLoader("check_locks", CHECKER)
_spec = importlib.util.spec_from_loader("check_locks", _loader)
check_locks = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_locks)

# Every tree has these, and the lists below name their locks.
KEPT_SOURCE = ("platform/foundation/Queue.h",
               "#pragma once\n#include <mutex>\nclass Queue {\n    std::mutex mu_;\n"
               "    std::condition_variable ready_;\n};\n")
PENDING_SOURCE = ("app/tour/Tour.cpp", "#include <mutex>\nvoid f() {\n    std::mutex renderedMutex;\n}\n")
KEPT = {("platform/foundation/Queue.h", "mu_"): "a queue", ("platform/foundation/Queue.h", "ready_"): "its wait"}
PENDING = {("app/tour/Tour.cpp", "renderedMutex"): "being converted"}

# (file planted, its text, line of the lock that must be refused or None when it must pass)
CASES = [
    ("platform/net/Pool.h", "class Pool {\n    mutable std::mutex mu_;\n};\n", 2),
    ("Yovenaiphone/data/YVServerURL.cpp", "namespace {\nstd::mutex gMutex;\n}\n", 2),
    ("TMCommon/TMHelpers/TMLog.cpp",
     "std::recursive_mutex& observerMutex() {\n    static std::recursive_mutex m;\n    return m;\n}\n", 2),
    ("service/src/Cache.cpp", "struct Cache {\n    std::shared_mutex mu_;\n};\n", 2),
    ("KazelPassport/Timer.cpp", "std::timed_mutex& t() {\n    static std::timed_mutex m;\n    return m;\n}\n", 2),
    ("KZSpeechRecognizer/Wait.cpp", "struct W {\n    std::condition_variable_any cv;\n};\n", 2),
    ("platform/graphics/UIImage.cpp",
     "std::condition_variable& loaded() {\n    static auto* c = new std::condition_variable();\n    return *c;\n}\n", 2),
    ("platform/foundation/Heap.cpp", "std::mutex* m = new std::mutex;\n", 1),
    # A second declarator of a listed lock's line.
    ("platform/foundation/Queue.h",
     "#pragma once\nclass Queue {\n    std::mutex mu_;\n    std::condition_variable ready_, idle_;\n};\n", 4),
    ("app/tour/Stops.cpp", "#include <vector>\nstd::vector<std::mutex> locks;\n", 2),
    ("app/tour/Stops.cpp", "using Lock = std::mutex;\n", 1),
    ("Yovenaiphone/robot/Cards.h", "struct C {\n    std::unique_ptr<std::mutex> mu;\n};\n", 2),
    # The listed name in another file is not listed there.
    ("platform/foundation/Other.h", "class Other {\n    std::mutex mu_;\n};\n", 2),
    # Uses, comments, strings and the wrapper pass.
    ("platform/net/Use.cpp",
     "void f(std::mutex& m) {\n    std::lock_guard<std::mutex> a(m);\n    std::unique_lock<std::mutex> b(m);\n"
     "    std::scoped_lock<std::mutex> c(m);\n}\nstd::mutex& shared();\n"
     "void g(std::unique_lock<std::mutex>& lock);\n", None),
    ("platform/net/Comment.cpp",
     "// std::mutex mu_;\n/* std::mutex a;\n   std::mutex b; */\nconst char* s = \"std::mutex m;\";\n"
     "const char* r = R\"(std::mutex raw;)\";\n", None),
    ("platform/net/Wrapped.h", "#include \"platform/foundation/Locked.h\"\nyv::Locked<int> state_;\n", None),
    ("tests/platform/LockTests.cpp", "std::mutex mu;\nstd::condition_variable cv;\n", None),
    ("bench/bench_locks.cpp", "std::mutex mu;\n", None),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def plant(root, extra=None):
    write(root, *KEPT_SOURCE)
    write(root, *PENDING_SOURCE)
    if extra:
        write(root, *extra)


def run(root, kept=KEPT, pending=PENDING):
    """The checker's exit code and output on the tree at `root` with the given lists."""
    check_locks.KEPT, check_locks.PENDING = kept, pending
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        code = check_locks.main(["--root", root])
    return code, out.getvalue()


failures = []
tree_lists = (check_locks.KEPT, check_locks.PENDING)
with tempfile.TemporaryDirectory() as base:
    clean = os.path.join(base, "clean")
    plant(clean)
    code, out = run(clean)
    if code != 0:
        failures.append("the clean tree fails: " + out)
    for number, (path, text, line) in enumerate(CASES):
        root = os.path.join(base, "case%d" % number)
        plant(root, (path, text))
        code, out = run(root)
        if line is None and code != 0:
            failures.append("%s should pass, got: %s" % (path, out.strip()))
        if line is not None:
            if code != 1:
                failures.append("%s:%d should fail, exit %d" % (path, line, code))
            elif "%s:%d: declares the lock" % (path, line) not in out:
                failures.append("%s:%d failed without naming it: %s" % (path, line, out.strip()))
    # A listed lock that is gone fails, kept or pending, and names its entry.
    for listing in ("kept", "pending"):
        root = os.path.join(base, "stale-" + listing)
        plant(root)
        gone = ("platform/foundation/Gone.h", "mu_")
        kept = {**KEPT, **({gone: "gone"} if listing == "kept" else {})}
        pending = {**PENDING, **({gone: "gone"} if listing == "pending" else {})}
        code, out = run(root, kept, pending)
        if code != 1 or "platform/foundation/Gone.h: listed as %s lock mu_" % listing not in out:
            failures.append("a stale %s entry passes: %s" % (listing, out))
    # The command line, with the tree's own lists: the small tree has none of their files.
    check_locks.KEPT, check_locks.PENDING = tree_lists
    result = subprocess.run([sys.executable, CHECKER, "--root", clean], capture_output=True, text=True)
    if result.returncode != 1 or "which it no longer declares" not in result.stdout:
        failures.append("the command line passes a tree without the listed locks: " + result.stdout)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
