#!/usr/bin/python3
"""The user's whole wait on the 50 x 50 m warehouse, through the real window.

Starts the Mirandel executable as a user starts it, on a display of its own
(Xvfb, 1280x1024x24) with a session bus and the accessibility bus, and a
profile and temporary folder of its own under /tmp (the user's stay as they
are). Drives it with xdotool as the user does: Load... opens Warehouse.mrd
beside this script (the project the dialog benchmark enters, saved by the
program's own save), the Report tab, Solve & Verify... clicked until the
result map is shown and the program is idle, then Build clicked until the
report is shown and the program is idle. The stages are timed on the
display: every --poll seconds the progress window's message line is looked
at (xdotool, xwd), and a stage starts when the line changes (the model's
when the window appears). Their texts are read through AT-SPI, which the
program answers only some of its progress steps later (up to a second), too
late to time them by. "Idle" is three AT-SPI answers in a row, each within
10 ms of the question.

Prints the counters of SlabUserWaitThroughTheDialog (bench_mirandel_app):
model_s, solve_s, results_s, solve_verify_s, first_build_s, wait_s,
wait_per_solve, and the program's peak_MiB (its resident pages and its
in-memory result files, sampled, or its resident high-water mark if
higher), and written_MB, the bytes it sent to the disk from the click on;
and report_shown_s, from the click on Build to the report on the display
(first_build_s waits on for the program to be idle, which on a loaded
machine the AT-SPI answers can stretch by seconds while the program
itself does nothing).

Needs Debian's xvfb, xdotool, x11-apps, dbus, at-spi2-core and
gir1.2-atspi-2.0 with python3-gi. Not a test: CI does not run it.

  bench/mirandel_app/window_wait.py [--program build/release/bin/Mirandel]
      [--project FILE.mrd] [--runs N] [--pin CPU] [--poll SECONDS]
"""

import argparse
import hashlib
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

STAGES = {
    "Building the finite-element model...": "model",
    "Solving the load cases...": "solve",
    "Computing the result envelopes...": "results",
    "Checking the piers...": "piers",
    "Building the report...": "report",
}
QUICK = 0.010  # an answer within this is an idle program's
IDLE_ANSWERS = 3


VERBOSE = False
CONTEXT = None
WINDOW = None


def say(text):
    if VERBOSE:
        print("  %.3f %s" % (time.monotonic(), text), file=sys.stderr, flush=True)


def fail(text):
    raise RuntimeError(text)


class Session:
    """Xvfb and a session bus, for the whole of the script's runs."""

    def __init__(self):
        self.processes = []
        read, write = os.pipe()
        self.processes.append(
            subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=[write],
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
        )
        os.close(write)
        with os.fdopen(read) as pipe:
            display = pipe.readline().strip()
        if not display:
            fail("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        self.processes.append(bus)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        os.environ.pop("NO_AT_BRIDGE", None)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


class Window:
    """The running program as AT-SPI shows it."""

    def __init__(self, Atspi, pid):
        self.Atspi = Atspi
        self.pid = pid
        self.app = None

    def application(self):
        if self.app is None:
            desktop = self.Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.pid:
                    self.app = app
        return self.app

    def tops(self):
        app = self.application()
        if app is None:
            return []
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def showing(self, accessible):
        states = accessible.get_state_set()
        return states.contains(self.Atspi.StateType.SHOWING)

    def find(self, root, role, name=None):
        """The first showing descendant of the role (and name)."""
        if root is None:
            return None
        for i in range(root.get_child_count()):
            child = root.get_child_at_index(i)
            if child is None:
                continue
            if child.get_role_name() == role and (name is None or child.get_name() == name):
                if self.showing(child):
                    return child
            found = self.find(child, role, name)
            if found is not None:
                return found
        return None

    def top(self, name):
        for top in self.tops():
            if top is not None and top.get_name() == name and self.showing(top):
                return top
        return None

    def main(self):
        for top in self.tops():
            try:
                if top is not None and top.get_name().startswith("Mirandel") and top.get_role_name() == "frame":
                    return top
            except Exception:  # a window that closed after the listing
                continue
        return None

    def button(self, name):
        return self.find(self.main(), "push button", name)

    def enabled(self, accessible):
        return accessible.get_state_set().contains(self.Atspi.StateType.SENSITIVE)

    def centre(self, accessible):
        box = accessible.get_extents(self.Atspi.CoordType.SCREEN)
        return box.x + box.width // 2, box.y + box.height // 2

    def stage_label(self, title):
        """The label of the progress window that names its stage."""
        progress = self.top(title)
        return self.find_label(progress) if progress is not None else None

    def find_label(self, root):
        for i in range(root.get_child_count()):
            child = root.get_child_at_index(i)
            if child is None:
                continue
            if child.get_role_name() == "label" and self.text(child) in STAGES:
                return child
            found = self.find_label(child)
            if found is not None:
                return found
        return None

    def text(self, accessible):
        """The text itself, asked of the program (names are cached)."""
        return self.Atspi.Text.get_text(accessible, 0, -1)

    def location(self, chooser):
        """The text of the file window's location field."""
        entry = self.find(chooser, "text")
        return self.Atspi.Text.get_text(entry, 0, -1) if entry is not None else None

    def set_location(self, chooser, text):
        self.Atspi.EditableText.set_text_contents(self.find(chooser, "text"), text)

    def answer_time(self, asked):
        """How long the program takes to answer a question (its main
        window's place: asked of the program every time)."""
        self.main().get_extents(self.Atspi.CoordType.SCREEN)
        return time.monotonic() - asked


def pause(seconds):
    """Sleeps, taking in what the accessibility bus said meanwhile (new
    windows, changed states), which keeps its cache true."""
    end = time.monotonic() + seconds
    while True:
        while CONTEXT.pending():
            CONTEXT.iteration(False)
        left = end - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.005))


