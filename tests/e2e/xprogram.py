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


def check(condition, text):
    say(("PASS: " if condition else "FAIL: ") + text)
    (passes if condition else failures).append(text)


def summary():
    """Says how many checks passed and failed; the exit code of the script."""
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


def launch(exe, sandbox, environment=None):
    """Starts the program on X (in the given environment, else this one); its output goes to
    program.log in the sandbox."""
    env = dict(os.environ if environment is None else environment, QT_QPA_PLATFORM="xcb")
    with open(os.path.join(sandbox, "program.log"), "ab") as log:
        return subprocess.Popen([exe], cwd=sandbox, env=env, stdout=log, stderr=log)


def main_window():
    """The id of the visible main window, waiting for it; "" when none appears."""
    return xdotool("search", "--sync", "--onlyvisible", "--name", "^sorvane$").split("\n")[0]


def start(exe, sandbox):
    """Starts the program and waits for its main window, settled and focused."""
    program = launch(exe, sandbox)
    window = main_window()
    if not window:
        raise SystemExit("FAIL: the main window did not appear")
    time.sleep(2)  # the editor page settles
    xdotool("windowfocus", "--sync", window)
    return program, window


def window_named(pattern, seconds=30):
    """The id of the last visible window whose name matches, within seconds; "" when none."""
    began = time.monotonic()
    while time.monotonic() - began < seconds:
        found = xdotool("search", "--onlyvisible", "--name", pattern)
        if found:
            return found.split("\n")[-1]
        time.sleep(0.3)
    return ""


def click(window, at, settle):
    """Clicks at a point of the window, then waits settle seconds."""
    xdotool("mousemove", "--window", window, at[0], at[1], "click", "1")
    time.sleep(settle)
