#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: all tests under a
# virtual display, then the core tests once more under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run test

# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

jobs="$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qb-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

cmake -S . -B build "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
# -noreset: Xvfb otherwise regenerates whenever its last client leaves, and a test that
# connects in that instant fails with "could not connect to display".
(cd build && xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp -noreset" \
  ctest --output-on-failure -j"$jobs" --timeout 600)

cmake -S . -B build-asan "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DQB_CORE_ONLY=ON -DQB_SANITIZE=ON -DQB_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -L core)
