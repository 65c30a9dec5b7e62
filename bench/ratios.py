#!/usr/bin/env python3
"""Prints engine/reference ratios from Google Benchmark JSON on stdin.

Benchmarks come in pairs named BM_<Work>_engine and BM_<Work>_sqlite; a ratio
above 1 means the engine took longer. A workload that also has
BM_<Work>_sqliteoff (SQLite at synchronous=OFF, where BM_<Work>_sqlite runs at
synchronous=FULL) gets that ratio on the same line. Usage:
  build/release/bench/storage_bench --benchmark_format=json | bench/ratios.py
"""
import json
import sys

times = {}
for b in json.load(sys.stdin)["benchmarks"]:
    work, _, side = b["name"].split("/")[0].rpartition("_")
    times.setdefault(work, {})[side] = b["real_time"]

for work, sides in sorted(times.items()):
    if {"engine", "sqlite"} <= sides.keys():
        line = (f"{work}: engine {sides['engine']:.1f}, sqlite {sides['sqlite']:.1f}, "
                f"ratio {sides['engine'] / sides['sqlite']:.2f}")
        if "sqliteoff" in sides:
            line += (f"; sqlite synchronous=OFF {sides['sqliteoff']:.1f}, "
                     f"ratio {sides['engine'] / sides['sqliteoff']:.2f}")
        print(line)
