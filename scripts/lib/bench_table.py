#!/usr/bin/env python3
"""Prints one table of benchmark results beside their references.

    bench_table.py PAIRS RESULTS_DIR FILE...

PAIRS is bench/pairs.txt; RESULTS_DIR holds FILE.json, Google Benchmark's
JSON output of bench_FILE, for each FILE given. Times are CPU time (wall time
with BENCH_CLOCK=real), the median when the run had repetitions. The ratio is
ours over the reference: above 1 ours is slower. Exits 1 when a benchmark
reported an error; a pair whose benchmarks did not run (renamed, or left
out by a filter) is only warned about.
"""

import json
import os
import statistics
import sys

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_pairs(path):
    """{file: [(ours, reference or None)]} in the order of the file."""
    pairs = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) != 3:
                sys.exit(f"{path}:{number}: want FILE OURS REFERENCE, got {line.strip()!r}")
            file, ours, reference = words
            pairs.setdefault(file, []).append((ours, None if reference == "-" else reference))
    return pairs


def read_results(path, clock):
    """[(name, nanoseconds or None, error text or None)] in the run's order."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)  # a run that died leaves no or half a file
    key = "real_time" if clock == "real" else "cpu_time"
    order, times, medians, errors = [], {}, {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if name not in order:
            order.append(name)
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        ns = b[key] * NS_PER_UNIT[b.get("time_unit", "ns")]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = ns
        else:
            times.setdefault(name, []).append(ns)
    out = []
    for name in order:
        if name in errors:
            out.append((name, None, errors[name]))
        elif name in medians:
            out.append((name, medians[name], None))
        elif name in times:
            out.append((name, statistics.median(times[name]), None))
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


def rows_of(file, results, pairs, problems, warnings):
    by_name = {name: (ns, err) for name, ns, err in results}
    mine = pairs.get(file, [])
    references = {ref for _, ref in mine if ref}
    matched = set()
    rows = []

    def cell(name, ns, err):
        return f"error: {err}" if err else show_time(ns)

    for name, ns, err in results:
        base, args = split_args(name)
        if base in references:
            continue
        pair = next((p for p in mine if p[0] == base), None)
        if pair is None or pair[1] is None:
            if pair is not None:
                matched.add(pair)
            rows.append((f"{file} {name}", cell(name, ns, err), "-", "-"))
            continue
        matched.add(pair)
        # The same arguments, else the same run settings (iterations:3,
        # real_time) without the arguments, else the bare name.
        settings = "".join("/" + a for a in args.split("/")[1:] if ":" in a or not a[:1].isdigit())
        reference = next((r for r in (pair[1] + args, pair[1] + settings) if r in by_name), pair[1])
        if reference not in by_name:
            rows.append((f"{file} {name}", cell(name, ns, err), f"{reference}: did not run", "-"))
            warnings.append(f"{file}: reference {reference} of {name} did not run")
            continue
        ref_ns, ref_err = by_name[reference]
        ratio = "-" if err or ref_err or not ref_ns else f"{ns / ref_ns:.2f}"
        rows.append((f"{file} {name}", cell(name, ns, err), f"{reference} {cell(reference, ref_ns, ref_err)}", ratio))
    for pair in mine:
        if pair not in matched:
            warnings.append(f"{file}: {pair[0]} of bench/pairs.txt did not run")
    for name, _, err in results:
        if err:
            problems.append(f"{file}: {name}: {err}")
    return rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pairs = read_pairs(sys.argv[1])
    clock = os.environ.get("BENCH_CLOCK", "cpu")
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
    head = ("benchmark", f"ours ({clock})", "reference", "ratio")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(4)]
    line = lambda r: "| " + " | ".join(c.rjust(w) if i == 3 else c.ljust(w) for i, (c, w) in enumerate(zip(r, widths))) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths[:3]) + "|" + "-" * (widths[3] + 1) + ":|")
    for r in rows:
        print(line(r))
    for w in warnings:
        print(f"bench: warning: {w}", file=sys.stderr)
    for p in problems:
        print(f"bench: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
