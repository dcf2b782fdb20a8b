#!/usr/bin/env python3
"""Plants, in a small tree of its own with a unity batch of two sources, a source that leans on
its batch neighbour's include and a header that does not include what it uses, and runs
scripts/check-includes on the change: each must fail it, named; the tree as committed, and the
mended change, must pass. The batch itself compiles either way, which is why the check exists.
Then a leaning source committed and cloned afresh, as CI checks a submission: the clean clone,
with no record of an earlier check, must fail too.

  check_includes_planted.py CHECKER CXX"""
import json
import os
import subprocess
import sys
import tempfile
import time

CHECKER, CXX = sys.argv[1], sys.argv[2]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def git(root, *args, date=None):
    env = dict(os.environ)
    if date:
        env["GIT_COMMITTER_DATE"] = env["GIT_AUTHOR_DATE"] = date
    subprocess.run(["git", "-C", root, "-c", "user.name=t", "-c", "user.email=t@t"] + list(args), check=True,
                   capture_output=True, env=env)


def write_build(root):
    """A build folder of one unity batch of a.cpp and b.cpp, as CMake writes it."""
    unity = os.path.join(root, "build", "Unity", "unity_0_cxx.cxx")
    write(root, unity, '#include "%s/lib/a.cpp"\n#include "%s/lib/b.cpp"\n' % (root, root))
    write(root, "build/compile_commands.json", json.dumps([{
        "directory": os.path.join(root, "build"), "file": unity,
        "command": "%s -std=c++20 -I%s -o unity.o -c %s" % (CXX, root, unity)}]))
    return unity


def check(root, *extra):
    r = subprocess.run([sys.executable, CHECKER, "--root", root, "--build", os.path.join(root, "build"), "-j", "2"]
                       + list(extra), capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        write(root, "lib/helper.h", "#pragma once\ninline int helper() { return 1; }\n")
        write(root, "lib/names.h", "#pragma once\n#include <string>\ninline std::string name() { return \"x\"; }\n")
        write(root, "lib/a.cpp", '#include "lib/helper.h"\nint a() { return helper(); }\n')
        write(root, "lib/b.cpp", '#include "lib/helper.h"\nint b() { return helper(); }\n')
        unity = write_build(root)
        write(root, ".gitignore", "build/\n")
        git(root, "init", "-q", "-b", "main")
        git(root, "add", "-A")
        # The tree as it was days ago: a fresh clone checks only the last day of commits.
        git(root, "commit", "-q", "-m", "tree", date="@%d +0000" % (time.time() - 3 * 24 * 3600))
        git(root, "commit", "-q", "--allow-empty", "-m", "later", date="@%d +0000" % (time.time() - 2 * 24 * 3600))

        status, out = check(root)
        if status != 0 or "0 files" not in out:
            failures.append("the committed tree, nothing changed: %d\n%s" % (status, out))
        # b.cpp drops its include: the batch still compiles (a.cpp included the header first).
        write(root, "lib/b.cpp", "int b() { return helper(); }\n")
        batch = subprocess.run([CXX, "-std=c++20", "-I" + root, "-fsyntax-only", unity], capture_output=True)
        if batch.returncode != 0:
            failures.append("the planted batch itself should compile")
        status, out = check(root)
        if status == 0 or "lib/b.cpp" not in out:
            failures.append("a source leaning on its batch neighbour's include passed: %d\n%s" % (status, out))
        # A header that uses std::string without including it, beside a mended b.cpp.
        write(root, "lib/b.cpp", '#include "lib/helper.h"\nint b() { return helper(); }\n')
        write(root, "lib/names.h", "#pragma once\ninline std::string name() { return \"x\"; }\n")
        status, out = check(root)
        if status == 0 or "lib/names.h" not in out or "lib/b.cpp" in out:
            failures.append("a header that does not include what it uses passed: %d\n%s" % (status, out))
        write(root, "lib/names.h", "#pragma once\n#include <string>\ninline std::string name() { return \"x\"; }\n")
        status, out = check(root)
        if status != 0:
            failures.append("the mended change failed: %d\n%s" % (status, out))
        # A committed change is checked once more, since the last commit that passed; then not again.
        write(root, "lib/b.cpp", '#include "lib/helper.h"\n// b\nint b() { return helper(); }\n')
        git(root, "commit", "-qam", "change")
        status, out = check(root)
        if status != 0 or "1 files" not in out:
            failures.append("a commit after the last passing check was not checked: %d\n%s" % (status, out))
        status, out = check(root)
        if status != 0 or "0 files" not in out:
            failures.append("a commit that passed was checked again: %d\n%s" % (status, out))
        # A leaning source committed today, then a clean clone of it with a fresh build folder (no
        # record of a passed check), as CI checks a submission: it must fail, naming only b.cpp.
        write(root, "lib/b.cpp", "int b() { return helper(); }\n")
        git(root, "commit", "-qam", "lean on the neighbour")
        clone = os.path.join(root, "clone")
        subprocess.run(["git", "clone", "-q", root, clone], check=True, capture_output=True)
        write_build(clone)
        status, out = check(clone)
        if status == 0 or "lib/b.cpp" not in out or "lib/a.cpp" in out:
            failures.append("a clean clone passed a committed source leaning on its neighbour: %d\n%s" % (status, out))
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