def wait_for(what, condition, timeout, poll):
    say("waiting for " + what)
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = condition()
        except Exception as error:  # the window changed while it was read
            say("  " + str(error))
            found = None
        if found:
            return found
        pause(poll)
    try:
        shown = ", ".join("%s %r" % (t.get_role_name(), t.get_name()) for t in WINDOW.tops())
    except Exception:
        shown = "?"
    fail("no " + what + " within %g s (windows: %s)" % (timeout, shown))


def until_idle(window, poll):
    """When the program began to answer at once, every time."""
    say("waiting until idle")
    streak, since = 0, None
    while streak < IDLE_ANSWERS:
        asked = time.monotonic()
        quick = window.answer_time(asked) <= QUICK
        streak = streak + 1 if quick else 0
        if streak == 1:
            since = asked
        elif streak == 0:
            since = None
        pause(poll)
    return since


def click(window, accessible):
    """Clicks the centre of the control; the time the button went up."""
    x, y = window.centre(accessible)
    xdotool("mousemove", x, y)
    xdotool("mousedown", 1)
    clicked = time.monotonic()
    xdotool("mouseup", 1)
    return clicked


def window_id(title):
    """The display's window of the title, if it is mapped (the program need
    not answer)."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    )
    return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None


def message_look(window_id):
    """A digest of the progress window's message line as the display shows
    it (the top 30 % of the window: the gauge and the time lie below), or
    None once the window is gone."""
    shot = subprocess.run(["xwd", "-silent", "-id", window_id], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    data = shot.stdout
    if shot.returncode != 0 or len(data) < 100:
        return None
    header = struct.unpack(">25I", data[:100])
    height, line, colours = header[5], header[12], header[19]
    start = header[0] + 12 * colours
    return hashlib.md5(data[start : start + line * max(1, height * 3 // 10)]).hexdigest()


class DisplayWatch(threading.Thread):
    """Looks at the progress window on the display every `poll` seconds
    from when it is mapped until it is gone: when it appeared, and when its
    message line changed."""

    def __init__(self, title, poll):
        super().__init__(daemon=True)
        self.title, self.poll = title, poll
        self.appeared = None
        self.changes = []  # (time, digest), the first one the window's first look
        self.gone = threading.Event()

    def run(self):
        window = None
        while window is None:
            window = window_id(self.title)
            if window is None:
                time.sleep(self.poll)
        self.appeared = time.monotonic()
        while True:
            looked = time.monotonic()
            look = message_look(window)
            if look is None or window_id(self.title) is None:
                break
            if not self.changes or self.changes[-1][1] != look:
                self.changes.append((looked, look))
            time.sleep(self.poll)
        self.gone.set()


def watch_progress(window, title, started, poll):
    """When the progress window appeared, and when each stage's text was
    first on the display: the display is looked at apart (a thread), the
    texts are read through AT-SPI, which the program answers later, so
    that the first may be missed: the last text read is the last message
    line the display showed, and so on back; the window opens on the
    model's stage."""
    display = DisplayWatch(title, poll)
    display.start()
    texts = []
    label = None
    while not display.gone.is_set():
        if display.appeared is not None:
            try:
                if label is None:
                    label = window.stage_label(title)
                text = window.text(label) if label is not None else None
            except Exception:
                text = None  # the window went while it was read
            if text in STAGES and text not in texts:
                texts.append(text)
        elif time.monotonic() - started > 600:
            fail("no progress window")
        pause(poll)
    display.join()
    # The first looks may also catch the window before it is drawn whole.
    lines = [at for at, _ in display.changes]
    missed = len(lines) - len(texts)
    if missed < 0:
        fail("%s: %d texts read, %d message lines seen" % (title, len(texts), len(lines)))
    if missed > 1:
        say("%s: %d texts read, %d message lines seen" % (title, len(texts), len(lines)))
    seen = {text: lines[missed + i] for i, text in enumerate(texts)}
    if missed:
        seen[next(iter(STAGES))] = lines[0]
    seen_list = ", ".join("%s at %.3f" % (STAGES[t], seen[t] - started) for t in seen)
    say("%s: window at %.3f, %s" % (title, display.appeared - started, seen_list))
    return display.appeared, seen


