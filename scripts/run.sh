#!/usr/bin/env bash
# The main job: opens the Moltravik dialog when a display is present, and
# otherwise writes the descriptor of the sample folder with jadgen.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build > /dev/null
cmake --build build -j "$(nproc)"

if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x build/bin/moltravik ]; then
  exec build/bin/moltravik
fi

# The sample is copied first, so the repository's own folder stays clean.
sample=build/sample/demo
rm -rf "$sample" && mkdir -p "$(dirname "$sample")" && cp -r samples/demo "$sample"
build/bin/jadgen --description "Demo game" --vendor "Demo Studio" "$sample"
echo "---- $sample/Demo.jad"
cat "$sample/Demo.jad"
echo
