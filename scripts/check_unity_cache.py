#!/usr/bin/env python3
"""What scripts/check-unity remembers: compiles that passed, by their preprocessed text.

A check that passed is remembered as ccache remembers an object: by a hash of the compiler (its
path, size and time), its arguments and the preprocessed source, with the checkout's folder
written "." so that every clone agrees. The entries are empty files named by the hash. A compile
that failed or printed anything (a warning, such as a macro redefined) is never remembered.

  check_unity_cache.py launch CACHE ROOT HITS COMPILER ARGS...
      the build's compiler launcher: a link only leaves its empty output; a compile that passed
      before leaves its empty object and dependency file, others run with -fsyntax-only and are
      remembered when they pass cleanly. CACHE "" remembers nothing.
  check_unity_cache.py unknown CACHE ROOT HITS BUILD_DIR JOBS < objects
      of the object files named on standard input, prints those not known to pass, preprocessing
      JOBS at a time; one "." per known object is added to HITS.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys


def split(args):
    """The object file, the dependency file and the arguments that preprocess the source."""
    out = dep = None
    pre = []
    i = 0
    while i < len(args):
        a = args[i]
        if a == "-o":
            out = args[i + 1]
            i += 2
        elif a == "-MF":
            dep = args[i + 1]
            i += 2
        elif a in ("-MT", "-MQ"):
            i += 2
        elif a in ("-c", "-MD", "-MMD"):
            i += 1
        else:
            pre.append(a)
            i += 1
    return out, dep, pre


def key(pre, root, cwd=None):
    """The hash a compile is remembered by, or None when its preprocessing failed or warned.
    CWD is the folder the compiler runs in (its arguments may be relative to it)."""
    path = shutil.which(pre[0]) or pre[0]
    st = os.stat(path)
    head = f"{path} {st.st_size} {int(st.st_mtime)}\n" + "".join(a + "\n" for a in pre)
    run = subprocess.run(pre + ["-E", "-o", "-"], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0 or run.stderr:
        return None
    return hashlib.sha256((head.encode() + run.stdout).replace(root.encode(), b".")).hexdigest()


def entry(cache, k):
    return os.path.join(cache, k[:2], k)


def known(cache, k):
    if not cache or not k or not os.path.exists(entry(cache, k)):
        return False
    os.utime(entry(cache, k))
    return True


def count_hits(hits, n):
    if n:
        with open(hits, "a") as f:
            f.write("." * n)


def leave(out, dep):
    """The empty object and dependency file Ninja expects."""
    if out:
        open(out, "w").close()
    if dep and not (os.path.exists(dep) and os.path.getsize(dep) > 0):
        with open(dep, "w") as f:
            f.write(f"{out}:\n")
    return 0


def launch(cache, root, hits, args):
    out, dep, pre = split(args)
    # A link (an object can wait for an executable, e.g. the one the launch benchmark starts).
    if "-c" not in args:
        return leave(out, dep)
    k = key(pre, root) if cache else None
    if known(cache, k):
        count_hits(hits, 1)
        return leave(out, dep)
    run = subprocess.run(args + ["-fsyntax-only"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    sys.stderr.buffer.write(run.stderr)
    if run.returncode != 0:
        return 1
    if not run.stderr and k:
        os.makedirs(os.path.dirname(entry(cache, k)), exist_ok=True)
        open(entry(cache, k), "w").close()
    return leave(out, dep)


def unknown(cache, root, hits, build_dir, jobs):
    wanted = [line.strip() for line in sys.stdin if line.strip()]
    # Each object's command as Ninja would run it: the launcher and the compiler's arguments.
    compdb = json.loads(subprocess.run(["ninja", "-C", build_dir, "-t", "compdb"], check=True,
                                       stdout=subprocess.PIPE).stdout)
    wanted_paths = {os.path.normpath(os.path.join(build_dir, obj)) for obj in wanted}
    commands = {}
    for c in compdb:
        if os.path.normpath(os.path.join(build_dir, c["output"])) not in wanted_paths:
            continue
        argv = shlex.split(c["command"])
        for i, a in enumerate(argv):
            if a.endswith("/check-unity-launcher"):
                commands[os.path.normpath(os.path.join(build_dir, c["output"]))] = (c["directory"], argv[i + 1:])
                break

    def judge(obj):
        found = commands.get(os.path.normpath(os.path.join(build_dir, obj)))
        if not found:
            return False
        directory, args = found
        try:
            return known(cache, key(split(args)[2], root, directory))
        except OSError:
            return False

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        verdicts = list(pool.map(judge, wanted))
    count_hits(hits, sum(verdicts))
    for obj, ok in zip(wanted, verdicts):
        if not ok:
            print(obj)
    return 0


def main(argv):
    if len(argv) >= 5 and argv[1] == "launch":
        return launch(argv[2], argv[3], argv[4], argv[5:])
    if len(argv) == 7 and argv[1] == "unknown":
        return unknown(argv[2], argv[3], argv[4], argv[5], int(argv[6]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
