"""What the end-to-end scripts share: the real program on a virtual X server, driven by xdotool.

Standard library only. The scripts beside this file import it (a script's own folder is on
sys.path when it runs).
"""
import json
import os
import shutil
import subprocess
import sys
import time

import xwatch

failures = []
passes = []

# Lines of the program's output that are faults wherever they come from: a line naming one
# of its documents, a popup that finds no window, a name or function that is not there, a
# value that cannot be assigned, a text missing its argument; a layout that never settles
# ("polish() loop", a recursive rearrange) leaves the window drawing nothing and answering
# nothing for good; a binding loop or a type error leaves a control half made.
FAULT_MARKS = ("qrc:/", "cannot find any window", "is not defined", "is not a function", "Unable to assign",
               "QString::arg: Argument missing", "polish() loop", "recursive rearrange", "Binding loop",
               "TypeError", "ReferenceError")
HANG_MARKS = ("polish() loop", "recursive rearrange")
# the output of each program started and how far it was read; the fault lines read
_outputs = {}
_programs = []
_fault_lines = []


def _allowances():
    """The warnings the tests let pass (tests/support/allowed-warnings.txt, "<text> | <reason>"
    a line); a line that names no reason is a fault of its own."""
    allowed, faults = [], []
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "allowed-warnings.txt")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        text, _, reason = line.partition(" | ")
        if not text.strip() or not reason.strip():
            faults.append("allowed-warnings.txt line %d names no reason: %s" % (number, line))
        else:
            allowed.append(text.strip())
    return allowed, faults


ALLOWED, _ALLOWANCE_FAULTS = _allowances()
_fault_lines.extend(_ALLOWANCE_FAULTS)


def is_fault(line):
    """A line of the program's output that is a fault (and not let pass by the allow list)."""
    return any(mark in line for mark in FAULT_MARKS) and not any(text in line for text in ALLOWED)


def say(text):
    print(text, flush=True)


def xdotool(*args, timeout=60):
    out = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                         timeout=timeout)
    return out.stdout.strip()


def shot(prefix, name):
    """A picture of the screen as <prefix><name>.png, when SORVANE_E2E_SHOTS names a folder."""
    folder = os.environ.get("SORVANE_E2E_SHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    png = os.path.join(folder, prefix + name + ".png")
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, timeout=30).stdout
    subprocess.run(["convert", "xwd:-", png], input=xwd, timeout=30)


def screen():
    """The picture of the whole screen as the X server holds it (xwd bytes), to compare."""
    return subprocess.run(["xwd", "-root", "-silent"], capture_output=True, timeout=30).stdout


def check(condition, text):
    say(("PASS: " if condition else "FAIL: ") + text)
    (passes if condition else failures).append(text)


def _read_output():
    """The fault lines the programs printed since the last look."""
    found = []
    for path, offset in list(_outputs.items()):
        try:
            with open(path, "rb") as f:
                f.seek(offset)
                data = f.read()
        except OSError:
            continue
        # a line still being written is read at the next look
        end = data.rfind(b"\n") + 1
        _outputs[path] = offset + end
        for line in data[:end].decode("utf-8", "replace").splitlines():
            if is_fault(line):
                found.append(line.strip())
    return found


def watch_output():
    """Reads what the programs printed; a layout loop ends the script at once, with the
    line, instead of leaving it to wait on a window that never answers again."""
    new = _read_output()
    _fault_lines.extend(line for line in new if line not in _fault_lines)
    hang = [line for line in new if any(mark in line for mark in HANG_MARKS)]
    if hang:
        say("FAIL: the program met a layout loop, its window would never answer again: " + hang[0])
        for program in _programs:
            if program.poll() is None:
                program.kill()
        raise SystemExit(1)


def check_output():
    """One check: the programs printed no warning (their ends included, for those that ended)."""
    watch_output()
    shown = _fault_lines[:10] + (["…"] if len(_fault_lines) > 10 else [])
    check(not _fault_lines, "the program printed no warning"
          + ("" if not _fault_lines else ": " + " | ".join(shown)))


