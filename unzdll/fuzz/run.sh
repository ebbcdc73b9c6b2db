#!/usr/bin/env bash
# Fuzzes the archive reader into the folder given as $1 (default
# /tmp/unzdll-fuzz) for one minute.
set -euo pipefail
exec "$(dirname "$0")/../../scripts/run-fuzzer.sh" "${1:-/tmp/unzdll-fuzz}" 60 70000 unzdll/fuzz/zip_reader_fuzz.cpp \
    cod/windows_names.cpp unzdll/archive_reader.cpp unzdll/file_pattern.cpp unzdll/member_data.cpp \
    unzdll/member_name.cpp unzdll/zip_reader.cpp -lz
