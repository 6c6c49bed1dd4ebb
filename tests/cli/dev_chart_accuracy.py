#!/usr/bin/env python3
"""The dev charts end to end: `tavellin-cli extract` on every chart of the
truth folder into a temporary folder, then scripts/score.py with its floors.

    dev_chart_accuracy.py CLI TRUTH_DIR SCORE_PY

The floors are the level the road has reached (raised as it improves), so
that a step back fails; scripts/score.py alone prints the distance to the
targets.

Exits 77 (the test's skip code) when TRUTH_DIR is absent, 1 when a floor is
missed or the tool fails, 0 otherwise.
"""
import os
import subprocess
import sys
import tempfile

SKIP = 77
# Clean mean dB, hard mean dB, share of leads at 10 dB or more.
FLOORS = "21.0,18.0,0.975"


def main():
    cli, truth, score = sys.argv[1:4]
    if not os.path.isdir(truth):
        print("no truth folder at %s: skipped" % truth)
        return SKIP
    charts = sorted(
        os.path.join(truth, name)
        for name in os.listdir(truth)
        if os.path.splitext(name)[1] in (".png", ".jpg")
        and os.path.exists(os.path.join(truth, os.path.splitext(name)[0] + ".json")))
    if not charts:
        print("no charts in %s" % truth)
        return 1
    with tempfile.TemporaryDirectory(prefix="tavellin-dev-charts-") as out:
        run = subprocess.run([cli, "extract", *charts, "--output-dir", out, "--quiet"])
        # A failed chart has no output and fails the floors; score the rest
        # all the same, so that the figures show how far off the set is.
        scored = subprocess.run([sys.executable, score, truth, out, "--floors", FLOORS])
    return 0 if run.returncode == 0 and scored.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