def summary():
    """Checks the programs' output, says how many checks passed and failed; the exit code of
    the script."""
    check_output()
    say("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


def program_to_drive(usage):
    """The program named by the script's first argument, as an absolute path; None (after saying
    so) when there is no X server or no xdotool, so that the script skips (77). A call without
    that argument ends with the usage."""
    if len(sys.argv) < 2:
        raise SystemExit(usage)
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        say("SKIP: needs an X server and xdotool")
        return None
    return os.path.abspath(sys.argv[1])


def tree(folder):
    """Every file and folder under folder, with each file's bytes."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            found[os.path.relpath(os.path.join(root, d), folder) + "/"] = None
        for f in files:
            path = os.path.join(root, f)
            with open(path, "rb") as h:
                found[os.path.relpath(path, folder)] = h.read()
    return found


# The language of the run (SORVANE_E2E_LANGUAGE: "ar" …; English when unset), as the program
# numbers its languages, and whether it reads right to left.
LANGUAGE_CODES = ("ar", "de", "en", "fr", "ja", "ko", "pt", "ru", "es", "bo", "ug", "vi", "zh", "zh_TW")
LANGUAGE = os.environ.get("SORVANE_E2E_LANGUAGE") or "en"
LANGUAGE_INDEX = LANGUAGE_CODES.index(LANGUAGE) if LANGUAGE in LANGUAGE_CODES else 2
RIGHT_TO_LEFT = LANGUAGE in ("ar", "ug")


LANGUAGE_NAMES = ("Arabic", "German", "en_US", "French", "Japanese", "Korean", "Portuguese", "Russian",
                  "Spanish", "Tibetan", "Uyghur", "Vietnamese", "zh_hans", "zh_hant")
CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "i18n", "catalogue")


def translated(context, key, *args):
    """The program's text for key of its translation context in the run's language (its
    catalogue, i18n/catalogue), with %1, %2 … filled in with args."""
    with open(os.path.join(CATALOGUE, context + ".json"), encoding="utf-8") as f:
        text = json.load(f)[key][LANGUAGE_NAMES[LANGUAGE_INDEX]]
    for n, value in enumerate(args, 1):
        text = text.replace("%%%d" % n, str(value))
    return text


def mirrored(at, width):
    """A point of a window width pixels wide as the run's reading side puts it: a right-to-left
    language mirrors the window's x."""
    return (width - at[0], at[1]) if RIGHT_TO_LEFT else at


# The tool bar's add-area button in the 1024 x 768 main window, left to right (the texts before
# it differ in length from language to language).
ADD_AREA = (528, 16) if RIGHT_TO_LEFT else (570, 16)


def isolated(text):
    """A path or a number as the program sets it in a sentence: kept whole, left to right, in
    a right-to-left language (between the marks that isolate it)."""
    return "\u2066%s\u2069" % text if RIGHT_TO_LEFT else text


def write_settings(text):
    """Writes the program's settings file in the test's own settings store; an operator who
    chose the run's language before, when the settings name none."""
    if LANGUAGE_INDEX != 2 and "SelectedLan=" not in text:
        text = text.replace("[General]\n", "[General]\nSelectedLan=%d\n" % LANGUAGE_INDEX, 1)
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "morvel")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Sorvane.conf"), "w") as f:
        f.write(text)


def launch(exe, sandbox, environment=None):
    """Starts the program on X (in the given environment, else this one); its output goes to
    program.log in the sandbox."""
    env = dict(os.environ if environment is None else environment, QT_QPA_PLATFORM="xcb")
    path = os.path.join(sandbox, "program.log")
    with open(path, "ab") as log:
        _outputs.setdefault(path, log.tell())
        program = subprocess.Popen([exe], cwd=sandbox, env=env, stdout=log, stderr=log)
    _programs.append(program)
    return program


def main_window():
    """The id of the visible main window, waiting for it up to 90 s; "" when none appears."""
    # asked again and again rather than once with --sync, which can miss a window mapped while
    # it looks
    began = time.monotonic()
    while time.monotonic() - began < 90:
        try:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^sorvane$"],
                                   capture_output=True, text=True, timeout=10).stdout.split()
        except subprocess.TimeoutExpired:
            # (a look that does not come back, as the X server serves the starting program, is
            # asked again)
            found = []
        if found:
            return found[0]
        time.sleep(0.25)
    return ""


