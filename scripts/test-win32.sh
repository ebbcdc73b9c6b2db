#!/usr/bin/env bash
# Builds the Windows program with its tests (the win32-tests preset) and
# tries it under Wine:
#   - the package: PE32 i386 programs, undecorated UNZDLL.DLL exports, no
#     run-time DLL to carry, the zip with its four files;
#   - every test program of the Windows build (the rules, UNZDLL.DLL's
#     Windows side), run by ctest;
#   - jadgen.exe through the Linux build's command-line tests;
#   - jadgen.exe serve through the Linux build's server tests, on loopback;
#   - the dialog tests on Xvfb with a Chinese and with an English interface
#     language, in a folder with UNZDLL.DLL and in one without, leaving
#     pictures of both dialogs in both languages in build-win32/artifacts;
#   - the package unpacked: jadgen.exe answers, Moltravik.exe shows its
#     dialog in each language.
# Exits non-zero when anything fails.
#
# Debian 12 packages (with the i386 architecture added): cmake g++
# libgtest-dev googletest zlib1g-dev g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32
# xvfb xauth x11-utils imagemagick fonts-wqy-zenhei unzip locales, with the
# zh_CN.UTF-8 and en_US.UTF-8 locales generated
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

# The locale that gives Wine's programs the user's interface language of
# each of the program's languages; Wine takes it from the process's locale
# (the locales must be generated: scripts/install-deps.sh test).
declare -A ui_locale=([zh]=zh_CN.UTF-8 [en]=en_US.UTF-8)
declare -A main_caption=([zh]="Jad文件生成器" [en]="Jad File Generator")

# wine_in SECONDS LANGUAGE PROGRAM ARGS...: runs a Windows program for at
# most SECONDS with the user's interface language of LANGUAGE.
wine_in() {
    local seconds=$1 locale=${ui_locale[$2]}
    shift 2
    timeout "$seconds" env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" LANG="$locale" wine "$@"
}

# What runs on Xvfb's display: the dialog tests in each language, and the
# unpacked package's program showing its dialog in each.
on_display() {
    local status=0 language
    for language in zh en; do
        echo "-- the dialogs in $language"
        wine_in 300 "$language" "$WIN32_BUILD/dialog-test/Moltravik.exe" "$language" \
            "$(windows_path "$SCRATCH/dialogs-$language")" "$(windows_path "$ARTIFACTS")" || status=1
    done
    wine_in 300 zh "$SCRATCH/alone/Moltravik.exe" zh --without-unzdll "$(windows_path "$SCRATCH/dialogs-zh")" \
        "$(windows_path "$SCRATCH/planted")" || status=1

    for language in zh en; do
        wine_in 60 "$language" "$SCRATCH/unpacked/Moltravik.exe" &
        local shown=0
        for _ in $(seq 300); do
            if xwininfo -root -tree | grep -qF "\"${main_caption[$language]}\""; then
                shown=1
                break
            fi
            sleep 0.1
        done
        ((shown)) || { echo "FAILED: the unpacked Moltravik.exe showed no dialog in $language"; status=1; }
        timeout 60 wineserver -k
        wait || true
    done
    return $status
}
if [[ ${1:-} == --on-display ]]; then
    on_display
    exit
fi

echo "== building the win32-tests preset"
cd "$repo"
cmake --preset win32-tests >/dev/null
cmake --build --preset win32-tests -j "$jobs"

echo "== checking the package"
objdump=i686-w64-mingw32-objdump
for program in Moltravik.exe jadgen.exe UNZDLL.DLL; do
    headers=$($objdump -p "$win32_build/bin/$program")
    grep -q 'file format pei-i386' <<<"$headers" || fail "$program is not a PE32 i386 file"
    # Only the system's own DLLs (CNG for SHA-1 among them): nothing of the
    # compiler's run time or of zlib.
    imports=$(grep 'DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort -u | tr '\n' ' ')
    for dll in $imports; do
        case $dll in
        KERNEL32.DLL | MSVCRT.DLL | USER32.DLL | GDI32.DLL | SHELL32.DLL | OLE32.DLL | BCRYPT.DLL | WS2_32.DLL | IPHLPAPI.DLL) ;;
        *) fail "$program imports $dll" ;;
        esac
    done
done
subsystem() { $objdump -p "$win32_build/bin/$1" | awk '/^Subsystem/ {print $2}'; }
[[ $(subsystem Moltravik.exe) == 00000002 ]] || fail "Moltravik.exe is not a GUI program"
[[ $(subsystem jadgen.exe) == 00000003 ]] || fail "jadgen.exe is not a console program"
exports=$($objdump -p "$win32_build/bin/UNZDLL.DLL" | awk '/\[Ordinal\/Name Pointer\] Table/ {table = 1; next} table && NF == 0 {table = 0} table {print $NF}' | sort | tr '\n' ' ')
[[ $exports == "GetUnzDllVersion UnzDllExec " ]] || fail "UNZDLL.DLL exports '$exports'"
version=$(sed -n "s/^project(Moltravik VERSION \([0-9.]*\).*/\1/p" "$repo/CMakeLists.txt")
package=$win32_build/Moltravik-$version-win32.zip
listing=$(unzip -Z1 "$package" | sort | tr '\n' ' ')
[[ $listing == "Moltravik.exe README.txt UNZDLL.DLL jadgen.exe " ]] || fail "the package holds '$listing'"
# README.txt with a Windows editor's line ends: no line without its CR.
readme=$(unzip -p "$package" README.txt)
[[ -n $readme ]] && ! grep -qv $'\r$' <<<"$readme" || fail "README.txt is empty or has a line without CR LF"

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

