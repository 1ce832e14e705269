"""What the end-to-end scripts share: the real program on a virtual X server, driven by xdotool.

Standard library only. The scripts beside this file import it (a script's own folder is on
sys.path when it runs).
"""
import os
import shutil
import subprocess
import sys
import time

failures = []
passes = []

# Lines of the program's output that are faults wherever they come from: a layout that never
# settles ("polish() loop", a recursive rearrange) leaves the window drawing nothing and
# answering nothing for good; a binding loop or a type error leaves a control half made.
FAULT_MARKS = ("polish() loop", "recursive rearrange", "Binding loop", "TypeError")
HANG_MARKS = ("polish() loop", "recursive rearrange")
# the output of each program started and how far it was read; the fault lines read
_outputs = {}
_programs = []
_fault_lines = []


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
            if any(mark in line for mark in FAULT_MARKS):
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
    """One check: the programs printed no layout loop, binding loop or type error."""
    watch_output()
    shown = _fault_lines[:10] + (["…"] if len(_fault_lines) > 10 else [])
    check(not _fault_lines, "the program printed no layout loop, binding loop or type error"
          + ("" if not _fault_lines else ": " + " | ".join(shown)))


def summary():
    """Checks the programs' output, says how many checks passed and failed; the exit code of
    the script."""
    check_output()
    say("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


def program_to_drive(usage):
    """The program named by the script's one argument, as an absolute path; None (after saying
    so) when there is no X server or no xdotool, so that the script skips (77). A call without
    that argument ends with the usage."""
    if len(sys.argv) != 2:
        raise SystemExit(usage)
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        say("SKIP: needs an X server and xdotool")
        return None
    return os.path.abspath(sys.argv[1])


def write_settings(text):
    """Writes the program's settings file in the test's own settings store."""
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "morvel")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Sorvane.conf"), "w") as f:
        f.write(text)


def launch(exe, sandbox):
    """Starts the program on X; its output goes to program.log in the sandbox."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    path = os.path.join(sandbox, "program.log")
    with open(path, "ab") as log:
        _outputs.setdefault(path, log.tell())
        program = subprocess.Popen([exe], cwd=sandbox, env=env, stdout=log, stderr=log)
    _programs.append(program)
    return program


def main_window():
    """The id of the visible main window, waiting for it; "" when none appears."""
    return xdotool("search", "--sync", "--onlyvisible", "--name", "^sorvane$").split("\n")[0]


def start(exe, sandbox):
    """Starts the program and waits for its main window, settled and focused."""
    program = launch(exe, sandbox)
    window = main_window()
    watch_output()
    if not window:
        raise SystemExit("FAIL: the main window did not appear")
    time.sleep(2)  # the editor page settles
    watch_output()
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


def click(window, at, settle):
    """Clicks at a point of the window, then waits settle seconds."""
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    time.sleep(settle)
    watch_output()
