#!/usr/bin/env python3
"""Plants one include at a time in a small tree and runs scripts/check-layers on it: an include
that climbs a floor (a service's into a screen subsystem, a screen's into the root that makes the
screens, among them), reaches into another subsystem's private header or leaves the libraries' own
layer must fail the check (and be named in its output), written with quotes or with angle
brackets; an allowed one must pass.

The checker is loaded once and run in this process for each planted tree (an interpreter start
per tree cost most of the test's time); the clean tree also goes through its command line."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]
_loader = importlib.machinery.SourceFileLoader("check_layers", CHECKER)
_spec = importlib.util.spec_from_loader("check_layers", _loader)
check_layers = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_layers)

# Every tree has these headers, each including nothing.
HEADERS = [
    "platform/foundation/RunLoop.h", "platform/uikit/UIView.h", "TMCommon/TMUI/TMMessageCenter.h",
    "KazelPassport/KazelPassport.h", "KZSpeechRecognizer/Recorder.h", "Yovenaiphone/data/YVSession.h",
    "Yovenaiphone/widgets/YVNavigationBar.h", "Yovenaiphone/services/YVLoginManager.h",
    "Yovenaiphone/services/debug/XLLogView.h", "Yovenaiphone/login/YVQQLoginViewController.h",
    "Yovenaiphone/login/YVLoginView.h", "Yovenaiphone/detail/YVShareViewController.h",
    "Yovenaiphone/shell/YVNewMainViewController.h", "Yovenaiphone/shell/AppDelegate.h", "service/src/Store.h",
]
# The root screen listed as public, as it once was: the root's rule holds all the same.
PUBLIC = {
    "Yovenaiphone/login/PUBLIC": "# comment line\nYVQQLoginViewController.h  # the login screen\n",
    "Yovenaiphone/shell/PUBLIC": "YVNewMainViewController.h\n",
}

# (source that includes, header it includes, must pass); a header in <...> is planted so.
CASES = [
    ("Yovenaiphone/data/YVCookieManager.cpp", "Yovenaiphone/login/YVQQLoginViewController.h", False),
    ("Yovenaiphone/data/YVCookieManager.cpp", "Yovenaiphone/widgets/YVNavigationBar.h", False),
    ("Yovenaiphone/data/YVCookieManager.cpp", "Yovenaiphone/services/YVLoginManager.h", False),
    ("Yovenaiphone/data/YVCookieManager.cpp", "<Yovenaiphone/services/YVLoginManager.h>", False),
    ("Yovenaiphone/data/YVCookieManager.cpp", "platform/foundation/RunLoop.h", True),
    ("Yovenaiphone/data/YVCookieManager.cpp", "<platform/foundation/RunLoop.h>", True),
    ("Yovenaiphone/data/YVCookieManager.cpp", "TMCommon/TMUI/TMMessageCenter.h", True),
    ("Yovenaiphone/widgets/YVPortraitView.cpp", "Yovenaiphone/login/YVQQLoginViewController.h", False),
    ("Yovenaiphone/widgets/YVPortraitView.cpp", "Yovenaiphone/services/YVLoginManager.h", False),
    ("Yovenaiphone/widgets/YVPortraitView.cpp", "Yovenaiphone/data/YVSession.h", True),
    # A service never includes a screen subsystem, not even its public headers.
    ("Yovenaiphone/services/YVPushManager.cpp", "Yovenaiphone/login/YVQQLoginViewController.h", False),
    ("Yovenaiphone/services/YVPushManager.cpp", "<Yovenaiphone/login/YVQQLoginViewController.h>", False),
    ("Yovenaiphone/services/debug/XLLogView.cpp", "Yovenaiphone/detail/YVShareViewController.h", False),
    ("Yovenaiphone/services/YVPushManager.cpp", "service/src/Store.h", False),
    ("Yovenaiphone/services/YVPushManager.cpp", "Yovenaiphone/services/debug/XLLogView.h", True),
    ("Yovenaiphone/services/debug/XLLogView.cpp", "Yovenaiphone/services/YVLoginManager.h", True),
    ("Yovenaiphone/services/YVPushManager.cpp", "Yovenaiphone/widgets/YVNavigationBar.h", True),
    ("Yovenaiphone/services/YVPushManager.cpp", "Yovenaiphone/data/YVSession.h", True),
    ("Yovenaiphone/services/YVPushManager.cpp", "KazelPassport/KazelPassport.h", True),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/login/YVLoginView.h", False),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "<Yovenaiphone/login/YVLoginView.h>", False),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/login/YVQQLoginViewController.h", True),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/services/YVLoginManager.h", True),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/services/debug/XLLogView.h", True),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/widgets/YVNavigationBar.h", True),
    ("Yovenaiphone/login/YVQQLoginViewController.cpp", "Yovenaiphone/login/YVLoginView.h", True),
    ("Yovenaiphone/login/YVQQLoginViewController.cpp", "Yovenaiphone/detail/YVShareViewController.h", False),
    ("Yovenaiphone/login/YVQQLoginViewController.cpp", "service/src/Store.h", False),
    # No screen includes the root, which makes the screens; the root itself, the application and
    # the tests do.
    ("Yovenaiphone/detail/YVShareViewController.cpp", "Yovenaiphone/shell/YVNewMainViewController.h", False),
    ("Yovenaiphone/detail/YVShareViewController.cpp", "<Yovenaiphone/shell/YVNewMainViewController.h>", False),
    ("Yovenaiphone/login/YVLoginView.h", "Yovenaiphone/shell/AppDelegate.h", False),
    ("Yovenaiphone/services/YVPushManager.cpp", "Yovenaiphone/shell/YVNewMainViewController.h", False),
    ("Yovenaiphone/shell/AppDelegate.cpp", "Yovenaiphone/shell/YVNewMainViewController.h", True),
    ("app/src/YovenaRun.cpp", "Yovenaiphone/shell/YVNewMainViewController.h", True),
    ("tests/app/AppTestSupport.h", "Yovenaiphone/shell/YVNewMainViewController.h", True),
    ("platform/uikit/UIView.cpp", "TMCommon/TMUI/TMMessageCenter.h", False),
    ("platform/uikit/UIView.cpp", "<TMCommon/TMUI/TMMessageCenter.h>", False),
    ("platform/uikit/UIView.cpp", "Yovenaiphone/data/YVSession.h", False),
    ("TMCommon/TMUI/TMMessageCenter.cpp", "Yovenaiphone/widgets/YVNavigationBar.h", False),
    ("TMCommon/TMUI/TMMessageCenter.cpp", "KazelPassport/KazelPassport.h", False),
    ("KazelPassport/KazelPassport.cpp", "Yovenaiphone/data/YVSession.h", False),
    ("KZSpeechRecognizer/Recorder.cpp", "TMCommon/TMUI/TMMessageCenter.h", False),
    ("service/src/Store.cpp", "Yovenaiphone/data/YVSession.h", False),
    ("service/src/Store.cpp", "platform/uikit/UIView.h", False),
    ("service/src/Store.cpp", "<platform/uikit/UIView.h>", False),
    ("service/src/Store.cpp", "platform/foundation/RunLoop.h", True),
    ("app/src/YovenaRun.cpp", "Yovenaiphone/login/YVLoginView.h", True),
    ("tests/Yovenaiphone/login/LoginViewTests.cpp", "Yovenaiphone/login/YVLoginView.h", True),
]

def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class Result:
    def __init__(self, returncode, stdout):
        self.returncode = returncode
        self.stdout = stdout


def run(root):
    """The checker's exit code and output on the tree at `root`, run in this process."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        code = check_layers.main(["--root", root])
    return Result(code, out.getvalue())


