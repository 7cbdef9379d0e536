#!/usr/bin/env python3
"""A seeded monkey for the headless player: random input, and the player's invariants checked after each step.

Each step sends one driver command to a long-running headless process (its scenario read from a pipe) and then
reads `state`, `tree` and `music` to check the invariants below. The commands are picked from what the screen
shows: taps on the visible named objects whose centre lies on the stage, presses, moves, drags, releases off the
stage, Back and other keys, activation, deactivation and waits. When the app ends (its exit button, or Back and
deactivation on "ARM"), a new process starts on the same data folder, so later launches read a used store.

A run is a script of driver commands with two directives that the driver itself reads as comments:
  #! store 5,9,3          before the first launch: the store holds this favourites list
  #! launch --arch ARM    end the running process (if any) and start one with these options
A script with one launch is a scenario file for `pelumara --headless --scenario FILE` as it stands.

  monkey.py BINARY --seed 7 --events 20000          generate and check; exit 1 on a fault
  monkey.py BINARY --replay FILE                     check a recorded script
  monkey.py BINARY --replay FILE --reduce OUT        shrink a failing script to a short one with the same fault
A failing run writes its script (up to the failing step) to --out-dir. A run that goes past --time-limit seconds
fails with a line that names its seed or script and how far it got.

Besides values and faces, the invariants look for states a user cannot leave: a pause held by an owner whose panel
is out of sight (the picker off the stage, the volume bar hidden), or the pause slider or the favourites window
open out of sight, for longer than its slide or fade takes; and a verse at rest on its hold frame that starts again
on ticks with no input.
"""
import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import appdriver  # noqa: E402
from appdriver import App, Ended  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLAYER_FRAME = 116
OWNERS = {"FF": 3, "go": 3, "BG_vol_bar": 4}
LOOP_TEXT = {0: ("", " "), 1: ("1",), 2: ("2",), 3: ("3",), 4: ("4",), 5: ("\u221e",)}
# What holds playback off or counts as open, and the panel or window that must then be in sight, once its slide
# or fade in has had its ticks (10 for the picker, 30 for the sliders, 15 for the favourites, with room to spare).
BLOCKERS = (
    ("the picker's pause", lambda s: s.get("order_to_play") and s.get("movie_clip_name") == "go", "Go_screen"),
    ("the volume bar's pause", lambda s: s.get("order_to_play") and s.get("movie_clip_name") == "BG_vol_bar", "vol_bar"),
    ("the open pause slider", lambda s: s.get("pause_Boolean"), "pause_bar"),
    ("the open favourites", lambda s: s.get("favBolean"), "fav_mc"),
)
SLIDE_GRACE_TICKS = 40
HOLD_FRAME = 2
# A run's bound when none is given: under the suite's own limit of 600 s for one test.
DEFAULT_TIME_LIMIT = 540


def ticks_of(command):
    """The ticks one driver command runs: frames N runs N, a drag six, any other input one."""
    words = command.split()
    if words and words[0] == "frames" and len(words) == 2 and words[1].isdigit():
        return int(words[1])
    return 6 if words and words[0] == "drag" else 1


# Invariants that the app is known to break today, by the fault's name: a violation is counted and reported, and
# fails the run only with --strict. Remove an entry once its fault is mended. Once a known fault has shown, the
# flags it confused may break other invariants: those count as its consequences until the player is back at rest
# (playing, no pause held, both panels closed), the screen is left or the app starts again.
KNOWN_FAULTS = {
    # e.g. "held-pause-counts-as-playing": "a press on play/pause released off the button while the button holds
    # the pause closes the slider and sets playback on",
}


class Fault(Exception):
    def __init__(self, kind, detail):
        super().__init__("%s: %s" % (kind, detail))
        self.kind, self.detail = kind, detail


# ---- invariants ----

def number_in(value, lo, hi):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and lo <= value <= hi


