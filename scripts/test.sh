#!/usr/bin/env bash
# Every test: the suite in a plain build and under AddressSanitizer and
# UndefinedBehaviorSanitizer, the programs that run threads under
# ThreadSanitizer, bounded fuzz runs of the archive reader and
# the module reader, and the Windows program under Wine. Installs what is
# missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh test

echo "== plain build"
cmake -S . -B build -DMOLTRAVIK_TESTS=ON -DMOLTRAVIK_SANITIZE=OFF
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== install and Debian package"
scripts/test-package.sh build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMOLTRAVIK_TESTS=ON -DMOLTRAVIK_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== ThreadSanitizer on the programs that run threads"
# UNZDLL.DLL's writers, jadgen batch's walk and makers, jadgen serve's workers.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLTRAVIK_TESTS=ON -DMOLTRAVIK_THREAD_SANITIZE=ON
cmake --build build-tsan -j "$jobs" --target unzdll jadgen unzdll_tests jadgen_tests batch_fallback_tests serve_tests
for program in unzdll_tests jadgen_tests batch_fallback_tests serve_tests; do
  TSAN_OPTIONS=halt_on_error=1:exitcode=66 "build-tsan/bin/$program" --gtest_brief=1
done

echo "== fuzzing the archive reader for one minute"
unzdll/fuzz/run.sh build-fuzz
echo "== fuzzing the module reader for one minute"
cod/fuzz/run.sh build-fuzz-cod 60

if [ -x scripts/test-win32.sh ]; then
  echo "== the Windows program under Wine"
  LINUX_BUILD="$PWD/build" scripts/test-win32.sh
fi
