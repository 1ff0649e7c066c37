#!/usr/bin/env python3
"""batch monthly with one thread and with --jobs 2, and mawk over the same file, run in turns.

On a virtual machine whose speed drifts from minute to minute, figures taken one after the other
compare two moments as much as two programs; taking the runs in turns and comparing medians (and
each --jobs 2 run with the one-thread run just before it) keeps the drift out of the ratios.
Give a second build to compare two builds in the same turns.

Usage: bench/batch_jobs.py BUILD_DIR [OTHER_BUILD_DIR] [--rows N] [--rounds R]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument("builds", nargs="+")
ap.add_argument("--rows", type=int, default=1000000)
ap.add_argument("--rounds", type=int, default=8)
args = ap.parse_args()

with tempfile.TemporaryDirectory(prefix="grossup-jobs-") as work:
    os.environ["GROSSUP_DATA_DIR"] = os.path.join(work, "data")
    os.makedirs(os.environ["GROSSUP_DATA_DIR"])
    rows = os.path.join(work, "rows.csv")
    with open(rows, "w") as f:
        subprocess.run([sys.executable, os.path.join(here, "..", "tools", "gen_monthly_rows.py"),
                        str(args.rows)], stdout=f, check=True)

    def timed(cmd):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start

    clis = [os.path.join(b, "grossup-cli") for b in args.builds]
    for cli in clis:  # the settings store made once, outside the timings
        timed([cli, "batch", "monthly", "--input", rows])
    runs = {}
    for _ in range(args.rounds):
        for cli in clis:
            for jobs in ("1", "2"):
                runs.setdefault((cli, jobs), []).append(
                    timed([cli, "batch", "monthly", "--jobs", jobs, "--input", rows]))
        runs.setdefault(("mawk", ""), []).append(timed(["mawk", "-F,", '{s+=$2; print $0","s}', rows]))

    med = {k: statistics.median(v) for k, v in runs.items()}
    print(f"mawk: median {med[('mawk', '')]:.3f} s")
    for cli in clis:
        one, two = med[(cli, "1")], med[(cli, "2")]
        pairs = [b / a for a, b in zip(runs[(cli, "1")], runs[(cli, "2")])]
        print(f"{cli}: one thread {one:.3f} s ({one / med[('mawk', '')]:.2f}x mawk), "
              f"--jobs 2 {two:.3f} s; ratio of medians {two / one:.3f}, "
              f"median of paired ratios {statistics.median(pairs):.3f}")
