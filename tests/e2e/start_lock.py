#!/usr/bin/env python3
"""Starts that meet the data folder's lock, with the real program on a virtual X server.

A lock file left empty (a power cut between its creation and its write) does not keep the
program from starting: the main window opens and the lock now names the program. A second
start on the same folder says that the program is already running with that folder, ends
when its message is answered and writes nothing. A program killed leaves its lock behind,
and the next start takes it over. A data folder that cannot be written (read-only, a full
disk) is said as such, with the folder and the system's reason, and the start writes
nothing. Each message is the one the program's window shows (it writes it to its standard
error too, where it is read).

usage: start_lock.py <sorvane executable>
Needs DISPLAY (an X server) and xdotool, and a mount namespace of its own for the read-only
and full folders; exits 77 (skipped) without the first two.
SORVANE_E2E_SHOTS=<folder> keeps a picture of the screen at each step.
"""
import os
import signal
import subprocess
import sys
import time

import xprogram
from xprogram import check, say, start, xdotool


def shot(name):
    xprogram.shot("lock_", name)


def main_window_of(program, window):
    """True when window is the program's main window (its messages are small windows with a
    title that differs only in case, which a search by name also finds)."""
    geometry = xdotool("getwindowgeometry", window)
    size = [int(v) for v in geometry.rsplit("Geometry:", 1)[-1].strip().split("x")] if "Geometry:" in geometry else [0, 0]
    return program.poll() is None and size[0] >= 800 and size[1] >= 600


def own_mounts():
    """Runs this script in a mount namespace of its own (it starts again there), so that it
    can make the data folder read-only or full for the program alone. False when no such
    namespace can be made here."""
    if os.environ.get("SORVANE_E2E_OWN_MOUNTS") == "1":
        return True
    if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
        return False
    os.environ["SORVANE_E2E_OWN_MOUNTS"] = "1"
    os.execvp("unshare", ["unshare", "-m", sys.executable] + sys.argv)


def mount(*args):
    return subprocess.run(["mount"] + list(args), capture_output=True).returncode == 0


def answered(program, name):
    """Answers the program's message with Return; its exit code, or None when it did not end."""
    box = ""
    began = time.monotonic()
    while not box and time.monotonic() - began < 10:
        box = xdotool("search", "--onlyvisible", "--pid", program.pid).split("\n")[-1]
        time.sleep(0.2)
    if box:
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "--window", box, "Return")
        # the box may be gone before the key comes up (xdotool then leaves it down, and the X
        # server repeats it into the next start's message): it is let up here
        xdotool("keyup", "Return")
    try:
        return program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait(timeout=30)
        say("FAIL: %s: the program did not end after its message was answered" % name)
        return None


def program_said(sandbox, offset):
    """What the program wrote to its standard error since offset."""
    with open(os.path.join(sandbox, "program.log"), "rb") as log:
        log.seek(offset)
        return log.read().decode("utf-8", "replace")


def log_size(sandbox):
    path = os.path.join(sandbox, "program.log")
    return os.path.getsize(path) if os.path.exists(path) else 0


def refused_start(exe, sandbox, name, said, data, settings, running=False):
    """A start that shows its message and ends: its window shows, the message says said, and
    the data folder and the settings stay as they were (but for the project of the last run,
    when a running program saves it as it goes to the background)."""
    before = (xprogram.tree(data), xprogram.tree(settings))
    offset = log_size(sandbox)
    program = xprogram.launch(exe, sandbox)
    box = ""
    began = time.monotonic()
    while not box and time.monotonic() - began < 30:
        box = xdotool("search", "--onlyvisible", "--pid", program.pid).split("\n")[-1]
        time.sleep(0.2)
    time.sleep(0.5)
    shot(name)
    check(bool(box), "%s: the start shows its message in a window of its own" % name)
    told = program_said(sandbox, offset)
    check(said in told, "%s: the message says \"%s\" (%s)" % (name, said, told.strip()))
    code = answered(program, name)
    check(code == 3, "%s: the start ends when its message is answered (exit %s)" % (name, code))
    after = (xprogram.tree(data), xprogram.tree(settings))
    changed = sorted(k for i in (0, 1) for k in set(before[i]) | set(after[i])
                     if before[i].get(k, "gone") != after[i].get(k, "gone")
                     and not (running and k == "default.prjg"))
    check(not changed, "%s: the data folder and the settings are as they were %s" % (name, changed))


def main():
    exe = xprogram.program_to_drive(__doc__)
    if exe is None:
        return 77
    mounts = own_mounts()
    sandbox = os.environ["SORVANE_TEST_SANDBOX"]
    data = os.environ["SORVANE_DATA_DIR"].rstrip("/")
    settings = os.environ["XDG_CONFIG_HOME"]
    lock = os.path.join(data, "sorvane.lock")
    xprogram.write_settings("[General]\nisAgreeStateMent=1\n")

    # 1. a lock left empty by a power cut
    open(lock, "wb").close()
    program, window = start(exe, sandbox)
    shot("1_empty_lock_taken_over")
    check(main_window_of(program, window), "the main window opens over a lock left empty")
    with open(lock, "rb") as f:
        said = f.read()
    check(said.startswith(b"%d\n" % program.pid), "the lock left empty now names the program (%r)" % said[:40])

    # 2. a second start on the same folder
    refused_start(exe, sandbox, "2_already_running",
                  xprogram.translated("LEDManager", "alreadyRunning", xprogram.isolated(data)), data, settings, running=True)

    # 3. killed, the program leaves its lock; the next start takes it over
    program.send_signal(signal.SIGKILL)
    program.wait(timeout=30)
    check(os.path.exists(lock), "a killed program leaves its lock behind")
    program, window = start(exe, sandbox)
    shot("3_killed_programs_lock_taken_over")
    check(main_window_of(program, window), "the next start opens its window over the lock a killed program left")
    with open(lock, "rb") as f:
        check(f.read().startswith(b"%d\n" % program.pid), "the lock names the new program")
    program.send_signal(signal.SIGKILL)
    program.wait(timeout=30)

    # 4. a read-only data folder, 5. a full disk
    if not mounts:
        say("SKIP: no mount namespace of its own here for a read-only or full data folder")
    else:
        if mount("--bind", data, data) and mount("-o", "remount,bind,ro", data):
            refused_start(exe, sandbox, "4_read_only",
                          xprogram.translated("LEDManager", "dataFolderNotWritable", xprogram.isolated(data), "Read-only file system"), data, settings)
        else:
            check(False, "the data folder was made read-only")
        subprocess.run(["umount", data])
        if mount("-t", "tmpfs", "-o", "size=64k", "sorvane-full", data):
            filler = os.open(os.path.join(data, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"x" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
            refused_start(exe, sandbox, "5_full_disk",
                          xprogram.translated("LEDManager", "dataFolderNotWritable", xprogram.isolated(data), "No space left on device"), data, settings)
        else:
            check(False, "a full disk was put over the data folder")
        subprocess.run(["umount", data])

    return xprogram.summary()


if __name__ == "__main__":
    sys.exit(main())