def no_window(program, sandbox, run=""):
    """Ends the run of a program that showed no main window: a picture of the screen, the
    windows there are and the end of what the program printed, for the one who reads it."""
    shot(run, "no_main_window")
    windows = subprocess.run(["xdotool", "search", "--name", "."], capture_output=True, text=True, timeout=30).stdout
    names = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True, timeout=30).stdout.strip()
             for w in windows.split()]
    say("the windows on the screen: %s" % [n for n in names if n])
    say("the program %s" % ("still runs" if program.poll() is None else "ended with %s" % program.returncode))
    program.kill()
    with open(os.path.join(sandbox, "program.log"), errors="replace") as f:
        say("the program's output (its end):\n" + f.read()[-3000:])
    raise SystemExit("FAIL: the main window did not appear")


def start(exe, sandbox, region=None):
    """Starts the program and waits for its main window, drawn (region of it settled, the
    whole window when None) and focused."""
    program = launch(exe, sandbox)
    window = main_window()
    watch_output()
    if not window:
        no_window(program, sandbox)
    if settled(window, region, 60) is None:
        say("the main window kept changing for 60 s after it showed")
    xdotool("windowfocus", "--sync", window)
    return program, window


def window_named(pattern, seconds=30):
    """The id of the last visible window whose name matches, within seconds; "" when none."""
    began = time.monotonic()
    while time.monotonic() - began < seconds:
        watch_output()
        found = xdotool("search", "--onlyvisible", "--name", pattern)
        if found:
            return found.split("\n")[-1]
        time.sleep(0.3)
    return ""


def window_width(window):
    """The window's width on the screen."""
    size = xwatch.display().size(window)
    return size[0] if size else 0


# --- waiting for what the window does -------------------------------------------------------
# Each step waits for what it makes happen: the window has taken the click or key (its thread
# answers a ping sent after it) and the part of the screen where the step shows has changed and
# then stayed the same. A loaded machine answers later and draws later, and the waits last
# that much longer; an idle one goes on at once.
QUIET = 0.05     # seconds between the answers a settled picture spans: a few frames' time


def answered(window, within=30.0):
    """True once the window's thread has taken every click and key sent to it before; False
    when it gave no answer within seconds (or the window is gone)."""
    return xwatch.display().answered(window, within)


def on_screen(window, region=None):
    """A region of the window (x, y, width, height, as the window stands left to right; the
    whole window when None) where the screen shows it: a right-to-left run mirrors it."""
    shown = xwatch.display()
    width, height = shown.size(window) or (0, 0)
    x, y, w, h = region if region else (0, 0, width, height)
    if RIGHT_TO_LEFT and region:
        x = width - x - w
    left, top = shown.origin(window) or (0, 0)
    return (left + x, top + y, w, h)


def look(window, region=None):
    """The pixels of a region of the window (see on_screen), to compare."""
    return xwatch.display().picture(on_screen(window, region))


def settled(window, region=None, within=30.0):
    """The picture of a region of the window once the window has answered and the region has
    stayed the same across its answers; None when it was still changing after within seconds."""
    began = time.monotonic()
    last = look(window, region)
    while time.monotonic() - began < within:
        for _ in range(2):
            answered(window, max(0.1, within - (time.monotonic() - began)))
            time.sleep(QUIET)
        watch_output()
        now = look(window, region)
        if now == last:
            return now
        last = now
    return None


def until(window, holds, region=None, within=30.0):
    """The settled picture of a region of the window once holds(picture) is true of it; None
    when it was not within seconds."""
    began = time.monotonic()
    while time.monotonic() - began < within:
        now = settled(window, region, within - (time.monotonic() - began))
        if now is not None and holds(now):
            return now
    return None


def changed(window, before, region=None, within=30.0):
    """The region's settled picture once it differs from before; None when it did not within
    seconds."""
    return until(window, lambda now: now != before, region, within)


def click_shown(window, at, region=None, within=30.0):
    """Clicks at a point of the window as it is shown (not mirrored again); then waits until
    the region changed and settled (the whole window answered and settled, for no region).
    The settled picture, or None when the region did not change within seconds."""
    before = look(window, region) if region else None
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    if region is None:
        return settled(window, None, within)
    return changed(window, before, region, within)


