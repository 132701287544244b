#!/usr/bin/env python3
"""Writes the list of quick test suites (tests/quick_suites.txt) from a ctest
cost file of a release run of every suite alone
(build-suites/Testing/Temporary/CTestCostData.txt, `make quick-suites`).

Both builds of `make test` and `make test-sanitize` run the listed suites
several to a process
(cmake/suite_tests.cmake). The list is kept in the tree and refreshed by hand,
so that every run makes the same tests whatever the machine's load; take the
cost file from a run on a quiet machine.

Usage: quick_suites.py COST_FILE OUT_FILE [--under MS] [--scale F]

--scale multiplies the run's times before they are judged and written: a run
on a busy machine took about twice the quiet machine's times (--scale 0.5).
"""
import argparse
import re
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("costs")
    ap.add_argument("out")
    ap.add_argument("--under", type=int, default=200,
                    help="list the suites that took under this many milliseconds")
    ap.add_argument("--scale", type=float, default=1.0,
                    help="multiply the run's times by this (a run under load: below 1)")
    args = ap.parse_args()
    quick = []
    with open(args.costs) as f:
        for line in f:
            if line.startswith("---"):
                break  # the failed tests' names follow
            m = re.match(r"^(\S+) (\d+) (\d+(?:\.\d*)?)$", line.strip())
            if not m:
                continue
            name, ms = m.group(1), round(float(m.group(3)) * 1000 * args.scale)
            # Tests that are not gtest suites (the layering checks) and the
            # batches of an earlier run are never batched.
            if "." in name.split("@")[0]:
                continue
            if ms < args.under:
                quick.append((name, max(ms, 1)))
    quick.sort()
    with open(args.out, "w") as f:
        f.write("# Test suites that run several to a process in both test builds\n"
                "# (cmake/suite_tests.cmake): \"<suite>[@<program>] <milliseconds in a release run>\".\n"
                "# Written by scripts/quick_suites.py (make quick-suites) from a release run,\n"
                "# the times scaled to a quiet machine's; refreshed by hand. A suite not\n"
                "# listed runs alone.\n")
        for name, ms in quick:
            f.write(f"{name} {ms}\n")
    print(f"{len(quick)} quick suites written to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