def peak_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def written_mb(pid):
    """The bytes the program has sent to the disk (write_bytes), in MB."""
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("write_bytes:"):
                return int(line.split()[1]) / 1e6
    return 0


def held_mib(pid):
    """Resident pages and the pages of the program's anonymous in-memory
    files (the solve's results), each such file once."""
    try:
        with open("/proc/%d/statm" % pid) as statm:
            held = int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        counted = set()
        folder = "/proc/%d/fd" % pid
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            try:
                if not os.readlink(path).startswith("/memfd:"):
                    continue
                about = os.stat(path)
            except OSError:
                continue
            if (about.st_dev, about.st_ino) not in counted:
                counted.add((about.st_dev, about.st_ino))
                held += about.st_blocks * 512
        return held / 1048576
    except OSError:
        return 0


class PeakSampler:
    """The largest memory the program holds from now on: held_mib sampled
    every 5 ms, or the resident high-water mark if higher."""

    def __init__(self, pid):
        self.pid = pid
        self.peak = 0
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.is_set():
            self.peak = max(self.peak, held_mib(self.pid))
            time.sleep(0.005)

    def stop(self):
        self.done.set()
        self.thread.join()
        return max(self.peak, peak_mib(self.pid))


def between(seen, first, then, end):
    names = {name: text for text, name in STAGES.items()}
    a = seen.get(names[first])
    if a is None:
        return 0
    following = [seen[names[n]] for n in then if names[n] in seen]
    return (min(following) if following else end) - a