def shown_at(window, at):
    """A point given as the window stands left to right where the window shows it (a right-to-
    left run mirrors it, as the window is)."""
    return mirrored(at, window_width(window)) if RIGHT_TO_LEFT else at


def click(window, at, region=None, within=30.0):
    """As click_shown, at a point given as the window stands left to right."""
    return click_shown(window, shown_at(window, at), region, within)


def answer(window, keys, region, before=None, tries=20, within=30.0):
    """Presses keys to answer a message until the region changes from before (its picture now
    when None): a message takes no key until it has been shown for a moment (a key meant for
    what was there before never answers it), so keys the window took without a change are
    pressed again. The changed, settled picture; None when it never changed."""
    before = look(window, region) if before is None else before
    for _ in range(tries):
        xdotool("key", *keys)
        now = settled(window, region, within)
        if now is None or now != before:
            return now
    return None


def key(window, keys, region=None, within=30.0, delay=None):
    """Presses keys (a list) in the focused window; then waits as click_shown does."""
    before = look(window, region) if region else None
    xdotool("key", *(["--delay", delay] if delay is not None else []), *keys)
    if region is None:
        return settled(window, None, within)
    return changed(window, before, region, within)


# --- what the windows say, read as a screen reader reads it --------------------------------
# The program's widgets tell their texts to the accessibility bus (AT-SPI). A script that
# calls read_aloud() first runs on a session bus of its own; listen() brings the
# accessibility bus up once the program runs, and window_texts() reads its windows. (Qt 5.15
# does not register a program that finds the accessibility bus already up but not yet
# reachable as it starts; a bus that comes up later is always joined.)

def read_aloud():
    """Gets this script ready to read the program's windows (it starts again on a session bus
    of its own when it has none). False (after saying so) when this machine cannot: the
    caller skips."""
    if os.environ.get("SORVANE_E2E_READ_ALOUD") != "1":
        if shutil.which("dbus-run-session") is None:
            say("SKIP: needs dbus-run-session")
            return False
        os.environ["SORVANE_E2E_READ_ALOUD"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    try:
        import dbus  # noqa: F401
    except ImportError:
        say("SKIP: needs python3-dbus")
        return False
    if not os.path.exists(ACCESSIBILITY_BUS):
        say("SKIP: needs at-spi2-core")
        return False
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return True


ACCESSIBILITY_BUS = "/usr/libexec/at-spi-bus-launcher"
_listening = []


def listen():
    """Brings the accessibility bus up (once), for the programs that run now."""
    if not _listening:
        _listening.append(subprocess.Popen([ACCESSIBILITY_BUS, "--launch-immediately"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))


def _window_labels(title):
    """The texts of the labels in every top-level window named title of the programs on the
    accessibility bus (other windows are not walked)."""
    import dbus
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    bus = dbus.bus.BusConnection(str(address))

    def node(ref):
        return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)

    # (a program that was killed may still be listed, and never answers)
    def children(n):
        return n.GetChildren(dbus_interface="org.a11y.atspi.Accessible", timeout=2)

    def name(n):
        return str(n.Get("org.a11y.atspi.Accessible", "Name", dbus_interface="org.freedesktop.DBus.Properties",
                         timeout=2))

    def role(n):
        return str(n.GetRoleName(dbus_interface="org.a11y.atspi.Accessible", timeout=2))

    texts = []

    def labels(n, depth):
        for c in children(n):
            child = node(c)
            if role(child) == "label" and name(child):
                texts.append(name(child))
            if depth < 6:
                labels(child, depth + 1)

    try:
        apps = children(node(("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")))
    except dbus.DBusException:
        apps = []
    for app in apps:
        try:
            for window in children(node(app)):
                top = node(window)
                if name(top) == title:
                    labels(top, 0)
        except dbus.DBusException:
            pass
    bus.close()
    return texts


def window_texts(title, seconds=20):
    """The texts (labels) of the program's windows with that title as the accessibility bus
    reads them, waiting for them up to seconds; [] when no such window speaks."""
    began = time.monotonic()
    while time.monotonic() - began < seconds:
        texts = _window_labels(title)
        if texts:
            return texts
        time.sleep(0.5)
    return []