class Checker:
    """The player's invariants over one step's state, tree and music reports."""

    def __init__(self):
        self.expected_list = None  # the favourites the next player start-up must show
        self.last_player = None    # the last state seen on the player screen
        self.known = {}            # known fault name -> times seen
        self.player_steps = 0
        self.tainted_by = None     # a known fault whose consequences may still show
        self.unseen_ticks = {}     # blocker -> ticks for which it has held with its panel out of sight
        self.resting = None        # (verse, clip) at rest on its hold frame in the holder after the last step

    def at_rest(self, s):
        return s.get("stopBolean") and not s.get("order_to_play") and not s.get("pause_Boolean") and \
            not s.get("vol_Boolean")

    def launched(self, data_dir):
        self.tainted_by = None
        self.expected_list = appdriver.stored_list(appdriver.read_store(data_dir))
        self.last_player = None
        self.unseen_ticks = {}
        self.resting = None

    def check(self, state, tree, music, command="frames 0"):
        bad = []

        def need(name, ok, detail):
            if not ok:
                bad.append((name, detail))

        frame = state.get("rootFrame")
        need("root-frame", isinstance(frame, int) and 1 <= frame <= 117, "root frame %r" % frame)
        on_player = frame == PLAYER_FRAME
        if on_player and self.last_player is None and self.expected_list is not None:
            need("list-after-start", state.get("verse_array") == self.expected_list,
                 "the player starts with favourites %s, the store and the last list held %s" %
                 (state.get("verse_array"), self.expected_list))
            self.expected_list = None
        if not on_player:
            self.tainted_by = None
            if self.last_player is not None:  # Home: the list as it was comes back at the next start-up
                self.expected_list = self.last_player.get("verse_array")
            self.last_player = None
            self.unseen_ticks = {}
            self.resting = None
            return bad
        self.last_player = state
        self.player_steps += 1
        self.player(state, tree, music, need)
        self.traps(state, tree, command, need)
        return bad

    def traps(self, s, tree, command, need):
        """States a user cannot leave, which no single step's values show."""
        for what, holds, panel in BLOCKERS:
            if holds(s) and not appdriver.in_sight(tree, panel):
                ticks = self.unseen_ticks[what] = self.unseen_ticks.get(what, 0) + ticks_of(command)
                need("held-out-of-sight", ticks <= SLIDE_GRACE_TICKS,
                     "%s has held for %d ticks with %s out of sight" % (what, ticks, panel))
            else:
                self.unseen_ticks.pop(what, None)

        # A verse at rest on its hold frame in the holder (after verse 16, or with playback off at its end)
        # stays there until the user acts.
        verse, clips = s.get("currentGalleryItem"), s.get("mcList") or []
        current = clips[verse - 1] if isinstance(verse, int) and 1 <= verse <= len(clips) else None
        holder = (appdriver.node_at(tree, "Main_Mc") or {}).get("children", [])
        in_holder = current is not None and len(holder) == 1 and holder[0].get("class") == current
        rests = in_holder and s.get("clipFrame") == HOLD_FRAME and s.get("clipPlaying") is False
        no_input = command.split()[:1] == ["frames"]
        if no_input and self.resting == (verse, current):
            need("rest-stays", rests, "verse %d, at rest on its hold frame, is on frame %r (playing %r) after %r "
                 "with no input" % (verse, s.get("clipFrame"), s.get("clipPlaying"), command))
        self.resting = (verse, current) if rests else None

    def player(self, s, tree, music, need):
        node = lambda p: appdriver.node_at(tree, p)  # noqa: E731
        verse = s.get("currentGalleryItem")
        need("verse", isinstance(verse, int) and 1 <= verse <= 16, "verse %r" % verse)
        need("chapter", s.get("adhyay") == 1 and s.get("totalsloks") == 16,
             "chapter %r with %r verses" % (s.get("adhyay"), s.get("totalsloks")))
        loops = s.get("Loop_count")
        need("loop-count", isinstance(loops, int) and 0 <= loops <= 5, "loop count %r" % loops)
        for field in ("dd_vol", "pause_in_sec", "volumeControl"):
            need("range-" + field, number_in(s.get(field), 0, 1.5), "%s is %r" % (field, s.get(field)))
        need("range-gain", number_in(music.get("gain"), 0, 1.5), "music gain %r" % music.get("gain"))
        need("number-ytween", number_in(s.get("ytween_value"), -1e9, 1e9), "ytween_value %r" % s.get("ytween_value"))
        if not isinstance(verse, int) or not 1 <= verse <= 16:
            return

        # Clips: each entry of its own verse's class in the language mode's script; at most one in the holder.
        suffix = "h" if s.get("slelected_btn") == "hindi_btn" else ""
        clips = s.get("mcList") or []
        need("clip-list", len(clips) == 16, "mcList has %d entries" % len(clips))
        for i, c in enumerate(clips):
            need("clip-class", c is None or c == "a1v%d%s" % (i + 1, suffix), "mcList[%d] is %r" % (i, c))
        current = clips[verse - 1] if len(clips) >= verse else None
        need("clip-current", current is not None and s.get("dd_mc") == current,
             "verse %d: mcList holds %r, the load under way %r" % (verse, current, s.get("dd_mc")))
        holder = [c for c in (node("Main_Mc") or {}).get("children", [])]
        need("holder", len(holder) <= 1, "the verse holder holds %d clips" % len(holder))
        if holder:
            need("holder-clip", holder[0]["class"] == current, "the holder shows %s on verse %d" %
                 (holder[0]["class"], verse))
        total, cf = s.get("timeline_totalFrame"), s.get("clipFrame")
        need("clip-frame", cf is None or (isinstance(total, int) and 1 <= cf <= total),
             "clip frame %r of %r" % (cf, total))
        need("label-count", isinstance(s.get("labelcount"), int) and s["labelcount"] >= 0,
             "labelcount %r" % s.get("labelcount"))

        # Texts that mirror the state.
        heading = (node("Heading_box") or {}).get("text")
        need("heading", heading == "Pelumara:%d" % verse, "heading %r on verse %d" % (heading, verse))
        loop_texts = [(node("Loop_btn.Loopbox%d" % i) or {}).get("text") for i in (1, 2)]
        need("loop-text", isinstance(loops, int) and all(t in LOOP_TEXT.get(loops, ()) for t in loop_texts),
             "loop texts %r with count %r" % (loop_texts, loops))
        sound = [(node("Bg_music_btn.Soundbox%d" % i) or {}).get("text") for i in (1, 2)]
        tracks = s.get("tracks")
        need("music-text", sound[0] == sound[1] and isinstance(tracks, int) and
             sound[0] in [str(n) for n in range(1, tracks + 1)], "music texts %r of %r tracks" % (sound, tracks))
        track = music.get("track")
        played = re.fullmatch(r"mp3/m0*(\d+)\.mp3", track or "")
        need("music-track", track is None or (played is not None and played.group(1) == sound[0]),
             "track %r plays while the button shows %r" % (track, sound[0]))
        shown = [bool((node("scrollmc.myScrollElement." + n) or {}).get("visible")) for n in ("hin_trans", "eng_trans")]
        need("one-translation", shown.count(True) == 1, "translations shown (Hindi, English): %s" % shown)

        # Favourites: the arrays agree with each other and with the rows shown.
        count, verses = s.get("fav_count"), s.get("verse_array") or []
        n = count + 1 if isinstance(count, int) else -1
        need("fav-arrays", len(verses) == n and len(s.get("Adhyay_array") or []) == n and
             len(s.get("dd_check_fav_array") or []) == n and s.get("fav_Mc_array") == n,
             "fav_count %r with %d verses, %d chapters, %d keys, %r rows" %
             (count, len(verses), len(s.get("Adhyay_array") or []), len(s.get("dd_check_fav_array") or []),
              s.get("fav_Mc_array")))
        need("fav-keys", s.get("dd_check_fav_array") == ["A1V%s" % v for v in verses] and
             all(a == 1 for a in s.get("Adhyay_array") or []) and all(1 <= v <= 16 for v in verses),
             "keys %r for verses %r" % (s.get("dd_check_fav_array"), verses))
        rows = [c for c in (node("fav_mc.fav_scroll") or {}).get("children", []) if re.fullmatch(r"row\d+", c["name"])]
        texts = [appdriver.first_text(r) for r in rows]
        need("fav-rows", texts == [" Verse: %d" % v for v in verses], "rows %r for verses %r" % (texts, verses))
        window = node("fav_mc") or {}
        need("fav-window", bool(window.get("visible")) == bool(s.get("favBolean")),
             "window shown %r, favBolean %r" % (window.get("visible"), s.get("favBolean")))
        faces = [bool((node("fav_mc.bookmark." + f) or {}).get("visible")) for f in ("add_bookmark", "remove_bookmark")]
        need("bookmark-face", faces.count(True) == 1, "bookmark faces (add, remove) shown: %s" % faces)
        edit = [bool((node("fav_mc.fav_edit." + b) or {}).get("visible")) for b in ("edit_btn", "done_btn")]
        need("edit-buttons", edit == [not s.get("edit_on"), bool(s.get("edit_on"))],
             "edit_on %r with (Edit, Done) shown %s" % (s.get("edit_on"), edit))

        # Pause owners, the play/pause face and the two panels.
        held, owner = s.get("order_to_play"), s.get("movie_clip_name")
        face = (node("pauseplay") or {}).get("currentFrame")
        if held:
            # (The end of a fade clears the block on verse changes even while a pause is held.)
            need("pause-owner", owner in OWNERS and face == OWNERS[owner], "pause held by %r with face %r" % (owner, face))
            need("held-pause-counts-as-playing", not s.get("stopBolean"), "playback on while %r holds a pause" % owner)
        else:
            need("pause-face", face == 1, "no pause held, face %r" % face)
        need("slider-stops-playback", not (s.get("pause_Boolean") and s.get("stopBolean")),
             "the slider is open while playback is on")
        need("volume-holds-pause", bool(s.get("vol_Boolean")) == bool(held and owner == "BG_vol_bar"),
             "volume bar open %r, pause held %r by %r" % (s.get("vol_Boolean"), held, owner))
        for flag, panel in (("pause_Boolean", "pause_bar"), ("vol_Boolean", "vol_bar")):
            if s.get(flag):
                need("open-panel-hidden", bool((node(panel) or {}).get("visible")), "%s is open but hidden" % panel)


