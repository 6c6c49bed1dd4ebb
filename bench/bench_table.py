#!/usr/bin/env python3
"""Summary of a tavellin-bench JSON report: each figure's time, its ratio to
the floor it is held to, and its target."""

import json
import sys


def target_text(counters):
    parts = []
    if "target_x" in counters:
        parts.append("<= %gx" % counters["target_x"])
    if "target_ms" in counters:
        parts.append("< %g ms" % counters["target_ms"])
    return ", ".join(parts)


def verdict(counters, ms, ratio):
    checks = []
    if "target_x" in counters and ratio is not None:
        checks.append(ratio <= counters["target_x"])
    if "target_ms" in counters and ms is not None:
        checks.append(ms < counters["target_ms"])
    if not checks:
        return ""
    return "ok" if all(checks) else "MISSED"


def rows(report):
    for b in report.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration":
            continue
        counters = {k: v for k, v in b.items() if isinstance(v, (int, float))}
        name = b.get("run_name", b["name"]).replace("/manual_time", "")
        name = name.split("/min_time:")[0].split("/iterations:")[0]
        floor = b.get("label", "")
        if "peak_x" in counters:
            # Memory: ratios of bytes, no time.
            yield name + " (peak)", None, counters["peak_x"], floor, counters
            yield name + " (held)", None, counters["held_x"], floor, counters
            continue
        ms = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        yield name, ms, counters.get("x_floor"), floor, counters


def main():
    with open(sys.argv[1]) as f:
        report = json.load(f)
    table = [("figure", "time ms", "ratio", "floor", "target", "")]
    for name, ms, ratio, floor, counters in rows(report):
        table.append((
            name,
            "-" if ms is None else "%.3f" % ms if ms < 1 else "%.2f" % ms,
            "-" if ratio is None else "%.2fx" % ratio,
            floor,
            target_text(counters),
            verdict(counters, ms, ratio),
        ))
    widths = [max(len(r[i]) for r in table) for i in range(len(table[0]))]
    for i, r in enumerate(table):
        cells = [r[0].ljust(widths[0])] + [r[c].rjust(widths[c]) for c in (1, 2)] + [r[c].ljust(widths[c]) for c in (3, 4, 5)]
        print("  ".join(cells).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
