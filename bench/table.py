#!/usr/bin/env python3
"""Prints each goal's figure beside its reference and the ratio, from the benchmark results
(JSON files of bench/run.sh, one folder per column: all cores, two cores) and timings taken
now on the same files in the same column (best of 3): the awk and grep references, and whole
processes - a fresh process opening a document as File/Open does, and KRNMgr from its start to
the painted totals (its start-up log line)."""
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

data, out = sys.argv[1], sys.argv[2]
bindir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(data), "bin")
pages = os.path.join(data, "report.fpg")
SIZES = (1000000, 10000000)
COLUMNS = [c for c in ("all", "2") if os.path.isdir(os.path.join(out, c))]
PIN = {"all": [], "2": ["taskset", "-c", "0,1"]}
LABEL = {"all": f"{os.cpu_count()} cores", "2": "2 cores"}


def hist(n):
    return os.path.join(data, f"history-{n}.csv")


def best_of(cmd, pin, runs=3, env=None):
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(pin + cmd, stdout=subprocess.DEVNULL, check=False, env=env)
        d = time.perf_counter() - t
        best = d if best is None else min(best, d)
    return best


def references(pin):
    refs = {}
    for n in SIZES:
        if os.path.exists(hist(n)):
            refs[f"awk_sum_{n}"] = best_of(["awk", "-F,", "{s+=$7} END{print s}", hist(n)], pin)
    if os.path.exists(hist(1000000)):
        refs["wc"] = best_of(["wc", "-l", hist(1000000)], pin)
        refs["awk_items"] = best_of(
            ["awk", "-F,", "{t[$11]+=$7} END{for(k in t) print k, t[k]}", hist(1000000)], pin)
    if os.path.exists(pages):
        refs["grep"] = best_of(["grep", "-c", "Zebra crossing", pages], pin)
        refs["grep_i"] = best_of(["grep", "-ci", "Zebra crossing", pages], pin)
        refs["cat"] = best_of(["cat", pages], pin)
    return refs


