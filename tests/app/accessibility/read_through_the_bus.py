#!/usr/bin/env python3
"""The application read and worked through the desktop's accessibility bus alone, as a screen
reader does, with the desktop's own client library (pyatspi / libatspi).

On a virtual display (Xvfb) with a private session bus (dbus-run-session, which starts the
accessibility bus and its registry on demand), against the demo service: the application is
found on the registry's desktop; the login screen's and the home screen's buttons and tabs are read
by name (in Chinese, none a picture's file name); 跳过直接进入 is pressed through the bus and the
next screen's objects are seen; 北京天气 is typed into the search field through its editable text
and read back; focus events arrive as Tab moves between the sign-in form's fields.

Usage: read_through_the_bus.py YOVENA DEMO_SERVICE
Exits 77 (skipped) only when the packages it needs are missing. Every wait is for an event or a
state, bounded by a hang guard far above what a working run needs.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
HANG_GUARD = 60.0  # seconds: a working run needs a fraction of this


def skip(why):
    print(f"SKIPPED: {why} (scripts/setup installs it)")
    sys.exit(SKIP)


def needs():
    for tool in ("Xvfb", "dbus-run-session"):
        if not shutil.which(tool):
            skip(f"{tool} is missing")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("the accessibility bus (at-spi2-core) is missing")
    # Looked for, not imported: importing it would reach for the accessibility bus now.
    import importlib.util

    try:
        import gi

        gi.require_version("Atspi", "2.0")
        found = importlib.util.find_spec("pyatspi") is not None
    except (ImportError, ValueError):
        found = False
    if not found:
        skip("pyatspi (python3-pyatspi) is missing")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    needs()
    if os.environ.get("YV_BUS_TEST_PRIVATE") != "1":
        # Again, on a private session bus of its own.
        # A runtime folder of its own too: the accessibility bus's socket is made there, under a name
        # that another run beside this one would share.
        runtime = tempfile.mkdtemp(prefix="yovena-bus-runtime-")
        env = dict(os.environ, YV_BUS_TEST_PRIVATE="1", XDG_RUNTIME_DIR=runtime)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "NO_AT_BRIDGE"):
            env.pop(name, None)
        # In a process group of its own: whatever it started is ended with it, even when the client
        # library aborts the run before it could end them itself.
        run = subprocess.Popen(["dbus-run-session", "--", sys.executable] + sys.argv, env=env, start_new_session=True)
        try:
            return run.wait()
        finally:
            try:
                os.killpg(run.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            shutil.rmtree(runtime, ignore_errors=True)
    with Session(sys.argv[1], sys.argv[2]) as session:
        return session.run()


class Failure(Exception):
    pass


def press_key(name):
    """Presses and releases a key on the virtual display (the X test extension)."""
    import ctypes

    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def give_keyboard_to(title):
    """Gives the X keyboard focus to the top-level window named `title` (no window manager runs on
    the virtual display to do it on a click)."""
    import ctypes

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the virtual display")

    def named(window):
        name = ctypes.c_char_p()
        if x11.XFetchName(display, window, ctypes.byref(name)) and name.value:
            found = name.value.decode("utf-8", "replace") == title
            x11.XFree(name)
            if found:
                return window
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                              ctypes.byref(count)):
            return None
        kids = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        for kid in kids:
            hit = named(kid)
            if hit:
                return hit
        return None

    window = named(x11.XDefaultRootWindow(display))
    if not window:
        x11.XCloseDisplay(display)
        raise Failure(f"no window named {title!r} on the display")
    x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


class Session:
    def __init__(self, yovena, service):
        self.yovena, self.service = yovena, service
        self.home = tempfile.mkdtemp(prefix="yovena-bus-")
        self.children = []
        self.failures = []

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None or self.failures:
            # What the application said, for the failure's reader.
            try:
                with open(os.path.join(self.home, "app.log"), errors="replace") as log:
                    print("the application's log:\n" + log.read()[-4000:], flush=True)
            except OSError:
                pass
        for p in reversed(self.children):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    # --- processes ---

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.children.append(xvfb)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()  # Xvfb writes it once it accepts connections
        if not number:
            raise Failure("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number.decode()

    def start_service(self):
        data = os.path.join(self.home, "service")
        os.makedirs(data)
        # Without a log file it logs on its output: where it listens, once it does, then a line a
        # request (drained by a thread of the test's, so the service never waits on the pipe).
        service = subprocess.Popen([self.service, "--port", "0", "--data", data], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        self.children.append(service)
        for line in service.stdout:
            found = re.search(r"listening on (http://[^/ ]*)", line)
            if found:
                threading.Thread(target=lambda: [None for _ in service.stdout], daemon=True).start()
                return found.group(1)
        raise Failure("the demo service did not start")

    def start_application(self, server):
        env = dict(os.environ, YV_HOME=os.path.join(self.home, "app"), YV_QQ_INSTALLED="0",
                   SDL_AUDIODRIVER="dummy")
        self.app = subprocess.Popen([self.yovena, "--window", "--zoom", "1", "--service", server], env=env,
                                    stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.home, "app.log"), "w"))
        self.children.append(self.app)

    # --- the bus ---

    def wait_for(self, what, condition, guard=HANG_GUARD):
        """Runs the main loop (events arrive through it) until `condition()` holds."""
        from gi.repository import GLib

        context = GLib.MainContext.default()
        deadline = time.monotonic() + guard
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"waited {guard:.0f} s for {what}")
            if self.app.poll() is not None:
                raise Failure(f"the application ended ({self.app.returncode}) while waiting for {what}")
            # Wakes for an event or after a tick, whichever comes first.
            tick = GLib.timeout_add(50, lambda: False)
            context.iteration(True)
            GLib.source_remove(tick) if context.find_source_by_id(tick) else None

    def application(self):
        import pyatspi

        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.name == "悠维":
                    return app
            except Exception:  # an application going away meanwhile
                continue
        return None

    def frame(self):
        app = self.application()
        return app[0] if app is not None and app.childCount > 0 else None

    def walk(self, node, depth=0):
        yield node, depth
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from self.walk(child, depth + 1)

    def controls(self):
        import pyatspi

        out = []
        for node, _ in self.walk(self.frame()):
            role = node.getRole()
            if role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TOGGLE_BUTTON):
                out.append((node.getRoleName(), node.name))
        return out

    def find(self, role, name=None, root=None):
        for node, _ in self.walk(root or self.frame()):
            if node.getRole() == role and (name is None or node.name == name):
                return node
        return None

    def check(self, ok, message):
        if not ok:
            self.failures.append(message)
            print("FAIL:", message)

    def check_names(self, screen, expected):
        """Every button and tab named in words (Chinese among them), none by a file name."""
        controls = self.controls()
        print(f"{screen}: {len(controls)} buttons and tabs: " + ", ".join(f"{r} {n!r}" for r, n in controls))
        self.check(controls, f"{screen}: no buttons or tabs")
        for role, name in controls:
            self.check(name.strip() != "", f"{screen}: a {role} without a name")
            self.check(not re.fullmatch(r"[A-Za-z0-9_\-]*_[A-Za-z0-9_\-]*|.*\.(png|jpg|svg)|.*@2x.*", name),
                       f"{screen}: the {role} {name!r} is named by a file name")
        names = [n for _, n in controls]
        self.check(any(re.search(r"[\u4e00-\u9fff]", n) for n in names), f"{screen}: no name in Chinese")
        for want in expected:
            self.check(want in names, f"{screen}: no button or tab named {want!r} among {names}")

    def press(self, role, name):
        node = self.wait_for(f"the {name!r} control", lambda: self.find(role, name))
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "press":
                self.check(action.doAction(i), f"pressing {name!r} did nothing")
                return
        raise Failure(f"{name!r} cannot be pressed")

    # --- the run ---

    def run(self):
        # The client library asks for the accessibility bus once, as it loads: it is started first
        # (the session bus starts it on demand), however long that takes under load, and named to it.
        from gi.repository import Gio, GLib

        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, int(HANG_GUARD * 1000), None)
        os.environ["AT_SPI_BUS_ADDRESS"] = reply.unpack()[0]
        import pyatspi
        from gi.repository import Atspi

        self.start_display()
        server = self.start_service()
        self.start_application(server)
        print("the application runs on", os.environ["DISPLAY"], "against", server, flush=True)

        events = []

        def heard(event):
            try:
                events.append((event.type, event.source.getRoleName() if event.source else "", event.source.name if event.source else "",
                               event.detail1, event.any_data if isinstance(event.any_data, str) else None))
            except Exception:
                events.append((event.type, "", "", event.detail1, None))

        listener = Atspi.EventListener.new(heard)
        for kind in ("object:children-changed", "object:state-changed:focused", "focus:", "object:text-changed",
                     "object:text-caret-moved"):
            listener.register(kind)

        self.wait_for("the application on the desktop", self.application)
        # The first start: the update offer, if any, declined; then the login screen.
        self.wait_for("the login screen", lambda: self.find(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入")
                      or self.find(pyatspi.ROLE_PUSH_BUTTON, "暂不更新"))
        if self.find(pyatspi.ROLE_PUSH_BUTTON, "暂不更新"):
            self.press(pyatspi.ROLE_PUSH_BUTTON, "暂不更新")
        self.wait_for("the login screen", lambda: self.find(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入"))
        self.check_names("login screen", ["跳过直接进入", "QQ登录"])

        # The sign-in form behind QQ登录: Tab moves between its fields, each focus heard.
        self.press(pyatspi.ROLE_PUSH_BUTTON, "QQ登录")
        account, password = self.wait_for("the sign-in form", lambda: (lambda a, p: (a, p) if a and p else None)(
            self.find(pyatspi.ROLE_ENTRY), self.find(pyatspi.ROLE_PASSWORD_TEXT)))
        print("sign-in form:", repr(account.name), repr(password.name), flush=True)
        self.check_names("sign-in form", ["返回"])
        events.clear()

        def focus_heard(expected):
            try:
                self.wait_for(f"the focus on {expected!r}", lambda: any(
                    t == "object:state-changed:focused" and one == 1 and name == expected for t, _, name, one, _ in events))
            except Failure:
                print("heard meanwhile:", events, flush=True)
                raise
            print("focus heard on", repr(expected), flush=True)
            events.clear()

        self.check(account.queryComponent().grabFocus(), "the account field did not take the focus")
        focus_heard(account.name)
        # The keyboard given to the window: a key pressed just after may be lost while the window
        # takes it up, so a digit is typed until the field shows it (a lost one is typed again),
        # then the field is emptied through the bus.
        give_keyboard_to("悠维")
        for attempt in range(30):
            press_key("1")
            try:
                self.wait_for("the typed digit", lambda: account.queryText().characterCount > 0, guard=2.0)
                break
            except Failure:
                continue
        self.check(account.queryText().getText(0, -1).strip("1") == "" and account.queryText().characterCount > 0,
                   "typing into the account field")
        print("typed after", attempt + 1, "presses", flush=True)
        self.check(account.queryEditableText().setTextContents(""), "emptying the account field was refused")
        self.wait_for("the account field emptied", lambda: account.queryText().characterCount == 0)
        events.clear()
        # Tab passes over inputs a tap cannot reach, as the form's are while the keyboard slides
        # in: it is pressed again until the focus is heard on the next field.
        for expected in (password.name, account.name, password.name):
            for attempt in range(20):
                press_key("Tab")
                try:
                    self.wait_for(f"the focus on {expected!r}", lambda: any(
                        t == "object:state-changed:focused" and one == 1 and name == expected
                        for t, _, name, one, _ in events), guard=3.0)
                    break
                except Failure:
                    continue
            focus_heard(expected)
        self.check(password.getState().contains(pyatspi.STATE_FOCUSED), "the password field does not say it is focused")
        self.press(pyatspi.ROLE_PUSH_BUTTON, "返回")
        self.wait_for("the login screen again", lambda: self.find(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入")
                      and not self.find(pyatspi.ROLE_PASSWORD_TEXT))

        # The extents are on the window, at its zoom.
        frame = self.frame()
        box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # Zoom 1 shows each of the screen's 320 x 568 points as the phone's 2 x 2 pixels.
        self.check(box.width == 640 and box.height == 1136, f"the frame's extents {box.width}x{box.height} at zoom 1")
        skip = self.find(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入")
        inner = skip.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.check(box.x <= inner.x and inner.x + inner.width <= box.x + box.width,
                   "跳过直接进入 lies outside the window")

        # Pressed through the bus: the home screen's objects come, with their tabs.
        events.clear()
        self.press(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入")
        self.wait_for("the home screen's tabs", lambda: self.find(pyatspi.ROLE_PAGE_TAB_LIST)
                      and not self.find(pyatspi.ROLE_PUSH_BUTTON, "跳过直接进入"))
        self.wait_for("the frame's children changing",
                      lambda: any(t.startswith("object:children-changed") for t, *_ in events))
        tabs = [n.name for n, _ in self.walk(self.find(pyatspi.ROLE_PAGE_TAB_LIST)) if n.getRole() == pyatspi.ROLE_PAGE_TAB]
        print("home screen tabs:", tabs)
        self.check(len(tabs) == 4, f"the home screen has {len(tabs)} tabs, not 4")
        self.check_names("home screen", [])

        # The search field, behind the home screen's search bar: typed into through its editable
        # text, read back, the change heard.
        self.press(pyatspi.ROLE_PUSH_BUTTON, "请输入您的问题")
        field = self.wait_for("the search field", lambda: self.find(pyatspi.ROLE_ENTRY))
        print("search field:", repr(field.name), flush=True)
        self.check(field.name != "", "the search field has no name")
        events.clear()
        editable = field.queryEditableText()
        self.check(editable.insertText(0, "北京天气", len("北京天气".encode())), "inserting 北京天气 was refused")
        text = field.queryText()
        self.check(text.getText(0, -1) == "北京天气", f"the field reads {text.getText(0, -1)!r}")
        self.check(text.characterCount == 4, f"the field counts {text.characterCount} characters")
        self.wait_for("the insertion heard", lambda: any(t.startswith("object:text-changed:insert") and d == "北京天气"
                                                           for t, _, _, _, d in events))
        self.check_names("search screen", ["搜索"])

        return self.finish()

    def finish(self):
        if self.failures:
            print(f"{len(self.failures)} failures")
            return 1
        print("ok")
        return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