echo "== the Windows build's test programs"
# A Windows program under Wine can make neither a link nor a junction, and
# Wine shows a Unix link as a reparse point: the link comes from here.
mkdir -p "$scratch/links/elsewhere"
ln -s "$scratch/links/elsewhere" "$scratch/links/linked"
UNZDLL_TEST_LINKS=$(windows_path "$scratch/links") \
    timeout 1800 ctest --test-dir "$win32_build" -j "$jobs" --output-on-failure ||
    fail "the Windows build's test programs under Wine"
timeout 60 wineserver -w

echo "== jadgen.exe through the command-line tests"
cmake -S "$repo" -B "$linux_build" >/dev/null
cmake --build "$linux_build" --target jadgen_tests -j "$jobs" >/dev/null
JADGEN_COMMAND="wine $win32_build/bin/jadgen.exe" JADGEN_WINE_PATHS=1 \
    timeout 600 "$linux_build/bin/jadgen_tests" || fail "jadgen.exe under Wine"
# The package as a user unpacks it.
unzip -q "$package" -d "$scratch/unpacked"
[[ $(timeout 60 wine "$scratch/unpacked/jadgen.exe" --version) == "jadgen (Moltravik) $version" ]] ||
    fail "the unpacked jadgen.exe"
echo "== jadgen.exe batch on a small collection"
mkdir -p "$scratch/batch/one" "$scratch/batch/two/deeper"
head -c 3000 /dev/zero > "$scratch/batch/one/One.cod"
head -c 2000 /dev/zero > "$scratch/batch/one/One-1.cod"
head -c 100 /dev/zero > "$scratch/batch/two/deeper/Two.cod"
batch_summary=$(timeout 120 wine "$win32_build/bin/jadgen.exe" batch -j 2 \
    --report "$(windows_path "$scratch/batch-report.json")" "$(windows_path "$scratch/batch")" 2>/dev/null | tail -n 1)
[[ $batch_summary == "2 written, 0 skipped, 0 failed" && -f $scratch/batch/one/One.jad &&
   -f $scratch/batch/two/deeper/Two.jad ]] && grep -q '"outcome": "written"' "$scratch/batch-report.json" ||
    fail "jadgen.exe batch ($batch_summary)"
# The Wine session started without a display ends here, so that the
# dialogs' session gets Xvfb's.
timeout 60 wineserver -w

echo "== the dialogs on Xvfb"
rm -rf "$artifacts"
mkdir -p "$artifacts" "$scratch/alone" "$scratch/planted"
for language in zh en; do
    mkdir -p "$scratch/dialogs-$language/linked" "$scratch/dialogs-$language/elsewhere"
    # Wine shows a Unix link as a reparse point, as Windows shows a junction.
    ln -s "$scratch/dialogs-$language/elsewhere" "$scratch/dialogs-$language/linked/Big"
done
# A copy of the program alone in its folder; the current directory then
# holds a UNZDLL.DLL that must not be loaded.
cp "$win32_build/dialog-test/Moltravik.exe" "$scratch/alone/"
cp "$win32_build/bin/UNZDLL.DLL" "$scratch/planted/"
export WIN32_BUILD=$win32_build ARTIFACTS=$artifacts SCRATCH=$scratch
timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display || fail "the dialogs"
for picture in main-zh about-zh main-en about-en; do
    if [[ -f $artifacts/$picture.bmp ]]; then
        convert "$artifacts/$picture.bmp" "$artifacts/$picture.png" && rm "$artifacts/$picture.bmp"
    else
        fail "no picture of the $picture dialog"
    fi
done

# jadgen.exe serve through the Linux build's server tests: the same
# clients, on loopback, against the Windows program.
serve_under_wine() {
    echo "== jadgen.exe serve through the server tests"
    cmake --build "$linux_build" --target serve_tests -j "$jobs" >/dev/null
    JADGEN_COMMAND="wine $win32_build/bin/jadgen.exe" JADGEN_WINE_PATHS=1 \
        timeout 600 "$linux_build/bin/serve_tests" --gtest_filter='ServeCommand.*' || fail "jadgen.exe serve under Wine"
    timeout 60 wineserver -w
}
serve_under_wine

if ((failures > 0)); then
    echo "test-win32: $failures step(s) failed"
    exit 1
fi
echo "test-win32: all passed; pictures in $artifacts"
