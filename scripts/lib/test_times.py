#!/usr/bin/env python3
"""Writes a sharded test program's test_times.txt from the times its shards
wrote in their last run (NAME_I.json in its build folder), for example
    python3 scripts/lib/test_times.py build/test/tests/game/game_*.json > tests/game/test_times.txt
The shards deal the program's tests by these times (tests/support/test_main.cpp)."""
import json
import sys


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    times = {}
    for path in paths:
        try:
            with open(path) as f:
                run = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{path}: {e}", file=sys.stderr)
            return 1
        for suite in run.get("testsuites", []):
            for test in suite.get("testsuite", []):
                if test.get("status") != "RUN" or test.get("result") == "SKIPPED":
                    continue
                name = f"{suite['name']}.{test['name']}"
                times[name] = max(times.get(name, 0.0), float(str(test["time"]).rstrip("s")))
    print("# Seconds each test took under the sanitizers, from scripts/lib/test_times.py;")
    print("# the shards deal the tests by them. A test missing here counts as the median.")
    for name, seconds in sorted(times.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"{name} {seconds:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
