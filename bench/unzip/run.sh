#!/usr/bin/env bash
# Times extraction by UNZDLL.DLL against Info-ZIP's `unzip -o -q`, whole
# processes, on two archives: small.zip (12 .cod-like members, ~700 KB) and
# large.zip (200 MB of 60 KB members). Builds UNZDLL.DLL and its driver on
# their own, into the folder given as $1 (default /tmp/unzdll-bench), and
# keeps the archives there between runs. Both tools check CRCs as they
# extract; their outputs are compared afterwards.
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

for archive in small.zip large.zip; do
    rm -rf out-unzdll out-unzip
    mkdir out-unzdll out-unzip
    (cd out-unzdll && "$driver" "$library" "../$archive")
    (cd out-unzip && unzip -o -q "../$archive")
    diff -r out-unzdll out-unzip
    rm -rf out-unzdll out-unzip
done

runs_small=${RUNS_SMALL:-40}
runs_large=${RUNS_LARGE:-10}
for archive in small.zip large.zip; do
    runs=$runs_small
    [ "$archive" = large.zip ] && runs=$runs_large
    echo "== $archive ($(du -h "$archive" | cut -f1))"
    hyperfine --style basic --warmup 2 --runs "$runs" --prepare 'rm -rf out && mkdir out' \
        --export-markdown "$work/${archive%.zip}.md" \
        -n UNZDLL.DLL "cd out && '$driver' '$library' ../$archive" \
        -n "unzip -o -q" "cd out && unzip -o -q ../$archive"
done
rm -rf out
