#!/usr/bin/env python3
"""Prints engine/reference ratios from Google Benchmark JSON on stdin.

Benchmarks come in pairs named BM_<Work>_engine and BM_<Work>_sqlite; a ratio
above 1 means the engine took longer. A workload that also has
BM_<Work>_sqliteoff (SQLite at synchronous=OFF, where BM_<Work>_sqlite runs at
synchronous=FULL) gets that ratio on the same line. A pair whose sides both
carry one of the counters in COUNTERS (a peak resident size, say) gets a second
line with that counter's ratio; above 1 means the engine needed more. Usage:
  build/release/bench/storage_bench --benchmark_format=json | bench/ratios.py
"""
import json
import sys

# Counters compared like times: the engine's value over SQLite's.
COUNTERS = ("peak_bytes",)

runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    work, _, side = b["name"].split("/")[0].rpartition("_")
    runs.setdefault(work, {})[side] = b


def megabytes(value):
    return f"{value / 1e6:.1f} MB"


for work, sides in sorted(runs.items()):
    if not {"engine", "sqlite"} <= sides.keys():
        continue
    engine, sqlite = sides["engine"], sides["sqlite"]
    line = (f"{work}: engine {engine['real_time']:.1f}, sqlite {sqlite['real_time']:.1f}, "
            f"ratio {engine['real_time'] / sqlite['real_time']:.2f}")
    if "sqliteoff" in sides:
        off = sides["sqliteoff"]
        line += (f"; sqlite synchronous=OFF {off['real_time']:.1f}, "
                 f"ratio {engine['real_time'] / off['real_time']:.2f}")
    print(line)
    for counter in COUNTERS:
        if counter in engine and counter in sqlite:
            print(f"{work} {counter}: engine {megabytes(engine[counter])}, "
                  f"sqlite {megabytes(sqlite[counter])}, "
                  f"ratio {engine[counter] / sqlite[counter]:.2f}")