def fresh_home(root):
    home = tempfile.mkdtemp(prefix="home-", dir=root)
    # No first-run sample data, no autostart entry: the start a returning user meets.
    with open(os.path.join(home, "KRNMgr.ini"), "w") as f:
        f.write("[KRNMgr]\r\nInitSample=YES\r\nStartup=NO\r\n")
    env = dict(os.environ, CHRONOTALLY_HOME=home, XDG_CONFIG_HOME=home,
               XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen")
    return home, env


def documents(root):
    """A document per size, its history a copy of the benchmark's (the processes append)."""
    docs = {}
    tasks = os.path.join(data, "tasks.krn")
    for n in SIZES:
        if not os.path.exists(hist(n)) or not os.path.exists(tasks):
            continue
        doc = os.path.join(root, f"doc-{n}.krn")
        shutil.copyfile(tasks, doc)
        shutil.copyfile(hist(n), os.path.join(root, f"doc-{n}.csv"))
        docs[n] = doc
    return docs


def open_process(doc, pin, root):
    """Best of 3 whole processes after one to set up the document's files; peak memory."""
    exe = os.path.join(bindir, "open_document")
    if not os.path.exists(exe):
        return None, None
    home, env = fresh_home(root)
    first = subprocess.run(pin + [exe, doc], capture_output=True, text=True, env=env)
    m = re.search(r"peak_rss_bytes (\d+)", first.stdout)
    return best_of([exe, doc], pin, env=env), int(m.group(1)) if m else None


def krnmgr_start(doc, pin, root, runs=3):
    """KRNMgr's own start-up line: start to painted totals, in ms (best of runs)."""
    exe = os.path.join(bindir, "KRNMgr")
    if not os.path.exists(exe):
        return None
    best = None
    home, env = fresh_home(root)
    for _ in range(runs + 1):  # the first start sets up the document's files
        for log in glob.glob(os.path.join(home, "logs", "*", "krnmgr.log")):
            os.remove(log)
        p = subprocess.Popen(pin + [exe, doc], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        ms = None
        deadline = time.time() + 120
        while ms is None and time.time() < deadline and p.poll() is None:
            time.sleep(0.05)
            for log in glob.glob(os.path.join(home, "logs", "*", "krnmgr.log")):
                with open(log, errors="replace") as f:
                    m = re.search(r"Start-up: (\d+) ms", f.read())
                if m:
                    ms = int(m.group(1))
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(60)
            except subprocess.TimeoutExpired:
                p.kill()
        if ms is not None and _ > 0:
            best = ms if best is None else min(best, ms)
    return best / 1000 if best is not None else None


def load(col, name):
    path = os.path.join(out, col, name + ".json")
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


# goal -> {column: (figure, reference, ratio)}, limit; in the order first seen.
table = {}
limits = {}


def row(col, goal, figure, ref, ratio, limit):
    table.setdefault(goal, {})[col] = (figure, ref, ratio)
    limits[goal] = limit


def ms(s):
    return f"{s * 1e3:.1f} ms"


loads = {}
root = tempfile.mkdtemp(prefix="procs-", dir=data)
try:
    docs = documents(root)
    for col in COLUMNS:
        pin = PIN[col]
        with open("/proc/loadavg") as f:
            loads[col] = " ".join(f.read().split()[:3])
        refs = references(pin)
        awk = {n: refs.get(f"awk_sum_{n}") for n in SIZES}

        # 1 open: whole processes, then in process (first and warm).
        for n, doc in docs.items():
            t, peak = open_process(doc, pin, root)
            if t is not None and awk[n]:
                row(col, f"1 open {n:,} events, whole process (cold)", f"{t:.3f} s",
                    f"awk sum {awk[n]:.3f} s", t / awk[n], 0.5 if n <= 1000000 else 0.35)
            if peak:
                size = os.path.getsize(hist(n))
                row(col, f"1 open {n:,}: peak memory / history size", f"{peak / 1e6:.0f} MB",
                    f"file {size / 1e6:.0f} MB", peak / size, 2 if n <= 1000000 else 1)
        h = load(col, "bench_history")
        for r in find(h, "BM_OpenDocument/"):
            n = int(r["name"].split("/")[1])
            if not awk.get(n):
                continue
            limit = 0.5 if n <= 1000000 else 0.35
            if "first_open_ms" in r:
                first = r["first_open_ms"] / 1e3
                row(col, f"1 open {n:,} in process, first", f"{first:.3f} s",
                    f"awk sum {awk[n]:.3f} s", first / awk[n], limit)
            if "warm_open_ms" in r:
                warm = r["warm_open_ms"] / 1e3
                row(col, f"1 open {n:,} in process, warm", f"{warm:.3f} s",
                    f"awk sum {awk[n]:.3f} s", warm / awk[n], limit)
        if 1000000 in docs:
            start = krnmgr_start(docs[1000000], pin, root)
            if start is not None:
                row(col, "5 KRNMgr start to painted totals, 1,000,000", f"{start:.3f} s",
                    "limit 0.35 s", start / 0.35, 1)
        for n in SIZES:
            ranges = [r for r in find(h, "BM_SetRange/") if r["name"].endswith(f"/{n}")]
            if ranges:
                worst = max(ranges, key=secs)
                row(col, f"2 range change {n:,}, slowest of 15", ms(secs(worst)), "limit 50 ms",
                    secs(worst) / 0.05, 1)
            tip = find(h, f"BM_Tooltip/{n}")
            if tip:
                row(col, f"3 tooltip event list {n:,}", ms(secs(tip[0])), "limit 20 ms",
                    secs(tip[0]) / 0.02, 1)

        rep = load(col, "bench_report")
        for r in find(rep, "BM_SummaryReport"):
            n = int(r["name"].split("/")[1])
            limit = 0.25 if n <= 100000 else 0.4 if n <= 1000000 else 4.0
            row(col, f"4 summary report {n:,} events", f"{secs(r):.3f} s", f"limit {limit} s",
                secs(r) / limit, 1)
            if r.get("file_bytes"):
                gbs = r["file_bytes"] / secs(r) / 1e9
                row(col, f"4 summary report {n:,}: page file GB/s", f"{gbs:.2f} GB/s",
                    "limit 0.3 GB/s", 0.3 / gbs, 1)
            if "peak_rss_bytes" in r and n > 100000:
                held = r.get("rss_events_bytes", 0)
                row(col, f"4 summary report {n:,}: peak memory", f"{r['peak_rss_bytes'] / 1e6:.0f} MB",
                    f"events {held / 1e6:.0f} MB + 150 MB",
                    r["peak_rss_bytes"] / (held + 150e6), 1)

        outp = load(col, "bench_outputs")
        p99s = {}
        for r in find(outp, "BM_RecordEvent"):
            p99 = r.get("p99_ms")
            if p99 is not None:
                n = int(r["name"].split("/")[1])
                p99s[n] = p99
                row(col, f"5 record one event, p99 ({n:,} events in history)", f"{p99:.3f} ms",
                    "limit 2 ms", p99 / 2, 1)
        if p99s.get(0) and p99s.get(1000000):
            row(col, "5 p99 with 1,000,000 events / with none", f"{p99s[1000000]:.3f} ms",
                f"{p99s[0]:.3f} ms", p99s[1000000] / p99s[0], 1.25)

        pg = load(col, "bench_pagefile")
        idx = find(pg, "BM_IndexPageFile")
        if idx:
            gbs = idx[0]["bytes_per_second"] / 1e9
            ref = f"cat {os.path.getsize(pages) / refs['cat'] / 1e9:.2f} GB/s" if "cat" in refs else "-"
            row(col, "6 index 100 MB page file", f"{gbs:.2f} GB/s", ref + "; limit 2 GB/s",
                2 / gbs, 1)
        for name, key, label in (("BM_FindMissing/1/0", "grep", "grep -c"),
                                 ("BM_FindMissing/0/0", "grep_i", "grep -ci"),
                                 ("BM_FindMissing/1/1", "grep", "grep -c"),
                                 ("BM_FindMissing/0/1", "grep_i", "grep -ci")):
            f = find(pg, name)
            if f and key in refs:
                log = "log on" if name.endswith("/1") else "log off"
                case = "match case" if "/1/" in name else "any case"
                row(col, f"6 find, {case}, {log}", f"{secs(f[0]) * 1e3:.0f} ms",
                    f"{label} {refs[key] * 1e3:.0f} ms", secs(f[0]) / refs[key], 2)
        draw = find(pg, "BM_DrawPage")
        if draw:
            row(col, "6 draw one page", f"{secs(draw[0]) * 1e3:.2f} ms", "limit 16 ms",
                secs(draw[0]) / 0.016, 1)

        iv = load(col, "bench_itemview")
        for r in find(iv, "BM_Paint"):
            row(col, f"7 {r['name'][3:]}", f"{secs(r) * 1e3:.2f} ms", "limit 8 ms",
                secs(r) / 0.008, 1)
        loads[col] += " -> " + " ".join(open("/proc/loadavg").read().split()[:3])
finally:
    shutil.rmtree(root, ignore_errors=True)

print()
for col in COLUMNS:
    print(f"Load average while the {LABEL[col]} column was timed (start -> end): {loads[col]}"
          f" on {os.cpu_count()} CPUs (figures are wall-clock times)")
head = ["Goal"]
for col in COLUMNS:
    head += [f"Figure, {LABEL[col]}", f"Reference, {LABEL[col]}", f"Ratio, {LABEL[col]}"]
head += ["Goal ratio", "Met"]
rows = []
for goal, cols in table.items():
    cells = [goal]
    met = []
    for col in COLUMNS:
        figure, ref, ratio = cols.get(col, ("-", "-", None))
        cells += [figure, ref, "-" if ratio is None else f"{ratio:.2f}"]
        if ratio is not None:
            met.append(ratio <= limits[goal])
    cells += [f"<= {limits[goal]:g}",
              "-" if not met else "yes" if all(met) else "NO" if not any(met) else "partly"]
    rows.append(cells)
widths = [max(len(str(x[i])) for x in rows + [head]) for i in range(len(head))]
print("| " + " | ".join(h.ljust(w) for h, w in zip(head, widths)) + " |")
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
