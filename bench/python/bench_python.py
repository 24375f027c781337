#!/usr/bin/env python3
"""The Python module's speed, side by side with the C++ reader in one run.

    python3 bench/python/bench_python.py [BUILD_DIR] [--records N]

- import norrik: the time of `python3 -c "import norrik"` less that of `python3 -c pass`
  (best of 7); the target is under 0.1 s.
- read_values over a whole run against the C++ reader's GetNextEvent plus FillData on the same
  file with the pedestals of a pedestal run (bench_python_baseline), alternating, best of 5 each;
  the target is a ratio of at least 0.5. Also shown: GetNextEvent alone, and iterating RawFile
  in Python (one Record a record, one array view taken).
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

root = pathlib.Path(__file__).resolve().parents[2]
parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default=str(root / "build"))
parser.add_argument("--records", type=int, default=20000)
args = parser.parse_args()
build = pathlib.Path(args.build).resolve()
sys.path.insert(0, str(build / "python"))
env = dict(os.environ, PYTHONPATH=str(build / "python"))


def best_wall(command, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, env=env, check=True)
        best = min(best, time.perf_counter() - start)
    return best


bare = best_wall([sys.executable, "-c", "pass"], 7)
with_norrik = best_wall([sys.executable, "-c", "import norrik"], 7)
print(f"import norrik: {1000 * (with_norrik - bare):.1f} ms (target < 100 ms)")
first_use = best_wall([sys.executable, "-c", "import norrik; norrik.Setup"], 7)
print(f"import norrik and load the extension (numpy with it): {1000 * (first_use - bare):.1f} ms")

import norrik  # noqa: E402

with tempfile.TemporaryDirectory() as scratch:
    raw = pathlib.Path(scratch) / "run.raw"
    subprocess.run([str(build / "tools/norrik/norrik"), "simulate", str(raw), "--records", str(args.records),
                    "--seed", "1"], check=True, capture_output=True)
    for command in (("simulate", "ped.raw", "--type", "pedestal", "--records", "300", "--seed", "2"),
                    ("pedestal", "ped.raw")):
        subprocess.run([str(build / "tools/norrik/norrik"), *command], cwd=scratch, check=True, capture_output=True)
    megabytes = raw.stat().st_size / 1e6
    setup = norrik.DATA
    read_only, cxx, python, iterate = (float("inf"),) * 4
    for _ in range(5):
        done = subprocess.run([str(build / "bench/python/bench_python_baseline"), setup, str(raw), scratch, "1"],
                              check=True, capture_output=True, text=True)
        records, seconds_read, seconds_fill = done.stdout.split()
        assert int(records) == args.records, done.stdout
        read_only, cxx = min(read_only, float(seconds_read)), min(cxx, float(seconds_fill))
        start = time.perf_counter()
        values = norrik.read_values(raw, (7, 1))
        python = min(python, time.perf_counter() - start)
        assert values.shape[0] == args.records
    start = time.perf_counter()
    for record in norrik.RawFile(raw, pedestals=scratch):
        record.raw((7, 1))
    iterate = time.perf_counter() - start
    print(f"{args.records} records, {megabytes:.1f} MB")
    print(f"C++ GetNextEvent:            {args.records / read_only:10.0f} records/s")
    print(f"C++ GetNextEvent + FillData: {args.records / cxx:10.0f} records/s")
    print(f"norrik.read_values:          {args.records / python:10.0f} records/s")
    print(f"for record in RawFile:       {args.records / iterate:10.0f} records/s (FillData on each)")
    print(f"ratio read_values / C++ GetNextEvent + FillData: {cxx / python:.2f} (target >= 0.5)")
