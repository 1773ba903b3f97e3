#!/usr/bin/env python3
"""Prints each goal's figure beside its reference and the ratio, from the benchmark results
(JSON files of bench/run.sh) and awk/grep timings taken now on the same files (best of 3)."""
import json
import os
import subprocess
import sys
import time

data, out = sys.argv[1], sys.argv[2]
hist = os.path.join(data, "history-1000000.csv")
pages = os.path.join(data, "report.fpg")


def best_of(cmd, runs=3):
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, check=False)
        d = time.perf_counter() - t
        best = d if best is None else min(best, d)
    return best


refs = {}
if os.path.exists(hist):
    refs["wc"] = best_of(f"wc -l '{hist}'")
    refs["awk_sum"] = best_of(f"awk -F, '{{s+=$7}} END{{print s}}' '{hist}'")
    refs["awk_items"] = best_of(
        f"awk -F, '{{t[$11]+=$7}} END{{for(k in t) print k, t[k]}}' '{hist}'")
if os.path.exists(pages):
    refs["grep"] = best_of(f"grep -c 'Zebra crossing' '{pages}'")
    refs["grep_i"] = best_of(f"grep -ci 'Zebra crossing' '{pages}'")
    refs["cat"] = best_of(f"cat '{pages}'")


def load(name):
    path = os.path.join(out, name + ".json")
    if not os.path.exists(path):
        return {}
    try:
        with open(path) as f:
            runs = json.load(f).get("benchmarks", [])
    except ValueError:  # cut short by a program that failed
        return {}
    return {r["name"]: r for r in runs if r.get("run_type", "iteration") == "iteration"}


def secs(run):
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
    return run["real_time"] * unit


def find(results, prefix):
    return [r for n, r in results.items() if n.startswith(prefix)]


rows = []  # goal, figure, reference, ratio, limit


def row(goal, figure, ref, ratio, limit):
    ok = "yes" if ratio is not None and ratio <= limit else ("-" if ratio is None else "NO")
    rows.append((goal, figure, ref, "-" if ratio is None else f"{ratio:.2f}", f"<= {limit:g}", ok))


h = load("bench_history")
open_run = find(h, "BM_OpenDocument")
if open_run and "awk_sum" in refs:
    r = open_run[0]
    row("1 open 1M events (load + stored range)", f"{secs(r):.3f} s",
        f"awk sum {refs['awk_sum']:.3f} s", secs(r) / refs["awk_sum"], 0.5)
    size = r.get("file_bytes", 0)
    peak = r.get("peak_rss_bytes", 0)
    if size:
        row("1 peak memory / history size", f"{peak / 1e6:.0f} MB", f"file {size / 1e6:.0f} MB",
            peak / size, 2)
ranges = find(h, "BM_SetRange/")
if ranges:
    worst = max(ranges, key=secs)
    row("2 range change, slowest of 15", f"{secs(worst) * 1e3:.1f} ms ({worst['name']})",
        "limit 50 ms", secs(worst) / 0.05, 1)
tip = find(h, "BM_Tooltip")
if tip:
    row("3 tooltip event list", f"{secs(tip[0]) * 1e3:.1f} ms", "limit 20 ms",
        secs(tip[0]) / 0.02, 1)

rep = load("bench_report")
for r in find(rep, "BM_SummaryReport"):
    n = int(r["name"].split("/")[1])
    limit = 0.25 if n <= 100000 else 2.5
    row(f"4 summary report {n:,} events", f"{secs(r):.3f} s", f"limit {limit} s",
        secs(r) / limit, 1)
    if "peak_rss_bytes" in r and n > 100000:
        row(f"4 summary report {n:,} peak memory", f"{r['peak_rss_bytes'] / 1e6:.0f} MB",
            "limit 300 MB", r["peak_rss_bytes"] / 300e6, 1)

outp = load("bench_outputs")
for r in find(outp, "BM_RecordEvent"):
    p99 = r.get("p99_ms")
    if p99 is not None:
        n = int(r["name"].split("/")[1])
        row(f"5 record one event, p99 ({n:,} events in history)", f"{p99:.3f} ms",
            "limit 2 ms", p99 / 2, 1)

p99s = {int(r["name"].split("/")[1]): r.get("p99_ms") for r in find(outp, "BM_RecordEvent")}
if p99s.get(0) and p99s.get(1000000):
    row("5 p99 with 1,000,000 events / with none", f"{p99s[1000000]:.3f} ms",
        f"{p99s[0]:.3f} ms", p99s[1000000] / p99s[0], 1.25)

pg = load("bench_pagefile")
idx = find(pg, "BM_IndexPageFile")
if idx:
    gbs = idx[0]["bytes_per_second"] / 1e9
    ref = f"cat {os.path.getsize(pages) / refs['cat'] / 1e9:.2f} GB/s" if "cat" in refs else "-"
    row("6 index 100 MB page file", f"{gbs:.2f} GB/s", ref + "; limit 2 GB/s", 2 / gbs, 1)
for name, key, label in (("BM_FindMissing/1/0", "grep", "grep -c"),
                         ("BM_FindMissing/0/0", "grep_i", "grep -ci"),
                         ("BM_FindMissing/1/1", "grep", "grep -c"),
                         ("BM_FindMissing/0/1", "grep_i", "grep -ci")):
    f = find(pg, name)
    if f and key in refs:
        log = "log on" if name.endswith("/1") else "log off"
        case = "match case" if "/1/" in name else "any case"
        row(f"6 find, {case}, {log}", f"{secs(f[0]) * 1e3:.0f} ms",
            f"{label} {refs[key] * 1e3:.0f} ms", secs(f[0]) / refs[key], 2)
draw = find(pg, "BM_DrawPage")
if draw:
    row("6 draw one page", f"{secs(draw[0]) * 1e3:.2f} ms", "limit 16 ms",
        secs(draw[0]) / 0.016, 1)

iv = load("bench_itemview")
for r in find(iv, "BM_Paint"):
    row(f"7 {r['name'][3:]}", f"{secs(r) * 1e3:.2f} ms", "limit 8 ms", secs(r) / 0.008, 1)

print()
with open("/proc/loadavg") as f:
    print("Load average while the table was made: " + " ".join(f.read().split()[:3]) +
          f" on {os.cpu_count()} CPUs (figures are wall-clock times)")
print("References: " + ", ".join(f"{k} {v:.3f} s" for k, v in refs.items()))
head = ("Goal", "Figure", "Reference", "Ratio", "Goal ratio", "Met")
widths = [max(len(str(x[i])) for x in rows + [head]) for i in range(len(head))]
line = "| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |"
print(line)
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
