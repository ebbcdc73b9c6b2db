#!/usr/bin/env bash
# jadgen on folders of 1,000, 10,000 and 100,000 empty .cod files, whole
# process, against find listing and sizing the same folder: the floor of
# what listing and sizing cost. Usage: bench/jadgen/run.sh [BUILD_DIR] [SCRATCH_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
scratch=${2:-/tmp/moltravik-bench-jadgen}
jadgen=$build/bin/jadgen
[ -x "$jadgen" ] || { echo "no $jadgen: build first" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }

mkdir -p "$scratch"
for count in 1000 10000 100000; do
  folder=$scratch/cods-$count
  if [ ! -d "$folder" ] || [ "$(find "$folder" -maxdepth 1 -name '*.cod' | wc -l)" -ne "$count" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && seq -f "App-%g.cod" 1 "$count" | xargs touch)
  fi
  hyperfine --warmup 2 --min-runs 10 --export-json "$scratch/result-$count.json" \
    -n "jadgen $count" "$jadgen $folder" \
    -n "find $count" "find $folder -maxdepth 1 -iname '*.cod' -printf '%f %s\n'" > /dev/null
done

python3 - "$scratch" <<'PY'
import json, sys
scratch = sys.argv[1]
means = {}
print(f"{'files':>8} {'jadgen ms':>10} {'find ms':>9} {'ratio':>6}")
for count in (1000, 10000, 100000):
    results = {r["command"].split()[0]: r["mean"] for r in json.load(open(f"{scratch}/result-{count}.json"))["results"]}
    means[count] = results
    print(f"{count:>8} {results['jadgen']*1000:>10.1f} {results['find']*1000:>9.1f} {results['jadgen']/results['find']:>6.2f}")
growth = means[100000]["jadgen"] / means[10000]["jadgen"]
print(f"jadgen growth 10,000 -> 100,000: {growth:.1f}x (goal: at most 12x)")
print(f"jadgen / find at 100,000: {means[100000]['jadgen']/means[100000]['find']:.2f} (goal: at most 2)")
PY
