#!/usr/bin/env python3
"""Prints one table of benchmark results beside their references.

    bench_table.py PAIRS RESULTS_DIR FILE...
    bench_table.py --scale RESULTS_DIR FILE SIZE...

PAIRS is bench/pairs.txt; RESULTS_DIR holds FILE.json, Google Benchmark's
JSON output of bench_FILE, for each FILE given. Times are CPU time (wall time
with BENCH_CLOCK=real), the median when the run had repetitions. The ratio is
ours over the reference: above 1 ours is slower. The goal column holds the
pair's goal (the fourth word of its line) and whether this run met it.
Exits 1 when a benchmark reported an error; a pair whose benchmarks did not
run (renamed, or left out by a filter) is only warned about.

With --scale, RESULTS_DIR holds FILE@SIZE.json for each SIZE (a run with
--size=SIZE): one row a benchmark and size, with the cost a unit of size
beside the first size's.
"""

import json
import os
import re
import statistics
import sys

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


GOAL = re.compile(r"^(?:(?P<what>[A-Za-z_][A-Za-z0-9_]*(?:/[A-Za-z_][A-Za-z0-9_]*)?))?"
                  r"(?P<op><=|>=|<|>)(?P<value>[0-9.]+(?:e-?[0-9]+)?)(?P<unit>ns|us|ms|s)?$")


def parse_goal(text):
    """None for "-", else (what, op, value): what is "ratio" (ours over the
    reference), "time" (ours, in ns) or a counter of ours ("name" or
    "name/other", one counter over another, "name/ref", the counter over
    the reference's)."""
    if text == "-":
        return None
    m = GOAL.match(text)
    if not m:
        return False
    what, unit = m.group("what"), m.group("unit")
    value = float(m.group("value"))
    if unit:
        if what not in (None, "time"):
            return False
        return ("time", m.group("op"), value * NS_PER_UNIT[unit])
    return (what or "ratio", m.group("op"), value)


def read_pairs(path):
    """{file: [(ours, reference or None, goal text)]} in the order of the file."""
    pairs = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) not in (3, 4):
                sys.exit(f"{path}:{number}: want FILE OURS REFERENCE [GOAL], got {line.strip()!r}")
            file, ours, reference = words[:3]
            goal = words[3] if len(words) == 4 else "-"
            if parse_goal(goal) is False:
                sys.exit(f"{path}:{number}: a goal is \"-\", <=RATIO, time<=TIMEunit or COUNTER[/COUNTER]<=VALUE, got {goal!r}")
            pairs.setdefault(file, []).append((ours, None if reference == "-" else reference, goal))
    return pairs


# Google Benchmark's own fields of a run; every other number is a counter.
NOT_COUNTERS = {"family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
                "iterations", "real_time", "cpu_time"}


