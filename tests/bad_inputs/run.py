#!/usr/bin/env python3
"""Runs the bad-inputs table (cases.txt beside it): each case's input is set up in a folder of its own, the app
runs headless on it, and the outcome is checked against the case's expectations. Each case has its own time
bound (CASE_SECONDS): past it, the case fails with a line naming it and the step it was at.

  run.py BINARY [--jobs 8] [NAME...]

A case with a known fault is expected to fail: it is reported as "known" and does not fail the run; when it
passes, it is reported as "mended" so that its fault name can be dropped from the table.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "monkey"))
import appdriver  # noqa: E402
from appdriver import App, Ended  # noqa: E402

TO_PLAYER = ["frames 101", "tap btns.eng_btn", "tap Skip", "tap ply_btn", "frames 14"]
RUN_TIMEOUT = 30
STEP_TIMEOUT = 20
CASE_SECONDS = 90  # the whole case, set-up and every run of the app in it


class Failed(Exception):
    pass


class Bound:
    """A case's time bound: each step gets what is left of it, at most its own limit."""

    def __init__(self, seconds):
        self.end = time.monotonic() + seconds
        self.seconds = seconds

    def left(self, limit, doing):
        left = self.end - time.monotonic()
        if left <= 0:
            raise Failed("past the case's bound of %d s, %s" % (self.seconds, doing))
        return max(1, min(limit, left))