# ---- the random input ----

class Generator:
    """Picks the next commands from what the screen shows."""

    def __init__(self, rng):
        self.rng = rng
        self.pending = []  # the rest of a pointer gesture

    def launch_args(self):
        r, args = self.rng, []
        if r.random() < 0.5:
            args += ["--arch", "ARM"]
        if r.random() < 0.3:
            args += ["--load-latency", str(r.randint(1, 4))]
        return args

    def point(self):
        return "%d %d" % (self.rng.randint(0, 959), self.rng.randint(0, 639))

    def off_stage(self):
        r = self.rng
        return r.choice(["%d %d" % (r.randint(-200, -1), r.randint(-100, 740)),
                         "%d %d" % (r.randint(960, 1200), r.randint(-100, 740)),
                         "%d %d" % (r.randint(0, 959), r.choice([-40, 700]))])

    def next(self, tree):
        if self.pending:
            return self.pending.pop(0)
        r = self.rng
        targets = [(p, n) for p, n, shown in appdriver.named_nodes(tree) if shown and appdriver.on_stage(n)]
        ends = [p for p, _ in targets if p in ("exit_btn",)]
        targets = [(p, n) for p, n in targets if p not in ends]
        roll = r.random()
        if targets and roll < 0.45:
            return "tap " + r.choice(targets)[0]
        if roll < 0.62:
            return "frames %d" % (r.randint(1, 30) if r.random() < 0.85 else r.randint(60, 400))
        if roll < 0.68:
            p = self.point()
            self.pending = ["up " + p]
            return "down " + p
        if targets and roll < 0.76:
            path, node = r.choice(targets)
            return "drag %s %d %d" % (path, r.randint(-300, 300), r.randint(-300, 300))
        if roll < 0.88:
            # A gesture by hand: down on an object or anywhere, a few moves, released on or off the stage.
            if targets and r.random() < 0.7:
                x, y, w, h = r.choice(targets)[1]["bounds"]
                start = "%d %d" % (x + w / 2, y + h / 2)
            else:
                start = self.point()
            moves = ["move " + (self.point() if r.random() < 0.8 else self.off_stage()) for _ in range(r.randint(0, 4))]
            self.pending = moves + ["up " + (self.off_stage() if r.random() < 0.5 else self.point())]
            return "down " + start
        if targets and roll < 0.92:
            path = r.choice(targets)[0]
            self.pending = ["frames %d" % r.randint(0, 3), "up " + (self.off_stage() if r.random() < 0.5 else self.point())]
            return "press " + path
        if roll < 0.965:
            return "key " + r.choice(["back", "other"])
        if roll < 0.99:
            return r.choice(["activate", "activate", "deactivate"])
        return "tap exit_btn" if ends else "frames 1"