def read_results(path, clock):
    """[(name, nanoseconds or None, error text or None, {counter: value})] in
    the run's order; the counters are medians too."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)  # a run that died leaves no or half a file
    key = "real_time" if clock == "real" else "cpu_time"
    order, times, medians, errors, counters = [], {}, {}, {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if name not in order:
            order.append(name)
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        ns = b[key] * NS_PER_UNIT[b.get("time_unit", "ns")]
        numbers = {k: v for k, v in b.items() if k not in NOT_COUNTERS and isinstance(v, (int, float))
                   and not isinstance(v, bool)}
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = (ns, numbers)
        else:
            times.setdefault(name, []).append((ns, numbers))
    out = []
    for name in order:
        if name in errors:
            out.append((name, None, errors[name], {}))
        elif name in medians:
            out.append((name, medians[name][0], None, medians[name][1]))
        elif name in times:
            runs = times[name]
            keys = set.intersection(*(set(c) for _, c in runs))
            out.append((name, statistics.median(t for t, _ in runs), None,
                        {k: statistics.median(c[k] for _, c in runs) for k in keys}))
    return out


def split_args(name):
    """'BM_A/2/threads:1' -> ('BM_A', '/2/threads:1')."""
    base, slash, rest = name.partition("/")
    return base, slash + rest


def show_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def judge(goal_text, ns, ratio, counters, ref_counters=None):
    """The goal column's cell: the goal and "met", "missed" or "?" (what it
    reads did not run or is not reported)."""
    goal = parse_goal(goal_text)
    if not goal:
        return "-"
    what, op, value = goal
    if what == "ratio":
        got = ratio
    elif what == "time":
        got = ns
    else:
        top, _, bottom = what.partition("/")
        got = counters.get(top)
        if bottom and got is not None:
            under = (ref_counters or {}).get(top) if bottom == "ref" else counters.get(bottom)
            got = got / under if under else None
    if got is None:
        return f"{goal_text} ?"
    met = {"<=": got <= value, "<": got < value, ">=": got >= value, ">": got > value}[op]
    return f"{goal_text} {'met' if met else 'missed'}"


def rows_of(file, results, pairs, problems, warnings):
    by_name = {name: (ns, err) for name, ns, err, _ in results}
    counters_of = {name: c for name, _, _, c in results}
    mine = pairs.get(file, [])
    references = {ref for _, ref, _ in mine if ref}
    matched = set()
    rows = []

    def cell(name, ns, err):
        return f"error: {err}" if err else show_time(ns)

    for name, ns, err, counters in results:
        base, args = split_args(name)
        pair = next((p for p in mine if p[0] == base), None)
        if pair is None and base in references:
            continue
        if pair is None or pair[1] is None:
            goal = "-"
            if pair is not None:
                matched.add(pair)
                goal = "-" if err else judge(pair[2], ns, None, counters)
            rows.append((f"{file} {name}", cell(name, ns, err), "-", "-", goal))
            continue
        matched.add(pair)
        # The same arguments, else the same run settings (iterations:3,
        # real_time) without the arguments, else the bare name.
        settings = "".join("/" + a for a in args.split("/")[1:] if ":" in a or not a[:1].isdigit())
        reference = next((r for r in (pair[1] + args, pair[1] + settings) if r in by_name), pair[1])
        if reference not in by_name:
            rows.append((f"{file} {name}", cell(name, ns, err), f"{reference}: did not run", "-",
                         judge(pair[2], None, None, {}) if not err else "-"))
            warnings.append(f"{file}: reference {reference} of {name} did not run")
            continue
        ref_ns, ref_err = by_name[reference]
        ratio = None if err or ref_err or not ref_ns else ns / ref_ns
        rows.append((f"{file} {name}", cell(name, ns, err), f"{reference} {cell(reference, ref_ns, ref_err)}",
                     "-" if ratio is None else f"{ratio:.2f}", "-" if err else judge(pair[2], ns, ratio, counters, counters_of[reference])))
    for pair in mine:
        if pair not in matched:
            warnings.append(f"{file}: {pair[0]} of bench/pairs.txt did not run")
    for name, _, err, _ in results:
        if err:
            problems.append(f"{file}: {name}: {err}")
    return rows


def print_table(head, rows, right):
    """A markdown table; the columns in `right` are right-aligned."""
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(c.rjust(w) if i in right else c.ljust(w)
                                       for i, (c, w) in enumerate(zip(r, widths))) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 1) + ":" if i in right else "-" * (w + 2) for i, w in enumerate(widths)) + "|")
    for r in rows:
        print(line(r))


def scale_main(results_dir, file, sizes, clock):
    """The table of --scale: each benchmark of the file at each size."""
    problems, runs = [], {}
    for size in sizes:
        path = os.path.join(results_dir, f"{file}@{size}.json")
        try:
            runs[size] = read_results(path, clock)
        except (OSError, ValueError, KeyError) as e:
            problems.append(f"{file} at size {size}: unreadable results ({e})")
    rows, order = [], []
    for size in sizes:
        for name, *_ in runs.get(size, []):
            if name not in order:
                order.append(name)
    for name in order:
        first = None
        for size in sizes:
            found = next((r for r in runs.get(size, []) if r[0] == name), None)
            if found is None:
                continue
            _, ns, err, counters = found
            if err:
                problems.append(f"{file}: {name} at size {size}: {err}")
                rows.append((f"{file} {name}", str(size), f"error: {err}", "-", "-"))
                continue
            # The size the benchmark says it ran, else the one asked for.
            ran = counters.get("size", size)
            if ran != size:
                problems.append(f"{file}: {name} ran at size {ran:g}, not {size}: does it read --size?")
            unit = ns / ran
            first = first if first is not None else unit
            rows.append((f"{file} {name}", f"{ran:g}", show_time(ns), show_time(unit), f"{unit / first:.2f}"))
    print_table(("benchmark", "size", f"ours ({clock})", "a unit of size", "unit vs first"), rows, {1, 4})
    for p in problems:
        print(f"bench: {p}", file=sys.stderr)
    return 1 if problems or not rows else 0


def main():
    clock = os.environ.get("BENCH_CLOCK", "cpu")
    if len(sys.argv) >= 5 and sys.argv[1] == "--scale":
        return scale_main(sys.argv[2], sys.argv[3], [int(a) for a in sys.argv[4:]], clock)
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pairs = read_pairs(sys.argv[1])
    problems, warnings, rows = [], [], []
    for file in sys.argv[3:]:
        path = os.path.join(sys.argv[2], file + ".json")
        if not os.path.exists(path):
            problems.append(f"{file}: no results")
            continue
        try:
            results = read_results(path, clock)
        except (ValueError, KeyError) as e:
            problems.append(f"{file}: unreadable results ({e})")
            continue
        rows.extend(rows_of(file, results, pairs, problems, warnings))
    print_table(("benchmark", f"ours ({clock})", "reference", "ratio", "goal"), rows, {3})
    for w in warnings:
        print(f"bench: warning: {w}", file=sys.stderr)
    for p in problems:
        print(f"bench: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