def run_once(Atspi, args):
    folder = tempfile.mkdtemp(prefix="mirandel-window-wait-")
    env = dict(os.environ)
    env["MIRANDEL_PROFILE_DIR"] = os.path.join(folder, "profile")
    env["TMPDIR"] = os.path.join(folder, "tmp")
    os.makedirs(env["MIRANDEL_PROFILE_DIR"])
    os.makedirs(env["TMPDIR"])
    command = [args.program]
    if args.pin is not None:
        command = ["taskset", "-c", str(args.pin)] + command
    log = open(os.path.join(folder, "program.log"), "w")
    # The project, opened from the folder the program starts in.
    project = os.path.basename(args.project)
    shutil.copy(args.project, folder)
    program = subprocess.Popen(command, env=env, cwd=folder, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = Window(Atspi, program.pid)
        global WINDOW
        WINDOW = window
        poll = args.poll
        load = wait_for("main window", lambda: window.button("Load..."), 60, 0.1)
        until_idle(window, poll)
        # Load...: the file window, its location typed.
        click(window, load)
        chooser = wait_for("file window", lambda: window.find(window.application(), "file chooser"), 30, 0.1)
        x, y = window.centre(chooser)
        xdotool("mousemove", x, y)
        until_idle(window, poll)
        xdotool("key", "ctrl+l")
        pause(0.2)
        xdotool("type", "--delay", "30", project)
        pause(0.3)
        if window.location(chooser) != project:
            # The field's completion raced the keys: the name set whole.
            say("typed %r" % window.location(chooser))
            window.set_location(chooser, project)
        xdotool("key", "Return")
        wait_for("file window closed", lambda: window.find(window.application(), "file chooser") is None, 30, 0.1)
        until_idle(window, poll)
        # The Report tab: its tab list takes the keys once a tab is clicked.
        for attempt in range(5):
            tab = wait_for("first tab", lambda: window.find(window.main(), "page tab"), 10, 0.1)
            click(window, tab)
            until_idle(window, poll)
            xdotool("key", "End")
            try:
                solve = wait_for("Solve & Verify...", lambda: window.button("Solve & Verify..."), 5, 0.1)
                break
            except RuntimeError:
                if attempt == 4:
                    raise
        until_idle(window, poll)
        # Each measure starts with the disk's earlier writes done.
        os.sync()
        until_idle(window, poll)

        sampler = PeakSampler(program.pid)
        written = written_mb(program.pid)
        started = click(window, solve)
        appeared, seen = watch_progress(window, "Solve & Verify", started, poll)
        wait_for("Build enabled", lambda: window.enabled(window.button("Build")), 60, poll)
        solved = until_idle(window, poll)
        solve_verify = solved - started
        model = between(seen, "model", ["solve", "results", "piers"], solved)
        solve_s = between(seen, "solve", ["results", "piers"], solved)
        results = between(seen, "results", ["piers", "report"], solved)
        if "Solving the load cases..." not in seen:
            fail("the slab was not solved: " + ", ".join(seen))

        # Build: until its progress window (if it was seen at all) is gone
        # and the report is shown, in the view that held the map.
        built_from = click(window, window.button("Build"))
        wait_for(
            "report",
            lambda: window.top("Report") is None and window.find(window.main(), "scroll pane") is not None,
            600,
            poll,
        )
        # The report on the display, before the wait for idleness, which a
        # loaded machine stretches with its answers.
        shown = time.monotonic() - built_from
        built = until_idle(window, poll)
        first_build = built - built_from
        wait = solve_verify + first_build
        peak = sampler.stop()
        written = written_mb(program.pid) - written
        return {
            "model_s": model,
            "solve_s": solve_s,
            "results_s": results,
            "solve_verify_s": solve_verify,
            "first_build_s": first_build,
            "report_shown_s": shown,
            "wait_s": wait,
            "wait_per_solve": wait / solve_s if solve_s > 0 else 0,
            "peak_MiB": peak,
            "written_MB": written,
        }
    finally:
        program.terminate()
        try:
            program.wait(20)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        log.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/bin/Mirandel"))
    parser.add_argument("--project", default=os.path.join(HERE, "Warehouse.mrd"))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--pin", type=int, metavar="CPU", help="run the program on this core alone")
    parser.add_argument("--poll", type=float, default=0.02, help="polling interval, seconds")
    parser.add_argument("--verbose", action="store_true", help="say each step")
    args = parser.parse_args()
    global VERBOSE
    VERBOSE = args.verbose
    args.program = os.path.abspath(args.program)
    args.project = os.path.abspath(args.project)
    # A run stopped from outside still ends the program and removes its
    # folder (its result files take gigabytes).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    session = Session()
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib

        global CONTEXT
        CONTEXT = GLib.MainContext.default()

        # The program answers only between its steps: wait as long as it takes.
        Atspi.set_timeout(120000, 120000)
        pinned = " on CPU %d" % args.pin if args.pin is not None else ""
        print("# polling every %g s; %s%s" % (args.poll, args.program, pinned))
        names = ["model_s", "solve_s", "results_s", "solve_verify_s", "first_build_s", "report_shown_s", "wait_s"]
        names += ["wait_per_solve"]
        names += ["peak_MiB", "written_MB"]
        print("run " + " ".join(names))
        for run in range(args.runs):
            counters = run_once(Atspi, args)
            print("%d " % (run + 1) + " ".join("%s=%.3f" % (name, counters[name]) for name in names), flush=True)
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
