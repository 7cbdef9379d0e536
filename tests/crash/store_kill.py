#!/usr/bin/env python3
"""Crash consistency of the favourites store: the app is killed with SIGKILL at random moments while it writes the
list, and after each kill the store must open and hold one whole list that the app wrote (the one before the write
under way, or the one after it), which the app then shows at its next start with no word of damage.

  store_kill.py BINARY [--kills 240] [--jobs 8] [--seed 1]

A few seeded scenarios open the favourites and press the bookmark button again and again (every second press
removes the verse again and writes the list), with verse changes (each writes it too). One reference run per
scenario, through a pipe, reads the list after every step: that gives the lists the store may hold. Each kill
then runs a scenario from its file on a fresh data folder and kills it after a random delay.

Every step has its own time bound: the reference and timing runs of a scenario (SCENARIO_SECONDS) and each
kill with the start after it (TRIAL_SECONDS). Past it the test fails with a line naming the scenario or the
kill and the step it was at.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "monkey"))
import appdriver  # noqa: E402
from appdriver import App  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TO_PLAYER = ["frames 101", "tap btns.eng_btn", "tap Skip", "tap ply_btn", "frames 14"]
SCENARIO_SECONDS = 300  # a scenario's reference run through the pipe and its timing run
TRIAL_SECONDS = 90      # one kill: the run, the check of the store and the next start


class Late(Exception):
    """A step ran past its bound: the message names the step."""


class Bound:
    def __init__(self, seconds, what):
        self.end, self.seconds, self.what = time.monotonic() + seconds, seconds, what

    def left(self, doing):
        left = self.end - time.monotonic()
        if left <= 0:
            raise Late("%s: past its bound of %d s, %s" % (self.what, self.seconds, doing))
        return left


def scenario(rng):
    """The favourites' first list, and the commands: the window opened, bookmark presses and verse changes."""
    start = [rng.randint(1, 16) for _ in range(rng.randint(0, 8))]
    lines, verse = TO_PLAYER + ["tap fav_btn"], 1
    for _ in range(40):
        lines += ["tap fav_mc.bookmark"] * rng.randint(1, 6)
        step = "right" if verse < 16 and (verse == 1 or rng.random() < 0.8) else "left"
        verse += 1 if step == "right" else -1
        lines += ["tap " + step, "frames 13", "tap fav_btn"]
    return start, lines


def full_entries(values):
    """Whether every entry up to "fc3" is whole (a torn write could leave a count with missing entries)."""
    last = values.get("fc3")
    return isinstance(last, int) and all(
        values.get("A%d" % i) == 1 and isinstance(values.get("V%d" % i), int) and
        values.get("CF%d" % i) == "A1V%d" % values.get("V%d" % i) for i in range(last + 1))


def reference(binary, app_dir, start, lines, work, bound):
    """The lists the store may come to hold as the scenario runs: the first list, and the list in memory and the
    one on disk after every step (the store may write on a thread of its own, so a list asked for can reach the
    disk after the step that asked for it)."""
    import json
    data = os.path.join(work, "data")
    appdriver.write_store(data, start)
    lists = [start]
    app = App(binary, app_dir, data, repo=REPO)
    try:
        for n, line in enumerate(lines):
            app.step_timeout = min(60, bound.left("at line %d (%s) of the reference run" % (n + 1, line)))
            try:
                out = app.run([line, "state"])
            except TimeoutError as e:
                raise Late("%s: no answer at line %d (%s) of the reference run: %s" % (bound.what, n + 1, line, e))
            for now in (json.loads(out[-1]).get("verse_array"), appdriver.stored_list(appdriver.read_store(data))):
                if now not in lists:
                    lists.append(now)
        if app.finish(timeout=bound.left("ending the reference run")) is None:
            raise Late("%s: the reference run did not end after its input did" % bound.what)
    finally:
        app.kill()
    return lists


def trial(job):
    try:
        return kill_and_check(job)
    except Late as e:
        return str(e)


