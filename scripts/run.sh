#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser. Arguments go to the browser
# (for example an address). Without a display it runs under Xvfb, saves a screenshot once
# the first page has loaded, prints where it is, and ends the browser, its engine helpers
# and Xvfb before it returns; it fails when no screenshot was made.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build run

source scripts/configure.sh
configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_TESTS=OFF -DQB_UNITY=ON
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
# xvfb-run starts Xvfb and the browser, which starts the engine's helper processes: in a
# session of their own, one signal to the group ends all of them.
setsid xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" "$browser" "$@" &
pid=$!
# The live processes of that session (a process that has ended but was not collected yet
# does not count).
session_left() { ps -o pid=,stat= -s "$pid" 2>/dev/null | awk '$2 !~ /^Z/ { print $1 }'; }
stop_all() {
  kill -TERM -- "-$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    [ -n "$(session_left)" ] || break
    sleep 0.1
  done
  left="$(session_left)"
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The picture is written in place: it is complete once its last chunk (IEND) is there.
complete() {
  [ -s "$shot" ] || return 1
  case "$(tail -c 12 "$shot" | tr -d '\0')" in *IEND*) return 0 ;; *) return 1 ;; esac
}
for _ in $(seq 1 240); do
  complete && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if complete; then
  echo "Screenshot of the running browser: $shot"
elif kill -0 "$pid" 2>/dev/null; then
  echo "The browser did not show its first page within two minutes." >&2
else
  echo "The browser ended before it showed its first page." >&2
fi
stop_all
trap - EXIT
complete