# ---- running a script ----

class Run:
    def __init__(self, binary, app_dir, strict=False, step_timeout=60, case="a run", time_limit=DEFAULT_TIME_LIMIT):
        self.binary, self.app_dir, self.strict, self.step_timeout = binary, app_dir, strict, step_timeout
        self.case, self.time_limit = case, time_limit
        self.deadline = time.monotonic() + time_limit if time_limit else None
        self.planned = None  # the events a generated run means to send
        self.work = tempfile.mkdtemp(prefix="pelumara-monkey-")
        self.data = os.path.join(self.work, "data")
        self.checker = Checker()
        self.app = None
        self.script = []
        self.events = 0
        self.launches = 0

    def close(self):
        if self.app:
            self.app.kill()
        shutil.rmtree(self.work, ignore_errors=True)

    def end_process(self):
        """Lets the running process end on its own and checks how it ended."""
        if not self.app:
            return
        app, self.app = self.app, None
        status = app.finish(timeout=self.step_timeout)
        err = app.stderr()
        mark = appdriver.fault_in(err)
        if mark:
            raise Fault("crash", "%s\n%s" % (mark, err[-4000:]))
        if status is None:
            raise Fault("hang", "the process did not end after its input ended")
        if status != 0:
            raise Fault("status", "exit status %d: %s" % (status, err.strip()[-2000:]))

    def launch(self, args):
        self.end_process()
        self.launches += 1
        self.checker.launched(self.data)
        self.app = App(self.binary, self.app_dir, self.data, args, repo=REPO, step_timeout=self.step_timeout)

    def step(self, command):
        """One command and the checks after it; the tree it leaves, or None when the app ended."""
        if self.deadline is not None and time.monotonic() > self.deadline:
            of = " of %d" % self.planned if self.planned else ""
            raise Fault("time", "%s ran past its bound of %g s after %d%s events" %
                        (self.case, self.time_limit, self.events, of))
        self.script.append(command)
        self.events += 1
        try:
            lines = self.app.run([command, "state", "tree", "music"])
        except TimeoutError as e:
            self.app.kill()
            raise Fault("hang", "%s after %r" % (e, command))
        except Ended as e:
            ended = any(l.startswith("exited at tick") for l in e.lines)
            self.app_ended(e, ended)
            return None
        if len(lines) != 3:
            raise Fault("output", "wanted state, tree and music, got %r" % lines[:5])
        state, tree, music = appdriver.parse_json_lines(lines)
        c = self.checker
        if c.tainted_by and c.at_rest(state):
            c.tainted_by = None
        bad = c.check(state, tree, music, command)
        if not self.strict:
            for name, _ in bad:
                if name in KNOWN_FAULTS:
                    c.known[name] = c.known.get(name, 0) + 1
                    c.tainted_by = c.tainted_by or name
            for name, _ in bad:
                if name not in KNOWN_FAULTS and c.tainted_by:
                    key = "%s after %s" % (name, c.tainted_by)
                    c.known[key] = c.known.get(key, 0) + 1
            bad = [(n, d) for n, d in bad if n not in KNOWN_FAULTS and not c.tainted_by]
        if bad:
            raise Fault("invariant " + bad[0][0], bad[0][1])
        return tree

    def app_ended(self, e, by_request):
        app, self.app = self.app, None
        err = app.stderr()
        mark = appdriver.fault_in(err)
        if mark:
            raise Fault("crash", "%s\n%s" % (mark, err[-4000:]))
        if e.status != 0 or not by_request:
            raise Fault("status", "the app ended with status %s: %s" % (e.status, err.strip()[-2000:]))

    def directive(self, line):
        words = line[2:].split()
        if words and words[0] == "store":
            verses = [int(v) for v in words[1].split(",")] if len(words) > 1 and words[1] else []
            appdriver.write_store(self.data, verses)
        elif words and words[0] == "launch":
            self.launch(words[1:])
        self.script.append(line)

    def generate(self, seed, events):
        self.planned = events
        rng = random.Random(seed)
        gen = Generator(rng)
        if rng.random() < 0.5:
            self.directive("#! store " + ",".join(str(rng.randint(1, 16)) for _ in range(rng.randint(0, 7))))
        tree = None
        while self.events < events:
            if self.app is None:
                self.directive("#! launch " + " ".join(gen.launch_args()))
                gen.pending = []
                tree = {}
            tree = self.step(gen.next(tree or {})) if self.app else None
            if tree is None:
                gen.pending = []
        self.end_process()

    def replay(self, lines):
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("#!"):
                self.directive(line)
                continue
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if self.app is None:
                self.directive("#! launch")
            self.step(line)
        self.end_process()