def kill_and_check(job):
    binary, app_dir, scn_file, start, lists, seconds, delay, work, name = job
    bound = Bound(TRIAL_SECONDS, name)
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    appdriver.write_store(data, start)
    env = appdriver.sanitizer_env(REPO)
    proc = subprocess.Popen([binary, "--headless", "--scenario", scn_file, "--app-dir", app_dir, "--data-dir", data],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    time.sleep(delay)
    missed = proc.poll() is not None  # the run had already ended: its store is checked all the same
    if not missed:
        proc.send_signal(signal.SIGKILL)
    try:
        proc.wait(timeout=bound.left("waiting for the killed run"))
    except subprocess.TimeoutExpired:
        raise Late("%s: the run did not end after SIGKILL" % name)
    try:
        import sqlite3
        path = os.path.join(data, appdriver.STORE_FILE)
        con = sqlite3.connect(path, timeout=5)
        check = con.execute("PRAGMA integrity_check").fetchall()
        con.close()
        if check != [("ok",)]:
            return "%s: after %.3f s the store fails its check: %s" % (name, delay, check)
        values = appdriver.read_store(data)
    except Exception as e:  # noqa: BLE001
        return "%s: after %.3f s the store does not open: %s" % (name, delay, e)
    held = appdriver.stored_list(values)
    if not full_entries(values) or held not in lists:
        return "%s: after %.3f s the store holds %s (read as %r), not one of the %d lists the app wrote" % (
            name, delay, sorted(values.items()), held, len(lists))
    # The next start shows that list, with no word of damage.
    app = App(binary, app_dir, data, repo=REPO, step_timeout=min(60, bound.left("starting after the kill")))
    try:
        out = app.run(TO_PLAYER + ["state"])
    except Exception as e:  # noqa: BLE001
        app.kill()
        return "%s: the start after the kill failed: %s" % (name, e)
    status = app.finish(timeout=bound.left("ending the start after the kill"))
    if status is None:
        return "%s: the start after the kill did not end after its input did" % name
    err = app.stderr()
    import json
    shown = json.loads(out[-1]).get("verse_array")
    if status != 0 or appdriver.fault_in(err):
        return "%s: the start after the kill ended with status %s: %s" % (name, status, err[-2000:])
    if shown != held:
        return "%s: the store holds %r but the app shows %r" % (name, held, shown)
    if "store" in err or "favourite" in err:
        return "%s: the start after the kill reported: %s" % (name, err.strip())
    return "missed" if missed else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--app-dir", default=os.path.join(REPO, "app"))
    ap.add_argument("--kills", type=int, default=240)
    ap.add_argument("--scenarios", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="pelumara-kill-")
    try:
        plans = []
        for k in range(a.scenarios):
            start, lines = scenario(rng)
            kdir = os.path.join(work, "s%d" % k)
            os.makedirs(kdir)
            scn = os.path.join(kdir, "writes.scn")
            with open(scn, "w") as f:
                f.write("\n".join(lines) + "\n")
            bound = Bound(SCENARIO_SECONDS, "scenario %d" % k)
            try:
                lists = reference(binary, a.app_dir, start, lines, kdir, bound)
                # How long a run from the file lasts, so that the kills fall within it.
                data = os.path.join(kdir, "timing")
                appdriver.write_store(data, start)
                t0 = time.monotonic()
                try:
                    subprocess.run([binary, "--headless", "--scenario", scn, "--app-dir", a.app_dir, "--data-dir",
                                    data], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=appdriver.sanitizer_env(REPO), check=True,
                                   timeout=bound.left("in its timing run"))
                except subprocess.TimeoutExpired:
                    raise Late("scenario %d: its timing run did not end within its bound of %d s" %
                               (k, SCENARIO_SECONDS))
            except Late as e:
                print(e)
                return 1
            plans.append((scn, start, lists, time.monotonic() - t0))
            if len(lists) < 10:
                print("scenario %d wrote only %d lists" % (k, len(lists)))
                return 1
        jobs = []
        for i in range(a.kills):
            scn, start, lists, seconds = plans[i % len(plans)]
            jobs.append((binary, a.app_dir, scn, start, lists, seconds, rng.uniform(0.05, seconds * 0.95),
                         os.path.join(work, "k%d" % i), "kill %d (scenario %d)" % (i, i % len(plans))))
        with concurrent.futures.ProcessPoolExecutor(a.jobs) as pool:
            results = list(pool.map(trial, jobs))
        faults = [f for f in results if f and f != "missed"]
        print("%d kills (%d of them while the app ran) over %d scenarios (%s lists each): %d faults" %
              (a.kills, a.kills - results.count("missed"), len(plans), "/".join(str(len(p[2])) for p in plans),
               len(faults)))
        for f in faults[:5]:
            print("  " + f)
        return 1 if faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
