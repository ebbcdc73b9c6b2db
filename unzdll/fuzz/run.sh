#!/usr/bin/env bash
# Builds the archive reader's fuzz target with clang++ (libFuzzer, ASan,
# UBSan) into the folder given as $1 (default /tmp/unzdll-fuzz) and runs it
# for one minute over a copy of the seed corpus, so the committed corpus
# stays as it is. Exits non-zero when the fuzzer finds a crash; the input
# that caused it is left in the build folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-/tmp/unzdll-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root" \
    "$here/zip_reader_fuzz.cpp" \
    "$root/unzdll/file_pattern.cpp" \
    "$root/unzdll/member_data.cpp" \
    "$root/unzdll/member_name.cpp" \
    "$root/unzdll/zip_reader.cpp" \
    -lz -o "$build/zip_reader_fuzz"

rm -rf "$build/corpus"
cp -r "$here/corpus" "$build/corpus"
"$build/zip_reader_fuzz" -max_total_time=60 -max_len=70000 -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus"
