#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: all tests under a
# virtual display, then the core tests once more under AddressSanitizer and UBSan.
# With --build-only it builds what the tests need and runs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1
bash scripts/deps.sh build run test
source scripts/configure.sh

jobs="$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qb-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_TESTS=ON -DQB_UNITY=ON
cmake --build build -j"$jobs"
# The Debian package, which its tests read.
cmake --build build --target deb >/dev/null
# The sanitizer tree: the core and its tests only, the core's sources one file at a time
# and without precompiled headers.
configure_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_CORE_ONLY=ON -DQB_SANITIZE=ON -DQB_TESTS=ON -DQB_BENCH=OFF \
  -DQB_PCH=OFF -DQB_UNITY=OFF -DQB_DEBUG_INFO=lines
if [ "$build_only" = 1 ]; then
  cmake --build build-asan -j"$jobs"
  exit 0
fi

# The tests of the window leave part of the processors idle while they wait on pages and
# timers: the sanitizer tree builds meanwhile, below them in priority.
asan_log="build-asan/build.log"
nice -n 19 cmake --build build-asan -j"$jobs" >"$asan_log" 2>&1 &
asan_build=$!
# -noreset: Xvfb otherwise regenerates whenever its last client leaves, and a test that
# connects in that instant fails with "could not connect to display".
status=0
(cd build && xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp -noreset" \
  ctest --output-on-failure -j"$jobs" --timeout 900) || status=$?
if ! wait "$asan_build"; then
  cat "$asan_log" >&2
  echo "The sanitizer tree did not build." >&2
  exit 1
fi
[ "$status" = 0 ] || exit "$status"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L core)
