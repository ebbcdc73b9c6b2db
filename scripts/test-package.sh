#!/usr/bin/env bash
# Installs Moltravik as a user would and checks what lands where:
#   - cmake --install into a temporary prefix: the layout, file by file; the
#     installed jadgen answers and expands a lone archive with the installed
#     UNZDLL.DLL; the manual pages render without warnings and name every
#     option of jadgen --help; the bash completion offers the subcommands
#     and options; appstreamcli accepts the metainfo with the desktop entry;
#   - cpack -G DEB: the file name, the contents, the control fields and the
#     Depends that dpkg-shlibdeps found; apt-get simulates the install on
#     this system; the unpacked tree runs;
#   - with --system, or CI=true, and only as root: apt-get installs the
#     package, the programs run from /usr/bin, and apt-get removes it again.
#     Skipped when a moltravik package or a /usr/bin/jadgen is already there.
# Exits non-zero when anything fails.
#
# Usage: scripts/test-package.sh [--system] [BUILD_DIR]   (default: build)
#
# Debian 12 packages: cmake g++ zlib1g-dev qt6-base-dev dpkg-dev man-db
# appstream bash-completion zip
set -euo pipefail
# The manual pages hold the dialog's Chinese texts, which need a UTF-8 device.
export LC_ALL=C.UTF-8

