#!/usr/bin/env bash
# Builds a fuzz target with clang++ (libFuzzer, ASan, UBSan) into BUILD and
# runs it for SECONDS over a copy of the seed corpus beside its source, so
# the committed corpus stays as it is. Exits non-zero when the fuzzer finds
# a crash; the input that caused it is left in BUILD.
# Usage: scripts/run-fuzzer.sh BUILD SECONDS MAX_LEN TARGET.cpp [SOURCE.cpp|-lLIB ...]
# Sources are named from the repository's root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 seconds=$2 max_len=$3 target=$4
shift 4
mkdir -p "$build"
build=$(cd "$build" && pwd)
here=$(dirname "$root/$target")
name=$(basename "$target" .cpp)

inputs=()
for input in "$@"; do
    if [[ $input == -l* ]]; then inputs+=("$input"); else inputs+=("$root/$input"); fi
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root" "$root/$target" "${inputs[@]}" -o "$build/$name"

rm -rf "$build/corpus"
cp -r "$here/corpus" "$build/corpus"
"$build/$name" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus"
