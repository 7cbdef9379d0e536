#!/usr/bin/env python3
"""Runs one scenario headless and checks what it prints against NAME.expect.

Usage: check.py BINARY SCENARIO OUTDIR [OPTION...]; options after the third argument go to the program.

Header lines of the scenario (comments) set up the run:
  # args: --arch ARM --load-latency 3     extra program options
  # app: plm.xml=fixtures/no-bom.xml      replace a file of a copy of app/ (path relative to the scenario);
  # app: plm.xml=                         ...or remove it
  # exit: 1                               the exit status expected (default 0)
  # runs: 2                               run the scenario this many times on the same data folder; each
                                          run's output is appended, after a line "--- run N"

NAME.expect holds one line per printed line. A JSON object matches when every key it names has that value
in the printed object (nested objects the same way); any other line must equal the printed line.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Far above any scenario's run under the sanitizers on a loaded machine, and below the suite's own timeout,
# so a run that hangs fails here with its name.
RUN_BOUND = 300


def subset(expected, actual):
    if isinstance(expected, dict):
        return isinstance(actual, dict) and all(k in actual and subset(v, actual[k]) for k, v in expected.items())
    if isinstance(expected, list):
        return isinstance(actual, list) and len(expected) == len(actual) and all(
            subset(e, a) for e, a in zip(expected, actual))
    if isinstance(expected, float) or isinstance(actual, float):
        return isinstance(actual, (int, float)) and not isinstance(actual, bool) and abs(expected - actual) < 1e-6
    return expected == actual and type(expected) == type(actual)


def main():
    binary, scn, outroot = (os.path.abspath(a) for a in sys.argv[1:4])
    extra = sys.argv[4:]
    here = os.path.dirname(os.path.abspath(scn))
    name = os.path.splitext(os.path.basename(scn))[0]
    repo = os.path.dirname(os.path.dirname(here))
    args, app_changes, want_exit, runs = [], [], 0, 1
    with open(scn, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("# args:"):
                args += line[len("# args:"):].split()
            elif line.startswith("# app:"):
                app_changes.append(line[len("# app:"):].strip())
            elif line.startswith("# exit:"):
                want_exit = int(line[len("# exit:"):])
            elif line.startswith("# runs:"):
                runs = int(line[len("# runs:"):])

    outdir = os.path.join(outroot, name)
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    work = tempfile.mkdtemp(prefix="pelumara-" + name + "-")
    try:
        app = os.path.join(repo, "app")
        if app_changes:
            copy = os.path.join(work, "app")
            shutil.copytree(app, copy)
            for change in app_changes:
                target, _, source = change.partition("=")
                dest = os.path.join(copy, target.strip())
                if source.strip():
                    shutil.copyfile(os.path.join(here, source.strip()), dest)
                elif os.path.exists(dest):
                    os.remove(dest)
            app = copy
        data = os.path.join(work, "data")
        printed = []
        for run in range(runs):
            if runs > 1:
                printed.append("--- run %d" % (run + 1))
            try:
                proc = subprocess.run([binary, "--headless", "--scenario", os.path.abspath(scn), "--app-dir", app,
                                       "--data-dir", data] + args + extra, cwd=outdir, capture_output=True,
                                      text=True, timeout=RUN_BOUND)
            except subprocess.TimeoutExpired:
                print("%s: run %d still running after its bound of %d s" % (name, run + 1, RUN_BOUND))
                return 1
            sys.stderr.write(proc.stderr)
            if proc.returncode != want_exit:
                print("%s: exit status %d, wanted %d" % (name, proc.returncode, want_exit))
                print(proc.stdout)
                return 1
            printed += proc.stdout.splitlines()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    expect_file = os.path.join(here, name + ".expect")
    expected = []
    if os.path.exists(expect_file):
        with open(expect_file, encoding="utf-8") as f:
            expected = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("//")]
    failures = 0
    for i, want in enumerate(expected):
        got = printed[i] if i < len(printed) else None
        ok = False
        if got is not None:
            if want.lstrip().startswith("{"):
                try:
                    ok = subset(json.loads(want), json.loads(got))
                except json.JSONDecodeError:
                    ok = False
            else:
                ok = want == got
        if not ok:
            failures += 1
            print("%s: line %d\n  wanted: %s\n  got:    %s" % (name, i + 1, want, got))
    if len(printed) > len(expected):
        failures += 1
        print("%s: %d more lines than expected, first: %s" % (name, len(printed) - len(expected),
                                                              printed[len(expected)]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
