#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only
# those that are missing. Usage: scripts/install-deps.sh run|test
set -euo pipefail

run_packages=(cmake ninja-build g++ make pkg-config zlib1g-dev nettle-dev nlohmann-json3-dev libgtest-dev
  qt6-base-dev qt6-l10n-tools fonts-wqy-zenhei fonts-wqy-microhei)
test_packages=("${run_packages[@]}" googletest clang libclang-rt-14-dev libfuzzer-14-dev
  zip unzip python3 hyperfine libbenchmark-dev dpkg-dev man-db appstream bash-completion
  g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32 xvfb xauth x11-utils imagemagick locales)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

# wine32 is an i386 package.
if [[ " ${wanted[*]} " == *" wine32 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for package in "${wanted[@]}"; do
  arch_package=$package
  [ "$package" = wine32 ] && arch_package=wine32:i386
  if ! dpkg-query -W -f='${Status}' "$arch_package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$arch_package")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# Wine takes the user's interface language from the process's locale only
# when the C library knows that locale: the tests run the Windows dialogs
# under a Chinese and an English one.
if [ "$1" = test ]; then
  for locale in zh_CN en_US; do
    if ! locale -a | grep -qix "$locale.utf-\?8"; then
      "${as_root[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
  done
fi