system_install=0
[[ ${CI:-} == true ]] && system_install=1
if [[ ${1:-} == --system ]]; then
    system_install=1
    shift
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
system_installed=0
cleanup() {
    if ((system_installed)); then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q moltravik >/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== building $build"
[[ -f $build/CMakeCache.txt ]] || cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
with_dialog=0
[[ -x $build/bin/moltravik ]] && with_dialog=1

# What an install holds under its prefix, one "PATH TYPE" a line (f: file,
# l: link), for a library folder LIBDIR.
expected_layout() {
    local libdir=$1
    {
        echo "bin/jadgen l"
        echo "$libdir/moltravik/jadgen f"
        echo "$libdir/moltravik/UNZDLL.DLL f"
        echo "share/man/man1/jadgen.1.gz f"
        echo "share/bash-completion/completions/jadgen f"
        if ((with_dialog)); then
            echo "bin/moltravik l"
            echo "$libdir/moltravik/moltravik f"
            echo "$libdir/moltravik/translations/moltravik_en.qm f"
            echo "share/man/man1/moltravik.1.gz f"
            echo "share/applications/moltravik.desktop f"
            echo "share/icons/hicolor/16x16/apps/moltravik.png f"
            echo "share/icons/hicolor/32x32/apps/moltravik.png f"
            echo "share/metainfo/io.github.moltravik.Moltravik.metainfo.xml f"
        fi
    } | sort
}

actual_layout() {
    (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P %y\n' | sort)
}

# A folder holding one .cod larger than 120000 bytes that is a stored zip of
# two sibling modules, as handhelds' software often comes.
make_lone_archive() {
    local folder=$1
    mkdir -p "$folder" "$scratch/siblings"
    head -c 70000 /dev/urandom >"$scratch/siblings/Demo.cod"
    head -c 70000 /dev/urandom >"$scratch/siblings/Demo-1.cod"
    rm -f "$folder/Demo.cod"
    (cd "$scratch/siblings" && zip -q -0 "$folder/Demo.cod" Demo.cod Demo-1.cod)
}

# Runs JADGEN (a path, or a name looked up on PATH) on a fresh lone archive
# from another folder than the build's, and checks that the archive was
# extracted and the descriptor written beside the extracted modules.
check_lone_archive() {
    local jadgen=$1 where=$2
    local folder=$scratch/lone-$where
    make_lone_archive "$folder"
    local output status=0
    output=$(cd "$scratch" && "$jadgen" "$folder" 2>"$scratch/jadgen.err") || status=$?
    if ((status != 0)) || [[ $output != "在文件夹【$folder/Demo】下生成jad文件成功" ]] || [[ -s $scratch/jadgen.err ]]; then
        fail "$where: jadgen on a lone archive exited $status, said '$output' and '$(cat "$scratch/jadgen.err")'"
        return
    fi
    for file in Demo.jad Demo.cod Demo-1.cod; do
        [[ -f $folder/Demo/$file ]] || fail "$where: jadgen left no Demo/$file"
    done
    grep -qx 'RIM-COD-Size-1: 70000' "$folder/Demo/Demo.jad" || fail "$where: the descriptor misses Demo-1.cod's size"
}

check_version() {
    local jadgen=$1 where=$2 answer
    answer=$("$jadgen" --version) || true
    [[ $answer == "jadgen (Moltravik) $version" ]] || fail "$where: jadgen --version said '$answer'"
}

# The dialog has no way out but its buttons: on the offscreen platform it
# must start and still be showing after a few seconds, having said nothing.
check_dialog_starts() {
    local moltravik=$1 where=$2 status=0
    mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
    XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen timeout 3 "$moltravik" >/dev/null 2>"$scratch/moltravik.err" || status=$?
    ((status == 124)) || fail "$where: moltravik ended with status $status: $(cat "$scratch/moltravik.err")"
    [[ -s $scratch/moltravik.err ]] && fail "$where: moltravik said: $(cat "$scratch/moltravik.err")"
    return 0
}

echo "== cmake --install into a temporary prefix"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
diff <(expected_layout "$libdir") <(actual_layout "$prefix") >"$scratch/layout.diff" ||
    fail "the installed layout differs from the expected one:"$'\n'"$(cat "$scratch/layout.diff")"
for program in jadgen moltravik; do
    [[ -L $prefix/bin/$program ]] || continue
    [[ $(readlink -f "$prefix/bin/$program") == "$prefix/$libdir/moltravik/$program" ]] ||
        fail "bin/$program does not lead to $libdir/moltravik/$program"
done
check_version "$prefix/bin/jadgen" "install"
PATH=$prefix/bin:/usr/bin:/bin check_lone_archive jadgen "install"
((with_dialog)) && check_dialog_starts "$prefix/bin/moltravik" "install"

echo "== the manual pages"
help=$("$prefix/bin/jadgen" --help)
help_options=$(grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u)
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $(basename "$page") failed"
    [[ -z $warnings ]] || fail "man -l $(basename "$page") warns:"$'\n'"$warnings"
done
manual=$(MANWIDTH=200 man -l "$prefix/share/man/man1/jadgen.1.gz" 2>/dev/null)
completion=$prefix/share/bash-completion/completions/jadgen
for option in $help_options; do
    grep -qe "$option\b" <<<"$manual" || fail "the manual page does not name $option of jadgen --help"
    grep -qe "$option\b" "$completion" || fail "the completion does not offer $option of jadgen --help"
done
for subcommand in generate check serve batch; do
    grep -qE "^ +jadgen \[?$subcommand\b" <<<"$manual" || fail "the manual's synopsis lacks $subcommand"
done
for section in SYNOPSIS COMMANDS OPTIONS OUTPUT 'EXIT STATUS' EXAMPLES; do
    grep -qx "$section" <<<"$manual" || fail "the manual page has no $section section"
done

echo "== the bash completion"
completion_dir=$scratch/completion
mkdir -p "$completion_dir/Demo" && touch "$completion_dir/notes.txt"
# The words that completing LINE offers in the completion folder, sorted,
# on one line.
completions() {
    bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        cd "$2"
        line=$3
        COMP_LINE=$line COMP_POINT=${#line}
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _jadgen jadgen "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | xargs' _ "$completion" "$completion_dir" "$1"
}
while IFS='|' read -r line expected; do
    offered=$(completions "$line")
    [[ $offered == "$expected" ]] || fail "completing '$line' offers '$offered', not '$expected'"
done <<'EOF'
jadgen |Demo batch check generate serve
jadgen ch|check
jadgen --|--app-version --description --from-cod --help --lang --name --sha1 --vendor --version
jadgen --lang |en zh
jadgen --lang=|en zh
jadgen --lang en |Demo batch check generate serve
jadgen --lang=en check --|--help --lang
jadgen --lang en batch --o|--overwrite
jadgen --name |
jadgen --vendor=|
jadgen generate --s|--sha1
jadgen Demo |Demo
jadgen check -|--help --lang -h
jadgen check |Demo
jadgen serve --|--bind --help --lang --port
jadgen serve --port |
jadgen batch -|--from-cod --help --lang --overwrite --report --sha1 -h -j
jadgen batch --report |Demo notes.txt
jadgen batch -j |
EOF

echo "== the AppStream metainfo"
if ((with_dialog)); then
    appstreamcli validate --no-net "$prefix/share/metainfo/io.github.moltravik.Moltravik.metainfo.xml" \
        >"$scratch/appstream.out" 2>&1 || fail "appstreamcli validate:"$'\n'"$(cat "$scratch/appstream.out")"
    # The metainfo with the desktop entry it launches, as a software centre reads them.
    appstreamcli validate-tree --no-net "$prefix" >"$scratch/appstream.out" 2>&1 ||
        fail "appstreamcli validate-tree:"$'\n'"$(cat "$scratch/appstream.out")"
fi

echo "== cpack -G DEB"
rm -f "$build"/moltravik_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.out" 2>&1) || fail "cpack:"$'\n'"$(cat "$scratch/cpack.out")"
arch=$(dpkg --print-architecture)
deb=$build/moltravik_${version}_$arch.deb
if [[ ! -f $deb ]]; then
    fail "no $deb; cpack made: $(cd "$build" && echo ./*.deb)"
else
    contents=$(dpkg-deb -c "$deb" | awk '{type = substr($1, 1, 1); if (type != "d") print substr($6, 3), (type == "-" ? "f" : type)}' | sort)
    diff <(expected_layout "$libdir" | sed 's|^|usr/|') <(echo "$contents") >"$scratch/contents.diff" ||
        fail "the package's contents differ from the expected ones:"$'\n'"$(cat "$scratch/contents.diff")"
    [[ $(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/jadgen" {print $8}') == "../$libdir/moltravik/jadgen" ]] ||
        fail "the package's /usr/bin/jadgen does not lead to ../$libdir/moltravik/jadgen"
    for field in Package:moltravik Version:"$version" Architecture:"$arch"; do
        [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] || fail "the package's ${field%%:*} is not ${field#*:}"
    done
    # Depends as dpkg-shlibdeps finds them: the C and C++ run times, zlib
    # for UNZDLL.DLL, Qt for the dialog, each with the version it needs.
    depends=$(dpkg-deb -f "$deb" Depends)
    needed=(libc6 libstdc++6 zlib1g)
    ((with_dialog)) && needed+=(libqt6widgets6)
    for library in "${needed[@]}"; do
        grep -qE "(^|, )${library//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $library: '$depends'"
    done

    echo "== the package on this system"
    if ! apt-get install -s -q "$deb" >"$scratch/apt.out" 2>&1 || ! grep -q '^Inst moltravik ' "$scratch/apt.out"; then
        fail "apt-get would not install the package:"$'\n'"$(cat "$scratch/apt.out")"
    fi
    if (($(id -u) == 0)); then
        dpkg --dry-run -i "$deb" >"$scratch/dpkg.out" 2>&1 || fail "dpkg --dry-run -i:"$'\n'"$(cat "$scratch/dpkg.out")"
    fi
    unpacked=$scratch/unpacked
    dpkg-deb -x "$deb" "$unpacked"
    check_version "$unpacked/usr/bin/jadgen" "unpacked"
    check_lone_archive "$unpacked/usr/bin/jadgen" "unpacked"
    ((with_dialog)) && check_dialog_starts "$unpacked/usr/bin/moltravik" "unpacked"

    if ((system_install)); then
        if (($(id -u) != 0)); then
            echo "-- the system install needs root: skipped"
        elif dpkg-query -W -f='${Status}' moltravik 2>/dev/null | grep -q installed || [[ -e /usr/bin/jadgen ]]; then
            echo "-- moltravik or a jadgen is installed on this system already: system install skipped"
        else
            echo "== apt-get install of the package, then its removal"
            system_installed=1
            if DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$scratch/apt.out" 2>&1; then
                [[ $(command -v jadgen) == /usr/bin/jadgen ]] || fail "system: jadgen is not /usr/bin/jadgen"
                check_version jadgen "system"
                check_lone_archive jadgen "system"
                [[ $(man -w jadgen) == /usr/share/man/man1/jadgen.1.gz ]] || fail "system: man does not find jadgen(1)"
                bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
                    _completion_loader jadgen; complete -p jadgen' 2>/dev/null | grep -q ' -F _jadgen jadgen$' ||
                    fail "system: bash-completion does not load the completion of jadgen"
                ((with_dialog)) && check_dialog_starts moltravik "system"
            else
                fail "apt-get install:"$'\n'"$(cat "$scratch/apt.out")"
            fi
            DEBIAN_FRONTEND=noninteractive apt-get purge -y -q moltravik >"$scratch/apt.out" 2>&1 ||
                fail "apt-get purge:"$'\n'"$(cat "$scratch/apt.out")"
            system_installed=0
            for left in /usr/bin/jadgen /usr/bin/moltravik /usr/lib/moltravik; do
                [[ ! -e $left && ! -L $left ]] || fail "system: $left is left after the removal"
            done
        fi
    fi
fi

if ((failures > 0)); then
    echo "test-package: $failures check(s) failed"
    exit 1
fi
echo "test-package: all passed"
