#!/usr/bin/env python3
"""Scores extracted 12-lead signals against true ones.

    scripts/score.py TRUTH_DIR OUT_DIR [--floors [CLEAN,HARD,SHARE10]] [--json FILE]

For each TRUTH_DIR/<stem>.json with <stem>_truth.csv, reads OUT_DIR/<stem>.csv
(the `tavellin-cli extract` CSV: time,I,II,...,V6, mV, empty cells where a
lead is not printed). Per lead, over each interval the lead is printed on the
chart: the output is interpolated linearly onto the truth's time grid (never
across an empty cell), the truth's mean is removed, and the time shift
within +-0.1 s (one truth sample steps) and the constant offset that give the
best SNR = 10 log10(sum truth^2 / sum (truth - out - offset)^2) are taken;
truth samples the shifted output does not cover count truth^2 each, so a
lead not given scores 0 dB. Prints per chart and per group, the mean over
all chart x lead pairs, and the shares of leads at 10 dB and 20 dB or more.

--floors exits 1 unless: mean >= 20 dB over the clean charts, >= 15 dB over
the noisy, compressed, black-and-white or rotated ones, >= 95 % of all
leads >= 10 dB, and no chart without output. --floors 14,11,0.75 sets other
figures for the three (the test's guard against a step back while the road
is still below the targets). Only the standard library.
"""
import csv
import json
import math
import operator
import os
import sys

LEADS = ["I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"]
MAX_SHIFT_S = 0.1
# Groups of the dev set, by what makes them hard.
HARD_GROUPS = {"noise", "jpeg", "bw", "rotation", "combo", "wrinkles"}