def load_cases():
    cases = []
    with open(os.path.join(HERE, "cases.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = [c.strip() for c in line.rstrip("\n").split("|")]
            cols += [""] * (4 - len(cols))
            cases.append({"name": cols[0], "input": cols[1], "expect": cols[2].split(), "fault": cols[3]})
    return cases


def app_copy(work):
    """A folder like the app's, whose files a case may replace: links to the big ones, a copy of the rest."""
    app = os.path.join(work, "app")
    src = os.path.join(REPO, "app")
    os.makedirs(os.path.join(app, "mp3"))
    os.makedirs(os.path.join(app, "images"))
    os.symlink(os.path.join(src, "fonts"), os.path.join(app, "fonts"))
    for sub in ("mp3", "images"):
        for name in os.listdir(os.path.join(src, sub)):
            os.symlink(os.path.join(src, sub, name), os.path.join(app, sub, name))
    shutil.copyfile(os.path.join(src, "plm.xml"), os.path.join(app, "plm.xml"))
    return app


def place(spec, dest):
    """Puts the source of a case in place of dest."""
    if os.path.lexists(dest):
        os.remove(dest)
    if spec == "fifo":
        os.mkfifo(dest)
    elif spec == "gen:none":
        pass
    elif spec == "gen:over-16mb":
        # The app's own file, well-formed, grown past 16 MB by a comment: refused for its size alone.
        with open(os.path.join(REPO, "app", "plm.xml"), encoding="utf-8") as f:
            good = f.read()
        with open(dest, "w", encoding="utf-8") as f:
            f.write(good + "<!--" + "x" * (16 << 20) + "-->\n")
    elif spec == "gen:deep":
        with open(dest, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?><pelumara>' + "<a>" * 50000 + "</a>" * 50000 + "</pelumara>")
    else:
        shutil.copyfile(os.path.join(HERE, spec), dest)


# ---- stores, by recipe ----

def make_store(recipe, data):
    os.makedirs(data, exist_ok=True)
    path = os.path.join(data, appdriver.STORE_FILE)
    if recipe == "garbage":
        rng = random.Random(5)
        with open(path, "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(5000)))
    elif recipe == "truncated":
        appdriver.open_store(path, [5, 9, 3], wal=False).close()
        with open(path, "r+b") as f:
            f.truncate(1000)
    elif recipe in ("other-table", "not-strict"):
        con = sqlite3.connect(path)
        con.execute("CREATE TABLE kv2 (key TEXT PRIMARY KEY, value ANY) STRICT" if recipe == "other-table" else
                    "CREATE TABLE kv (key TEXT PRIMARY KEY, value)")
        con.commit()
        con.close()
    elif recipe == "empty-file":
        open(path, "wb").close()
    elif recipe == "wal-only":
        # The list only in the write-ahead log, as a process leaves it that ended without a checkpoint.
        con = appdriver.open_store(os.path.join(data, "tmp.sqlite"), [])
        con.execute("PRAGMA wal_autocheckpoint = 0")
        con.executemany("INSERT OR REPLACE INTO kv VALUES (?, ?)",
                        [("fc3", 1), ("A0", 1.0), ("V0", 5), ("CF0", "A1V5"), ("A1", 1.0), ("V1", 9), ("CF1", "A1V9")])
        con.commit()
        for side in ("", "-wal"):
            shutil.copyfile(os.path.join(data, "tmp.sqlite" + side), path + side)
        con.close()
        for side in ("", "-wal", "-shm"):
            if os.path.exists(os.path.join(data, "tmp.sqlite" + side)):
                os.remove(os.path.join(data, "tmp.sqlite" + side))
    elif recipe == "entry-gap":
        con = appdriver.open_store(path, [5, 7, 16], wal=False)
        con.execute("DELETE FROM kv WHERE key = 'V1'")
        con.commit()
        con.close()
    elif recipe in ("count-text", "count-max"):
        con = appdriver.open_store(path, [5, 9], wal=False)
        con.execute("UPDATE kv SET value = ? WHERE key = 'fc3'", ("1",) if recipe == "count-text" else (2**63 - 1,))
        con.commit()
        con.close()
    elif recipe == "damaged-page":
        # A sound header and schema, but the table's page (page 2) is no b-tree page.
        appdriver.open_store(path, [5, 9, 16], wal=False).close()
        with open(path, "r+b") as f:
            f.seek(4096)
            f.write(b"\xff" * 8)
    elif recipe == "damaged-index":
        # A sound header, schema and pages, but a key in the table's page no longer matches its index.
        appdriver.open_store(path, [5, 9, 16], wal=False).close()
        with open(path, "rb") as f:
            raw = f.read()
        with open(path, "wb") as f:
            f.write(raw.replace(b"CF2", b"CF1"))
    elif recipe == "folder":
        os.makedirs(path)
    elif recipe == "fifo":
        os.mkfifo(path)
    elif recipe == "device":
        os.symlink("/dev/null", path)
    else:
        raise Failed("unknown store recipe " + recipe)
    return path


# ---- one case ----

def session(bound, binary, app, data, batches, between=None, args=(), end=None):
    """Runs batches of commands through a pipe (`between` runs after the first); the lines each batch printed
    and the standard error, with hangs, early ends and invalid UTF-8 as failures. `end(app)` ends the run in
    a way of its own instead of closing the pipe."""
    a = App(binary, app, data, args=args, repo=REPO, step_timeout=bound.left(STEP_TIMEOUT, "starting the app"))
    outs = []
    try:
        for i, commands in enumerate(batches):
            if i == 1 and between:
                between()
            a.step_timeout = bound.left(STEP_TIMEOUT, "at batch %d of its commands" % (i + 1))
            outs.append(a.run(commands))
        if end:
            end(a)
    except TimeoutError as e:
        a.kill()
        raise Failed("hang: %s" % e)
    except Ended as e:
        raise Failed("the app ended (status %s) before its commands did: %s" % (e.status, a.stderr()[-1500:]))
    except UnicodeDecodeError as e:
        a.kill()
        raise Failed("the driver printed invalid UTF-8: %s" % e)
    except Failed:
        a.kill()
        raise
    status = a.finish(timeout=bound.left(RUN_TIMEOUT, "waiting for the app to end"))
    return outs, status, a.stderr()


def run_program(bound, argv, doing, **kw):
    """One run of the program to its end, within the case's bound."""
    try:
        return subprocess.run(argv, capture_output=True, timeout=bound.left(RUN_TIMEOUT, doing), **kw)
    except subprocess.TimeoutExpired:
        raise Failed("hang: no end within %d s, %s" % (RUN_TIMEOUT, doing))


def kind_of(path):
    """What stands at path: "file", "fifo", "folder", "link" or None."""
    if not os.path.lexists(path):
        return None
    mode = os.lstat(path).st_mode
    return "link" if stat.S_ISLNK(mode) else "fifo" if stat.S_ISFIFO(mode) else "folder" if stat.S_ISDIR(mode) \
        else "file"


# The ways the app ends after a bookmark, each followed by the next start.
def end_by_command(command):
    def end(a):
        a.proc.stdin.write((command + "\n").encode("utf-8"))
        a.proc.stdin.flush()
        line = a._readline(time.monotonic() + a.step_timeout)
        if not line or not line.startswith("exited at tick"):
            raise Failed("%r did not end the app: it printed %r" % (command, line))
    return end


def end_by_signal(sig):
    def end(a):
        a.proc.send_signal(sig)
    return end


ENDS = {
    "exit_btn": ([], end_by_command("tap exit_btn"), 0),
    "back-key": (["--arch", "ARM"], end_by_command("key back"), 0),
    "deactivate": (["--arch", "ARM"], end_by_command("deactivate"), 0),
    "sigterm": ([], end_by_signal(signal.SIGTERM), 128 + signal.SIGTERM),
    "sigint": ([], end_by_signal(signal.SIGINT), 128 + signal.SIGINT),
    "input-ends": ([], None, 0),
}


def check_common(case, status, err, want_status=0):
    mark = appdriver.fault_in(err)
    if mark:
        raise Failed("%s\n%s" % (mark, err[-2000:]))
    if status is None:
        raise Failed("hang: the app did not end")
    if want_status == "!0" and status == 0 or want_status != "!0" and status != want_status:
        raise Failed("exit status %s, wanted %s: %s" % (status, want_status, err.strip()[-500:]))
    lines = [l for l in err.splitlines() if l.strip()]
    if len(lines) > 1:
        raise Failed("%d lines on standard error:\n  %s" % (len(lines), "\n  ".join(lines[:5])))
    if "says" in case["expect"] and len(lines) != 1:
        raise Failed("nothing said on standard error")


def run_case(binary, case):
    bound = Bound(CASE_SECONDS)
    work = tempfile.mkdtemp(prefix="pelumara-bad-")
    try:
        app, data = app_copy(work), os.path.join(work, "data")
        kind, _, spec = case["input"].partition("=")
        expect = case["expect"]
        if kind == "plm.xml":
            (first, out), status, err = session(
                bound, binary, app, data,
                [TO_PLAYER + ["state"], ["tap right", "frames 14", "state", "tree scrollmc"]],
                between=lambda: place(spec, os.path.join(app, "plm.xml")))
            check_common(case, status, err)
            before = json.loads(first[-1])
            after, panel = json.loads(out[0]), json.loads(out[1])
            if after.get("currentGalleryItem") != 2:
                raise Failed("the verse did not change")
            if "kept" in expect:
                held = (after.get("Eng_trans"), after.get("Hindi_trans"))
                if held != (before.get("Eng_trans"), before.get("Hindi_trans")):
                    raise Failed("the panel's texts changed to %r" % (held,))
                shown = appdriver.first_text(appdriver.node_at(panel, "myScrollElement.eng_trans") or {})
                if shown != before.get("Eng_trans"):
                    raise Failed("the panel shows %r" % shown)
            return
        if kind == "store":
            path = make_store(spec, data)
            placed = kind_of(path)
            original = open(path, "rb").read() if placed == "file" else None
            commands = TO_PLAYER + ["state", "tap fav_btn", "tap fav_mc.bookmark", "tap right", "frames 14", "state"]
            (out,), status, err = session(bound, binary, app, data, [commands])
            check_common(case, status, err)
            first = json.loads(out[0])
            for e in expect:
                if e.startswith("list="):
                    want = [int(v) for v in e[5:].split(",") if v]
                    if first.get("verse_array") != want:
                        raise Failed("the player starts with favourites %r, wanted %r" % (first.get("verse_array"), want))
            if "saves" in expect:
                want = (first.get("verse_array") or []) + [1]
                got = appdriver.stored_list(appdriver.read_store(data))
                if got != want:
                    raise Failed("the store holds %r after a bookmark and a verse change, wanted %r" % (got, want))
            if "aside" in expect:
                copies = [f for f in os.listdir(data) if ".damaged-" in f and not f.endswith(("-wal", "-shm"))]
                copy = os.path.join(data, copies[0]) if len(copies) == 1 else None
                if not copy or kind_of(copy) != placed or placed == "file" and open(copy, "rb").read() != original:
                    raise Failed("the bad store was not moved aside whole (beside it: %s)" % sorted(os.listdir(data)))
            return
        if kind == "vanish":
            # The store's file, or its whole folder, removed while the player runs; then a bookmark and a
            # verse change, which writes the list.
            def remove():
                if spec == "folder":
                    shutil.rmtree(data)
                else:
                    for side in ("", "-wal", "-shm"):
                        if os.path.exists(os.path.join(data, appdriver.STORE_FILE + side)):
                            os.remove(os.path.join(data, appdriver.STORE_FILE + side))
            appdriver.write_store(data, [5, 9])
            (first, out), status, err = session(
                bound, binary, app, data,
                [TO_PLAYER + ["state"], ["tap fav_btn", "tap fav_mc.bookmark", "tap right", "frames 14", "state"]],
                between=remove)
            check_common(case, status, err)
            got = appdriver.stored_list(appdriver.read_store(data))
            if got != [5, 9, 1]:
                raise Failed("after the removal the store holds %r, wanted the whole list [5, 9, 1]" % got)
            return
        if kind == "exit":
            # A bookmark, then the app ends this way: the next start shows it.
            args, end, want = ENDS[spec]
            (first,), status, err = session(bound, binary, app, data,
                                            [TO_PLAYER + ["tap fav_btn", "tap fav_mc.bookmark", "state"]],
                                            args=args, end=end)
            check_common(case, status, err, want)
            if json.loads(first[-1]).get("verse_array") != [1]:
                raise Failed("the bookmark did not add verse 1")
            (again,), status, err = session(bound, binary, app, data, [TO_PLAYER + ["state"]])
            check_common(case, status, err)
            shown = json.loads(again[-1]).get("verse_array")
            if shown != [1]:
                raise Failed("ended by %s after a bookmark, the next start shows %r, wanted [1]" % (spec, shown))
            return
        if kind == "copies":
            # A second start on a data folder in use, while the first runs (or after it was killed).
            scn = os.path.join(work, "start.scn")
            with open(scn, "w") as f:
                f.write("\n".join(TO_PLAYER + ["state"]) + "\n")
            second = [binary, "--headless", "--scenario", scn, "--app-dir", app, "--data-dir", data]
            env = appdriver.sanitizer_env(REPO)
            others = dict(case, expect=[])  # what the case says is the second start's; the others say nothing
            first = App(binary, app, data, repo=REPO, step_timeout=bound.left(STEP_TIMEOUT, "starting the first"))
            try:
                first.run(TO_PLAYER)
                if spec == "killed":
                    first.kill()
                    p = run_program(bound, second, "starting after the first was killed", env=env)
                    check_common(others, p.returncode, p.stderr.decode("utf-8", "replace"))
                    return
                p = run_program(bound, second, "starting a second copy", env=env)
                err = p.stderr.decode("utf-8", "replace")
                check_common(case, p.returncode, err, 1)
                if "in use" not in err:
                    raise Failed("the second copy did not say the folder is in use: %r" % err)
                first.step_timeout = bound.left(STEP_TIMEOUT, "using the first after the second")
                first.run(["tap fav_btn", "tap fav_mc.bookmark", "tap right", "frames 14"])
                status = first.finish(timeout=bound.left(RUN_TIMEOUT, "ending the first"))
                check_common(others, status, first.stderr())
                if appdriver.stored_list(appdriver.read_store(data)) != [1]:
                    raise Failed("the first copy's list was not kept")
                p = run_program(bound, second, "starting after the first ended", env=env)
                check_common(others, p.returncode, p.stderr.decode("utf-8", "replace"))
            except (TimeoutError, Ended) as e:
                raise Failed("the first copy: %s: %s" % (e, first.stderr()[-1500:]))
            finally:
                first.kill()
            return
        if kind == "window":
            # The window host (on a video driver that shows nothing) ended by a signal: it ends at once, as by
            # its own exit, with the signal's status.
            env = dict(appdriver.sanitizer_env(REPO), SDL_VIDEODRIVER="dummy")
            proc = subprocess.Popen([binary, "--app-dir", app, "--data-dir", data], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=env)
            try:
                time.sleep(2)
                if proc.poll() is not None:
                    raise Failed("the window host ended by itself (status %s): %r" % (proc.returncode,
                                                                                     proc.stderr.read()[-500:]))
                proc.send_signal(signal.SIGTERM)
                try:
                    _, err = proc.communicate(timeout=bound.left(RUN_TIMEOUT, "waiting for the window host"))
                except subprocess.TimeoutExpired:
                    raise Failed("hang: the window host did not end after SIGTERM")
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            check_common(case, proc.returncode, err.decode("utf-8", "replace"), 128 + signal.SIGTERM)
            return
        if kind == "home":
            # No data folder given and none to be had: nothing is written anywhere, the list lives on in
            # memory, and one line says so.
            cwd = os.path.join(work, "cwd")
            os.makedirs(cwd)
            scn = os.path.join(work, "start.scn")
            with open(scn, "w") as f:
                f.write("\n".join(TO_PLAYER + ["tap fav_btn", "tap fav_mc.bookmark", "tap right", "frames 14",
                                              "state"]) + "\n")
            env = {k: v for k, v in appdriver.sanitizer_env(REPO).items() if k not in ("HOME", "XDG_DATA_HOME")}
            if spec == "unwritable":
                env["HOME"] = "/proc"
            p = run_program(bound, [binary, "--headless", "--scenario", scn, "--app-dir", app],
                            "running with no data folder", env=env, cwd=cwd)
            check_common(case, p.returncode, p.stderr.decode("utf-8", "replace"))
            last = json.loads(p.stdout.decode("utf-8").splitlines()[-1])
            if last.get("verse_array") != [1]:
                raise Failed("the list in memory is %r, wanted [1]" % last.get("verse_array"))
            if os.listdir(cwd):
                raise Failed("written into the current folder: %s" % sorted(os.listdir(cwd)))
            return
        if kind in ("mp3", "png"):
            place(spec, os.path.join(app, "mp3", "m03.mp3") if kind == "mp3" else os.path.join(app, "images", "im1.png"))
            (out,), status, err = session(bound, binary, app, data,
                                          [TO_PLAYER + ["tap right", "frames 14", "state", "music"]])
            check_common(case, status, err)
            s = json.loads(out[0])
            if s.get("currentGalleryItem") != 2 or s.get("mcList", [None, None])[1] != "a1v2":
                raise Failed("the player did not move on to verse 2: %r" % s.get("mcList"))
            return
        if kind in ("args", "scenario"):
            scn = os.path.join(work, "start.scn")
            with open(scn, "w") as f:
                f.write("\n".join(TO_PLAYER) + "\n")
            if kind == "args":
                import shlex
                args = [scn if w == "SCN" else w for w in shlex.split(spec)]
            else:
                if spec.startswith("@"):
                    target = spec[1:].replace("DIR", work)
                else:
                    target = os.path.join(work, "case.scn")
                    with open(target, "w") as f:
                        f.write("\n".join(spec.split("; ")) + "\n")
                args = ["--headless", "--scenario", target]
            want = next((e[7:] for e in expect if e.startswith("status=")), "0")
            p = run_program(bound, [binary] + args + ["--app-dir", app, "--data-dir", data] if kind == "scenario"
                            else [binary] + args, "running the program", env=appdriver.sanitizer_env(REPO), cwd=work)
            try:
                p.stdout.decode("utf-8")
            except UnicodeDecodeError as e:
                raise Failed("the driver printed invalid UTF-8: %s" % e)
            check_common(case, p.returncode, p.stderr.decode("utf-8", "replace"), want if want == "!0" else int(want))
            return
        raise Failed("unknown input " + case["input"])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def outcome(job):
    binary, case = job
    try:
        run_case(binary, case)
        return case, None
    except Failed as e:
        return case, str(e)
    except Exception as e:  # noqa: BLE001 - a fault of the runner shows as the case's failure
        return case, "%s: %s" % (type(e).__name__, e)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    cases = [c for c in load_cases() if not a.names or c["name"] in a.names]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for case, why in pool.map(outcome, [(binary, c) for c in cases]):
            if why is None and case["fault"]:
                print("mended  %-24s (drop its known fault %s)" % (case["name"], case["fault"]))
            elif why is None:
                print("ok      %s" % case["name"])
            elif case["fault"]:
                print("known   %-24s %s: %s" % (case["name"], case["fault"], why.splitlines()[0]))
            else:
                failed += 1
                print("FAILED  %s: %s" % (case["name"], why))
    print("%d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
