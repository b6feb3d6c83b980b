#!/usr/bin/env python3
"""Plants one-line faults in the scoring and the files, one at a time, and
checks that the test suite notices each: a fault that no test fails on is a
rule the tests do not guard.  Each row of mutants.tsv names a file, a text
that must occur in it exactly once, what it becomes, and what the fault
breaks.  The file is always restored.

    tests/mutants/plant.py [--build DIR] [--rows FILE] [--only ID] [--exclude REGEX]

--rows screens candidate faults kept in a file of the same columns.

Prints one line per fault: caught (with the first failing test) or MISSED;
exits 1 when any is missed or a row no longer matches the code.
"""
import argparse
import csv
import os
import re
import signal
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The suite without the slowest end-to-end runs: every rule here is guarded
# by a fast test, or it is not guarded well enough.
DEFAULT_EXCLUDE = "rpkg_check|workflow_cohort|memcheck_demo"


def rows(path):
    with open(path, newline="") as f:
        for row in csv.DictReader((line for line in f if not line.startswith("#")), delimiter="\t"):
            yield row


def unescape(text):
    return text.replace("{NL}", "\n")


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def failing_tests(build, jobs, exclude):
    out = run(["ctest", "-j", str(jobs), "-E", exclude, "--timeout", "300"], cwd=build).stdout
    # Table cases may hold spaces in their names: the status in brackets ends the name.
    return re.findall(r"^\s*\d+ - (.+?) \((?:Failed|Timeout|SEGFAULT|Subprocess aborted|Child aborted|Exception|"
                      r"Not Run|OTHER_FAULT|ILLEGAL|BUS_ERROR|INTERRUPT|NUMERICAL)[^)]*\)\s*$", out, re.M)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rows", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutants.tsv"))
    parser.add_argument("--only", action="append", help="this fault only (repeatable)")
    parser.add_argument("--exclude", default=DEFAULT_EXCLUDE, help="ctest -E pattern [%(default)s]")
    parser.add_argument("--jobs", type=int, default=8)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # a stopped run still restores the file
    missed = stale = 0
    for row in rows(args.rows):
        if args.only and row["id"] not in args.only:
            continue
        path = os.path.join(ROOT, row["file"])
        original = open(path).read()
        before, after = unescape(row["from"]), unescape(row["to"])
        if original.count(before) != 1:
            print(f"{row['id']:<24} STALE: the text occurs {original.count(before)} times in {row['file']}")
            stale += 1
            continue
        try:
            with open(path, "w") as f:
                f.write(original.replace(before, after))
            built = run(["cmake", "--build", args.build, "-j", str(args.jobs)])
            if built.returncode != 0:
                print(f"{row['id']:<24} caught by the build")
                continue
            # The R package's code is tested only by its check, slow as it is.
            exclude = args.exclude
            if row["file"].startswith("rpkg/"):
                exclude = "|".join(p for p in exclude.split("|") if p != "rpkg_check") or "^$"
            failed = failing_tests(args.build, args.jobs, exclude)
        finally:
            with open(path, "w") as f:
                f.write(original)
        if failed:
            print(f"{row['id']:<24} caught by {failed[0]}" + (f" and {len(failed) - 1} more" if len(failed) > 1 else ""))
        else:
            print(f"{row['id']:<24} MISSED: {row['breaks']}")
            missed += 1
        sys.stdout.flush()
    run(["cmake", "--build", args.build, "-j", str(args.jobs)])
    return 1 if missed or stale else 0


if __name__ == "__main__":
    sys.exit(main())