def read_table(path):
    """Times and per-lead columns (None for an empty cell)."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header = [h.strip() for h in rows[0]]
    index = {name: header.index(name) for name in LEADS if name in header}
    times, columns = [], {name: [] for name in LEADS}
    for row in rows[1:]:
        if not row:
            continue
        times.append(float(row[0]))
        for name in LEADS:
            i = index.get(name)
            cell = row[i].strip() if i is not None and i < len(row) else ""
            columns[name].append(float(cell) if cell else None)
    return times, columns


def resample(times, values, grid):
    """Linear interpolation of (times, values) at each grid time; None where
    the grid time is not between two given samples."""
    out = []
    n = len(times)
    j = 0
    for t in grid:
        while j + 1 < n and times[j + 1] < t:
            j += 1
        if j + 1 >= n or times[j] > t:
            # exactly on the last sample
            if n and abs(times[-1] - t) < 1e-9 and values[-1] is not None:
                out.append(values[-1])
            else:
                out.append(None)
            continue
        a, b = values[j], values[j + 1]
        if a is None or b is None:
            if a is not None and abs(times[j] - t) < 1e-9:
                out.append(a)
            elif b is not None and abs(times[j + 1] - t) < 1e-9:
                out.append(b)
            else:
                out.append(None)
            continue
        t0, t1 = times[j], times[j + 1]
        f = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
        out.append(a + (b - a) * f)
    return out


def correlate(a, b, k):
    """sum a[i] * b[i + k] over the overlap (b longer by the shifts)."""
    return sum(map(operator.mul, a, b[k:k + len(a)]))


def score_interval(truth, out_on_grid, shifts):
    """Best SNR (dB) and the error and energy it came from. `out_on_grid`
    holds the output at the truth's grid extended by `shifts` samples on
    both sides."""
    n = len(truth)
    mean = sum(truth) / n
    t = [v - mean for v in truth]
    energy = sum(v * v for v in t)
    if energy <= 0:
        return None
    t2 = [v * v for v in t]
    o = [v if v is not None else 0.0 for v in out_on_grid]
    m = [1.0 if v is not None else 0.0 for v in out_on_grid]
    o2 = [v * v for v in o]
    best = energy  # no output: the error is the whole energy
    for k in range(0, 2 * shifts + 1):
        count = sum(m[k:k + n])
        if count == 0:
            continue
        st = correlate(t, m, k)        # sum of covered truth
        st2 = correlate(t2, m, k)      # its energy
        so = sum(o[k:k + n])
        so2 = sum(o2[k:k + n])
        sto = correlate(t, o, k)
        # sum (t - o - c)^2 over the covered samples, best c = mean(t - o)
        d = st - so
        covered = st2 - 2 * sto + so2 - d * d / count
        err = max(covered, 0.0) + (energy - st2)
        best = min(best, err)
    return energy, best


def score_chart(truth_dir, out_dir, stem):
    meta = json.load(open(os.path.join(truth_dir, stem + ".json")))
    t_times, t_cols = read_table(os.path.join(truth_dir, stem + "_truth.csv"))
    fs = float(meta["fs"])
    shifts = int(round(MAX_SHIFT_S * fs))
    out_path = os.path.join(out_dir, stem + ".csv")
    have_out = os.path.exists(out_path)
    if have_out:
        o_times, o_cols = read_table(out_path)
    result = {}
    for lead, intervals in meta["lead_intervals_samples"].items():
        energy = err = 0.0
        for start, end in intervals:
            truth = t_cols[lead][start:end]
            if any(v is None for v in truth):
                raise ValueError("%s: truth of %s has gaps in its interval" % (stem, lead))
            grid = [(i) / fs for i in range(start - shifts, end + shifts)]
            if have_out:
                out = resample(o_times, o_cols[lead], grid)
            else:
                out = [None] * len(grid)
            r = score_interval(truth, out, shifts)
            if r is None:
                continue
            energy += r[0]
            err += r[1]
        if energy > 0:
            result[lead] = 10 * math.log10(energy / err) if err > 0 else 99.0
    return meta["group"], have_out, result


def main(argv):
    floors = "--floors" in argv
    floor_clean, floor_hard, floor_share10 = 20.0, 15.0, 0.95
    given = []
    if floors:
        at = argv.index("--floors") + 1
        if at < len(argv) and "," in argv[at]:
            given = [argv[at]]
            floor_clean, floor_hard, floor_share10 = (float(v) for v in argv[at].split(","))
    args = [a for a in argv[1:] if not a.startswith("--") and a not in given]
    json_out = None
    if "--json" in argv:
        json_out = argv[argv.index("--json") + 1]
        args = [a for a in args if a != json_out]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    truth_dir, out_dir = args
    stems = sorted(f[:-5] for f in os.listdir(truth_dir)
                   if f.endswith(".json") and os.path.exists(os.path.join(truth_dir, f[:-5] + "_truth.csv")))
    all_scores, groups, missing, report = [], {}, [], {}
    for stem in stems:
        group, have_out, scores = score_chart(truth_dir, out_dir, stem)
        if not have_out:
            missing.append(stem)
        values = [scores[l] for l in LEADS if l in scores]
        mean = sum(values) / len(values) if values else 0.0
        all_scores += values
        groups.setdefault(group, []).extend(values)
        report[stem] = {"group": group, "mean": mean, "leads": scores}
        print("%-8s %-11s %6.2f dB  %s" % (stem, group, mean,
              " ".join("%s %.1f" % (l, scores[l]) for l in LEADS if l in scores)))
    if not all_scores:
        print("no charts", file=sys.stderr)
        return 1
    print()
    for group in sorted(groups):
        v = groups[group]
        print("%-11s %6.2f dB  (%d leads)" % (group, sum(v) / len(v), len(v)))
    clean = [s for g, v in groups.items() if g not in HARD_GROUPS for s in v]
    hard = [s for g, v in groups.items() if g in HARD_GROUPS for s in v]
    mean_all = sum(all_scores) / len(all_scores)
    share10 = sum(s >= 10 for s in all_scores) / len(all_scores)
    share20 = sum(s >= 20 for s in all_scores) / len(all_scores)
    mean_clean = sum(clean) / len(clean) if clean else 0.0
    mean_hard = sum(hard) / len(hard) if hard else 0.0
    print()
    print("mean %.2f dB over %d leads; clean %.2f dB, hard %.2f dB; >= 10 dB %.1f %%, >= 20 dB %.1f %%"
          % (mean_all, len(all_scores), mean_clean, mean_hard, 100 * share10, 100 * share20))
    if missing:
        print("no output for: " + " ".join(missing))
    if json_out:
        with open(json_out, "w") as f:
            json.dump({"charts": report, "mean": mean_all, "clean": mean_clean, "hard": mean_hard,
                       "share10": share10, "share20": share20, "missing": missing}, f, indent=1)
    if floors:
        failed = []
        if clean and mean_clean < floor_clean:
            failed.append("clean mean %.2f < %g dB" % (mean_clean, floor_clean))
        if hard and mean_hard < floor_hard:
            failed.append("hard mean %.2f < %g dB" % (mean_hard, floor_hard))
        if share10 < floor_share10:
            failed.append("%.1f %% of leads >= 10 dB < %g %%" % (100 * share10, 100 * floor_share10))
        if missing:
            failed.append("charts without output: " + " ".join(missing))
        if failed:
            print("FLOORS NOT MET: " + "; ".join(failed))
            return 1
        print("floors met")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
