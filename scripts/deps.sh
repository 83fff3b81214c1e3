#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purposes (build, run, test).
# Idempotent: with everything present it only checks and returns.
set -euo pipefail

build=(cmake ninja-build mold g++ make pkg-config libarchive-dev dpkg-dev qtbase5-dev qtwebengine5-dev libqt5webkit5-dev qtmultimedia5-dev
       libqt5x11extras5-dev libx11-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev libgumbo-dev
       libqt5svg5-dev qtwebengine5-dev-tools)
run=(fonts-noto-cjk xvfb xauth xfonts-base x11-apps imagemagick libqt5multimedia5-plugins
     gstreamer1.0-plugins-base xdg-utils)
test=(libgtest-dev libgmock-dev googletest libcpp-httplib-dev libbenchmark-dev openssl sqlite3 curl time)

want=()
for purpose in "$@"; do
  case "$purpose" in
    build) want+=("${build[@]}") ;;
    run) want+=("${run[@]}") ;;
    test) want+=("${test[@]}") ;;
    *) echo "deps.sh: unknown purpose $purpose" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
