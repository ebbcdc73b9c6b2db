#!/usr/bin/env bash
# jadgen batch on a collection of 10,000 applications (-j 1, -j 8 and the
# default), against a shell loop that runs jadgen FOLDER once for each
# application whose descriptor is not there yet. Not a test: run by hand.
# Each batch runs RUNS times (default 5), the loop once; the median shows.
# Usage: [RUNS=N] bench/batch/run.sh [BUILD_DIR] [SCRATCH_DIR] [COUNT]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
scratch=${2:-/tmp/moltravik-bench-batch}
count=${3:-10000}
runs=${RUNS:-5}
jadgen=$build/bin/jadgen
[ -x "$jadgen" ] || { echo "no $jadgen: build first" >&2; exit 1; }

root=$scratch/collection-$count
if [ ! -f "$root.apps" ]; then
  rm -rf "$root" "$root.apps"
  mkdir -p "$scratch"
  python3 "$here/make_collection.py" "$root" "$count"
fi

# Back to the collection as made: what a run wrote goes, the descriptors
# that came with it stay (they hold "kept").
reset() {
  find "$root" -type f -newer "$root.apps" \( -name '*.jad' -o -path "$root/*/*/*/*" \) -delete
  find "$root" -mindepth 3 -type d -empty -delete
}

seconds() {
  local start end
  reset
  # What the last run left for the disk is written before the clock starts.
  sync
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The median of RUNS timings; the batches take turns, so that a slow spell
# of the machine falls on all of them.
declare -A timings
median() {
  tr ' ' '\n' <<< "${timings[$1]}" | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

loop() {
  while IFS=$'\t' read -r folder descriptor; do
    [ -e "$descriptor" ] || "$jadgen" "$folder" || true
  done < "$root.apps"
}

echo "$count applications on $(nproc) processors"
loop_time=$(seconds loop)
for ((run = 0; run < runs; ++run)); do
  timings[j1]+=" $(seconds "$jadgen" batch -j 1 "$root")"
  timings[j8]+=" $(seconds "$jadgen" batch -j 8 "$root")"
  timings[default]+=" $(seconds "$jadgen" batch "$root")"
done
reset
j1=$(median j1)
j8=$(median j8)
default=$(median default)
for name in j1 j8 default; do echo "runs of $name:${timings[$name]}"; done
printf '%-22s %8.2f s\n' "loop of jadgen FOLDER" "$loop_time" "batch -j 1" "$j1" "batch -j 8" "$j8" \
  "batch (default -j)" "$default"
printf 'batch / loop: %.3f (goal: at most 0.15)\n' "$(echo "$default / $loop_time" | bc -l)"
printf -- '-j 8 speed-up over -j 1: %.1fx (goal: at least 4)\n' "$(echo "$j1 / $j8" | bc -l)"
