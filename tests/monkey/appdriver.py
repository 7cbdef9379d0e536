"""Driving one headless app process through a pipe, and reading the favourites store as it lies on disk.

Shared by the monkey, the store's crash-consistency test and the bad-inputs runner.
"""
import json
import os
import select
import sqlite3
import subprocess
import tempfile
import time

STORE_FILE = "favourite2.sqlite"
SYNC = "@@sync@@"

# Sanitizer and runtime reports that mean a fault whatever else the run printed.
FAULT_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior",
               "Segmentation fault", "terminate called", "Assertion", "AddressSanitizer:DEADLYSIGNAL")


def sanitizer_env(repo):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0")
    env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" % os.path.join(repo, "tests", "lsan.supp"))
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    return env


def fault_in(text):
    for mark in FAULT_MARKS:
        if mark in text:
            return mark
    return None


class Ended(Exception):
    """The process ended before answering (its output so far, its status)."""

    def __init__(self, lines, status):
        super().__init__("process ended with status %s" % status)
        self.lines, self.status = lines, status


class App:
    """One headless process reading its scenario from a pipe, one command at a time."""

    def __init__(self, binary, app_dir, data_dir, args=(), repo=None, step_timeout=60):
        self.stderr_file = tempfile.TemporaryFile(mode="w+b")
        cmd = [binary, "--headless", "--scenario", "-", "--app-dir", app_dir, "--data-dir", data_dir] + list(args)
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr_file,
                                     env=sanitizer_env(repo or os.path.dirname(app_dir)))
        self.step_timeout = step_timeout
        self.buf = b""
        self.status = None

    def _readline(self, deadline):
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer within %d s" % self.step_timeout)
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 1 << 16)
            if not chunk:
                return None
            self.buf += chunk
        line, _, self.buf = self.buf.partition(b"\n")
        return line.decode("utf-8")

    def run(self, commands):
        """Sends the commands and returns the lines they printed; raises Ended when the process ends first."""
        try:
            self.proc.stdin.write(("\n".join(commands) + "\necho " + SYNC + "\n").encode("utf-8"))
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass
        deadline = time.monotonic() + self.step_timeout
        lines = []
        while True:
            line = self._readline(deadline)
            if line is None:
                raise Ended(lines, self.finish())
            if line == SYNC:
                return lines
            lines.append(line)

    def finish(self, timeout=60):
        """Closes the pipe and waits for the end; the exit status (None when it had to be killed)."""
        if self.status is not None:
            return self.status
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            self.status = None
        return self.status

    def stderr(self):
        self.stderr_file.seek(0)
        return self.stderr_file.read().decode("utf-8", "replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# ---- the favourites store on disk ----

def read_store(data_dir):
    """The store's values {key: value} as they lie on disk (None when there is no file)."""
    path = os.path.join(data_dir, STORE_FILE)
    if not os.path.exists(path):
        return None
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
    try:
        return dict(con.execute("SELECT key, value FROM kv"))
    finally:
        con.close()


def stored_list(values):
    """The favourites list a store's values hold, as the app reads it: the verses of the entries."""
    if not values or "fc3" not in values:
        return []
    last = values["fc3"]
    if not isinstance(last, int) or last < -1:
        return []
    verses = []
    for i in range(last + 1):
        a, v, cf = values.get("A%d" % i), values.get("V%d" % i), values.get("CF%d" % i)
        if a == 1 and isinstance(v, int) and 1 <= v <= 16 and isinstance(cf, str) and cf:
            verses.append(v)
    return verses


def open_store(path, verses, wal=True):
    """A new store file at path holding this list, in the layout the app writes; the connection stays open."""
    con = sqlite3.connect(path)
    con.execute("PRAGMA journal_mode = %s" % ("WAL" if wal else "DELETE"))
    con.execute("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value ANY) STRICT")
    rows = [("fc3", len(verses) - 1)]
    for i, v in enumerate(verses):
        rows += [("A%d" % i, 1.0), ("V%d" % i, v), ("CF%d" % i, "A1V%d" % v)]
    con.executemany("INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)", rows)
    con.commit()
    return con


def write_store(data_dir, verses):
    """The data folder's store holding this list."""
    os.makedirs(data_dir, exist_ok=True)
    open_store(os.path.join(data_dir, STORE_FILE), verses).close()


# ---- the display tree ----

STAGE_W, STAGE_H = 960, 640


def named_nodes(tree):
    """(path, node, shown) for every object reachable by a path of instance names from the root."""
    out = []

    def walk(node, path, shown):
        for child in node.get("children", []):
            name = child.get("name") or ""
            if not name:
                continue
            p = path + "." + name if path else name
            vis = shown and child.get("visible", False)
            out.append((p, child, vis))
            walk(child, p, vis)

    walk(tree, "", tree.get("visible", True))
    return out


def node_at(tree, path):
    node = tree
    for part in path.split("."):
        node = next((c for c in node.get("children", []) if c.get("name") == part), None)
        if node is None:
            return None
    return node


def on_stage(node):
    x, y, w, h = node["bounds"]
    cx, cy = x + w / 2, y + h / 2
    return w > 0 and h > 0 and 0 <= cx < STAGE_W and 0 <= cy < STAGE_H


def in_sight(tree, path):
    """Whether the object at path is shown (it and every object above it visible) and overlaps the stage."""
    node, shown = tree, tree.get("visible", True)
    for part in path.split("."):
        node = next((c for c in node.get("children", []) if c.get("name") == part), None)
        if node is None:
            return False
        shown = shown and node.get("visible", False)
    x, y, w, h = node["bounds"]
    return shown and w > 0 and h > 0 and x < STAGE_W and y < STAGE_H and x + w > 0 and y + h > 0


def first_text(node):
    if "text" in node:
        return node["text"]
    for c in node.get("children", []):
        t = first_text(c)
        if t is not None:
            return t
    return None


def parse_json_lines(lines):
    return [json.loads(l) for l in lines]
