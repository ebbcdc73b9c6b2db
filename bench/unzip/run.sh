#!/usr/bin/env bash
# Times extraction by UNZDLL.DLL against Info-ZIP's `unzip -o -q`, whole
# processes, on three archives: small.zip (12 .cod-like members, ~700 KB),
# large.zip (200 MB of 60 KB members) and stored.zip (the same stored,
# ~210 MB). Builds UNZDLL.DLL and its driver on
# their own, into the folder given as $1 (default /tmp/unzdll-bench), and
# keeps the archives there between runs. Both tools check CRCs as they
# extract; their outputs are compared afterwards. Each tool's peak resident
# memory over its runs, as /usr/bin/time measures it, is printed beside its
# time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-/tmp/unzdll-bench}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j >/dev/null
build=$(cd "$build" && pwd)
driver="$build/bin/unzdll_driver"
library="$build/bin/UNZDLL.DLL"

work="$build/work"
mkdir -p "$work"
python3 "$here/make_archives.py" "$work"
cd "$work"

for archive in small.zip large.zip stored.zip; do
    rm -rf out-unzdll out-unzip
    mkdir out-unzdll out-unzip
    (cd out-unzdll && "$driver" "$library" "../$archive")
    (cd out-unzip && unzip -o -q "../$archive")
    diff -r out-unzdll out-unzip
    rm -rf out-unzdll out-unzip
done

# The two tools take turns, run by run, so that a change in the machine's
# load falls on both alike.
RUNS_SMALL=${RUNS_SMALL:-40} RUNS_LARGE=${RUNS_LARGE:-10} RUNS_STORED=${RUNS_STORED:-5} python3 - "$driver" "$library" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time
driver, library = sys.argv[1:3]
tools = {
    "UNZDLL.DLL": lambda archive: [driver, library, "../" + archive],
    "unzip -o -q": lambda archive: ["unzip", "-o", "-q", "../" + archive],
}
for archive, runs in (("small.zip", int(os.environ["RUNS_SMALL"])), ("large.zip", int(os.environ["RUNS_LARGE"])),
                      ("stored.zip", int(os.environ["RUNS_STORED"]))):
    times = {name: [] for name in tools}
    peak_kb = {name: 0 for name in tools}
    for run in range(runs + 2):  # the first two warm the caches
        for name, command in tools.items():
            shutil.rmtree("out", ignore_errors=True)
            os.mkdir("out")
            # A child forked from Python starts with Python's pages, so the
            # small /usr/bin/time forks the tool and tells its peak.
            with tempfile.NamedTemporaryFile("r") as peak:
                start = time.perf_counter()
                subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command(archive), cwd="out", check=True)
                elapsed = time.perf_counter() - start
                peak_kb[name] = max(peak_kb[name], int(peak.read().split()[-1]))
            if run >= 2:
                times[name].append(elapsed)
    size = os.path.getsize(archive) / 1e6
    print(f"== {archive} ({size:.1f} MB), {runs} runs each, interleaved")
    for name, samples in times.items():
        print(f"  {name:12} {statistics.mean(samples)*1000:8.1f} ms ± {statistics.stdev(samples)*1000:.1f}"
              f"   peak resident {peak_kb[name] / 1024:.1f} MiB")
    ratio = statistics.mean(times["unzip -o -q"]) / statistics.mean(times["UNZDLL.DLL"])
    print(f"  UNZDLL.DLL is {ratio:.2f}x as fast as unzip")
shutil.rmtree("out", ignore_errors=True)
PY
