#!/usr/bin/env python3
"""Prints engine/reference ratios from Google Benchmark JSON on stdin.

Benchmarks come in pairs named BM_<Work>_engine and BM_<Work>_sqlite; a ratio
above 1 means the engine took longer. Usage:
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
        print(f"{work}: engine {sides['engine']:.1f}, sqlite {sides['sqlite']:.1f}, "
              f"ratio {sides['engine'] / sides['sqlite']:.2f}")