def run_command(root):
    """The same through the checker's command line."""
    return subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)


failures = []
with tempfile.TemporaryDirectory() as base:
    clean = os.path.join(base, "clean")
    for h in HEADERS:
        write(clean, h, "#pragma once\n")
    for path, text in PUBLIC.items():
        write(clean, path, text)
    for runner in (run, run_command):
        result = runner(clean)
        if result.returncode != 0:
            failures.append("a tree without includes fails: " + result.stdout)
    for number, (source, header, passes) in enumerate(CASES):
        root = os.path.join(base, "case%d" % number)
        for h in HEADERS:
            write(root, h, "#pragma once\n")
        for path, text in PUBLIC.items():
            write(root, path, text)
        planted = header if header.startswith("<") else '"%s"' % header
        header = header.strip("<>")
        write(root, source, '#include <vector>\n  #  include %s\n' % planted)
        result = run(root)
        if passes and result.returncode != 0:
            failures.append("%s -> %s should pass, got: %s" % (source, header, result.stdout.strip()))
        if not passes:
            if result.returncode != 1:
                failures.append("%s -> %s should fail, exit %d" % (source, header, result.returncode))
            elif "%s:2: includes %s" % (source, header) not in result.stdout:
                failures.append("%s -> %s failed without naming it: %s" % (source, header, result.stdout))
    # A PUBLIC list naming a header that is gone fails too.
    stale = os.path.join(base, "stale")
    for h in HEADERS:
        write(stale, h, "#pragma once\n")
    write(stale, "Yovenaiphone/login/PUBLIC", "YVGone.h\n")
    result = run(stale)
    if result.returncode != 1 or "YVGone.h: listed in PUBLIC but missing" not in result.stdout:
        failures.append("a stale PUBLIC entry passes: " + result.stdout)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
