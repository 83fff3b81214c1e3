#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser. Arguments go to the browser
# (for example an address). Without a display it runs under Xvfb, saves a screenshot once
# the first page has loaded, prints where it is, and closes the browser.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run

# A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_TESTS=OFF >/dev/null
cmake --build build --target QuorvaneBrowser -j"$(nproc)"

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qb-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
browser=build/bin/QuorvaneBrowser

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$browser" "$@"
fi

shot="$PWD/build/screenshot.png"
rm -f "$shot"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
export QUORVANE_SCREENSHOT="$shot"
echo "No display: starting the browser under Xvfb."
xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" "$browser" "$@" &
pid=$!
for _ in $(seq 1 120); do
  [ -s "$shot" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
if [ -s "$shot" ]; then
  echo "Screenshot of the running browser: $shot"
else
  echo "The browser did not show its first page within two minutes." >&2
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ -s "$shot" ]
