#!/usr/bin/env bash
# Fuzzes the module reader into the folder given as $1 (default
# /tmp/cod-fuzz) for $2 seconds (default 60).
set -euo pipefail
exec "$(dirname "$0")/../../scripts/run-fuzzer.sh" "${1:-/tmp/cod-fuzz}" "${2:-60}" 4096 \
    cod/fuzz/cod_module_fuzz.cpp cod/cod_module.cpp
