#!/usr/bin/env bash
# Every test: the suite in a plain build and under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzz run of the archive reader, and
# the Windows program under Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh test

echo "== plain build"
cmake -S . -B build -DMOLTRAVIK_TESTS=ON -DMOLTRAVIK_SANITIZE=OFF
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMOLTRAVIK_TESTS=ON -DMOLTRAVIK_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzzing the archive reader for one minute"
unzdll/fuzz/run.sh build-fuzz

if [ -x scripts/test-win32.sh ]; then
  echo "== the Windows program under Wine"
  LINUX_BUILD="$PWD/build" scripts/test-win32.sh
fi