def attempt(binary, app_dir, strict, lines=None, seed=None, events=0, case="a run", time_limit=DEFAULT_TIME_LIMIT):
    """Runs a script or a seed; (fault or None, the run)."""
    run = Run(binary, app_dir, strict, case=case, time_limit=time_limit)
    try:
        if lines is not None:
            run.replay(lines)
        else:
            run.generate(seed, events)
        return None, run
    except Fault as f:
        return f, run
    finally:
        run.close()


def _fails(job):
    binary, app_dir, strict, candidate, kind = job
    fault, _ = attempt(binary, app_dir, strict, lines=candidate)
    return fault is not None and fault.kind == kind


def reduce(binary, app_dir, strict, lines, kind, jobs=8, log=sys.stderr):
    """Delta debugging over the script's lines: the shortest script found that still fails with `kind`.
    The candidates of one round are tried in parallel."""
    import multiprocessing
    # Most faults need only the last launch: try that alone first.
    launches = [i for i, l in enumerate(lines) if l.startswith("#! launch")]
    if launches and launches[-1] > 0 and _fails((binary, app_dir, strict, lines[launches[-1]:], kind)):
        lines = lines[launches[-1]:]
        log.write("reduce: %d lines from the last launch\n" % len(lines))
    with multiprocessing.Pool(jobs) as pool:
        n = 2
        while len(lines) >= 2:
            chunk = -(-len(lines) // n)
            parts = [lines[i:i + chunk] for i in range(0, len(lines), chunk)]
            candidates = [[l for j, p in enumerate(parts) if j != i for l in p] for i in range(len(parts))]
            if len(parts) == 2:  # the two halves are each other's complements
                candidates = parts
            results = pool.map(_fails, [(binary, app_dir, strict, c, kind) for c in candidates if c])
            found = next((c for c, ok in zip([c for c in candidates if c], results) if ok), None)
            if found is not None:
                lines = found
                n = max(n - 1, 2)
                log.write("reduce: %d lines\n" % len(lines))
            elif n >= len(lines):
                break
            else:
                n = min(len(lines), n * 2)
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary")
    ap.add_argument("--app-dir", default=os.path.join(REPO, "app"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--events", type=int, default=2000)
    ap.add_argument("--replay", help="a recorded script to check instead of a seed")
    ap.add_argument("--reduce", metavar="OUT", help="with --replay: write the shortest failing script found here")
    ap.add_argument("--strict", action="store_true", help="known faults fail the run too")
    ap.add_argument("--out-dir", default=".", help="where a failing run's script goes")
    ap.add_argument("--time-limit", type=float, default=DEFAULT_TIME_LIMIT,
                    help="seconds a run may take before it fails (0: no bound; default %(default)s)")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)

    if a.replay:
        with open(a.replay, encoding="utf-8") as f:
            lines = f.read().splitlines()
        fault, run = attempt(binary, a.app_dir, a.strict, lines=lines, case="replay of " + a.replay,
                             time_limit=a.time_limit)
        if fault and a.reduce:
            short = reduce(binary, a.app_dir, a.strict, run.script, fault.kind)
            with open(a.reduce, "w", encoding="utf-8") as f:
                f.write("# %s\n" % fault.kind + "\n".join(short) + "\n")
            print("reduced to %d lines: %s" % (len(short), a.reduce))
        print("replay: %s" % (fault or "no fault"))
        return 1 if fault else 0

    fault, run = attempt(binary, a.app_dir, a.strict, seed=a.seed, events=a.events, case="seed %d" % a.seed,
                         time_limit=a.time_limit)
    known = ", ".join("%s x%d" % kv for kv in sorted(run.checker.known.items())) or "none"
    print("seed %d: %d events (%d on the player), %d launches, known faults seen: %s" %
          (a.seed, run.events, run.checker.player_steps, run.launches, known))
    if fault:
        os.makedirs(a.out_dir, exist_ok=True)
        out = os.path.join(a.out_dir, "monkey-seed%d.scn" % a.seed)
        with open(out, "w", encoding="utf-8") as f:
            f.write("# seed %d: %s\n" % (a.seed, fault.kind) + "\n".join(run.script) + "\n")
        print("seed %d: FAULT %s\n%s\nscript: %s" % (a.seed, fault.kind, fault.detail, out))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
