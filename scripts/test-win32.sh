#!/usr/bin/env bash
# Builds the Windows program (the win32 preset) and tries it under Wine:
#   - the package: PE32 i386 programs, undecorated UNZDLL.DLL exports, no
#     run-time DLL to carry, the zip with its three files;
#   - jadgen.exe through the Linux build's command-line tests;
#   - the dialog tests on Xvfb, in a folder with UNZDLL.DLL and in one
#     without, leaving pictures of both dialogs in build-win32/artifacts;
#   - the package unpacked: jadgen.exe answers, Moltravik.exe shows its dialog.
# Exits non-zero when anything fails.
#
# Debian 12 packages (with the i386 architecture added): cmake g++
# libgtest-dev zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32
# xvfb xauth x11-utils imagemagick fonts-wqy-zenhei unzip
#
# LINUX_BUILD names a Linux build folder to reuse for jadgen_tests
# (default: build-win32-host beside this repository's other builds).
set -euo pipefail
# Wine names the host's files in the host's encoding: UTF-8, for names in
# any script. Windows itself still runs with a Western locale (code page
# 1252), so the manifest's UTF-8 code page is what the tests see.
export LC_ALL=C.UTF-8

repo=$(cd "$(dirname "$0")/.." && pwd)
win32_build=$repo/build-win32
linux_build=${LINUX_BUILD:-$repo/build-win32-host}
artifacts=$win32_build/artifacts
jobs=$(nproc)
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A Windows program's name for a Linux path, on Wine's Z: drive.
windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}

# What runs on Xvfb's display: the dialog tests, and the unpacked package's
# program showing its dialog.
on_display() {
    local status=0
    timeout 300 wine "$WIN32_BUILD/dialog-test/Moltravik.exe" "$(windows_path "$SCRATCH/dialogs")" \
        "$(windows_path "$ARTIFACTS")" || status=1
    timeout 300 wine "$SCRATCH/alone/Moltravik.exe" --without-unzdll "$(windows_path "$SCRATCH/dialogs")" \
        "$(windows_path "$SCRATCH/planted")" || status=1

    timeout 60 wine "$SCRATCH/unpacked/Moltravik.exe" &
    local shown=0
    for _ in $(seq 300); do
        if xwininfo -root -tree | grep -q '"Jad文件生成器"'; then
            shown=1
            break
        fi
        sleep 0.1
    done
    ((shown)) || { echo "FAILED: the unpacked Moltravik.exe showed no dialog"; status=1; }
    timeout 60 wineserver -k
    wait || true
    return $status
}
if [[ ${1:-} == --on-display ]]; then
    on_display
    exit
fi

echo "== building the win32 preset"
cd "$repo"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

echo "== checking the package"
objdump=i686-w64-mingw32-objdump
for program in Moltravik.exe jadgen.exe UNZDLL.DLL; do
    headers=$($objdump -p "$win32_build/bin/$program")
    grep -q 'file format pei-i386' <<<"$headers" || fail "$program is not a PE32 i386 file"
    # Only the system's own DLLs: nothing of the compiler's run time or of zlib.
    imports=$(grep 'DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort -u | tr '\n' ' ')
    for dll in $imports; do
        case $dll in
        KERNEL32.DLL | MSVCRT.DLL | USER32.DLL | GDI32.DLL | SHELL32.DLL | OLE32.DLL) ;;
        *) fail "$program imports $dll" ;;
        esac
    done
done
subsystem() { $objdump -p "$win32_build/bin/$1" | awk '/^Subsystem/ {print $2}'; }
[[ $(subsystem Moltravik.exe) == 00000002 ]] || fail "Moltravik.exe is not a GUI program"
[[ $(subsystem jadgen.exe) == 00000003 ]] || fail "jadgen.exe is not a console program"
exports=$($objdump -p "$win32_build/bin/UNZDLL.DLL" | awk '/\[Ordinal\/Name Pointer\] Table/ {table = 1; next} table && NF == 0 {table = 0} table {print $NF}' | sort | tr '\n' ' ')
[[ $exports == "GetUnzDllVersion UnzDllExec " ]] || fail "UNZDLL.DLL exports '$exports'"
package=$win32_build/Moltravik-1.0.0.1-win32.zip
listing=$(unzip -Z1 "$package" | sort | tr '\n' ' ')
[[ $listing == "Moltravik.exe UNZDLL.DLL jadgen.exe " ]] || fail "the package holds '$listing'"

scratch=$(mktemp -d)
cleanup() {
    WINEPREFIX=$scratch/prefix timeout 30 wineserver -k >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== preparing Wine"
export WINEPREFIX=$scratch/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs them, and there is no network.
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 wineboot -i >/dev/null 2>&1
# The dialogs ask for SimSun (宋体); WenQuanYi Zen Hei draws its characters.
# Wine draws the windows' own frames, as Xvfb runs no window manager.
for font in 宋体 SimSun; do
    timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ \
        /d 'WenQuanYi Zen Hei' /f >/dev/null
done
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
timeout 60 wineserver -w

echo "== jadgen.exe through the command-line tests"
cmake -S "$repo" -B "$linux_build" >/dev/null
cmake --build "$linux_build" --target jadgen_tests -j "$jobs" >/dev/null
JADGEN_COMMAND="wine $win32_build/bin/jadgen.exe" JADGEN_WINE_PATHS=1 \
    timeout 600 "$linux_build/bin/jadgen_tests" || fail "jadgen.exe under Wine"
# The package as a user unpacks it.
unzip -q "$package" -d "$scratch/unpacked"
[[ $(timeout 60 wine "$scratch/unpacked/jadgen.exe" --version) == "jadgen (Moltravik) 1.0.0.1" ]] ||
    fail "the unpacked jadgen.exe"
# The Wine session started without a display ends here, so that the
# dialogs' session gets Xvfb's.
timeout 60 wineserver -w

echo "== the dialogs on Xvfb"
rm -rf "$artifacts"
mkdir -p "$artifacts" "$scratch/dialogs/linked" "$scratch/dialogs/elsewhere" "$scratch/alone" "$scratch/planted"
# Wine shows a Unix link as a reparse point, as Windows shows a junction.
ln -s "$scratch/dialogs/elsewhere" "$scratch/dialogs/linked/Big"
# A copy of the program alone in its folder; the current directory then
# holds a UNZDLL.DLL that must not be loaded.
cp "$win32_build/dialog-test/Moltravik.exe" "$scratch/alone/"
cp "$win32_build/bin/UNZDLL.DLL" "$scratch/planted/"
export WIN32_BUILD=$win32_build ARTIFACTS=$artifacts SCRATCH=$scratch
timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display || fail "the dialogs"
for picture in main about; do
    if [[ -f $artifacts/$picture.bmp ]]; then
        convert "$artifacts/$picture.bmp" "$artifacts/$picture.png" && rm "$artifacts/$picture.bmp"
    else
        fail "no picture of the $picture dialog"
    fi
done

if ((failures > 0)); then
    echo "test-win32: $failures step(s) failed"
    exit 1
fi
echo "test-win32: all passed; pictures in $artifacts"
