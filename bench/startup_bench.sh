#!/usr/bin/env bash
# Start-up time and memory of the browser. Prints figures; it is not a test.
#
#   bash bench/startup_bench.sh [build folder, default build] [--update]
#   bash bench/startup_bench.sh [build folder] --peers HARNESS [-n RUNS]
#   bash bench/startup_bench.sh [build folder] --restore HARNESS [-n RUNS]
#
# With --peers it measures side by side, in one run, with the shared start-up harness in the
# folder HARNESS (browser-peers.sh, serve.sh and bare-viewer/): the bare engine viewer (our
# floor), this browser and Falkon when it is installed, RUNS rounds (default 5) that take
# the three in turn, one and ten tabs each. It prints the medians and the ratios ours ÷ floor
# and ours ÷ Falkon: exec → onload of the page (all tabs), exec → window shown, and the PSS
# of all their processes. The harness serves the page from its own nginx on 127.0.0.1.
#
# With --restore it compares ten tabs restored from the page log (the offer at start-up,
# taken with a click on "是") with the same ten pages opened as tabs right after the start
# (the way the benchmarks open tabs by hand), RUNS rounds taking the two in turn. Both are
# timed from the browser's first request for one of the ten pages to the onload of the tab
# in view (the tenth) and to the onload of all ten, from the harness's server log. A third
# start restores the tenth page alone: how long the tab in view takes without the others,
# also timed from the click.
#
# With --update it instead starts the browser three times with one tab, each with another
# update root (QUORVANE_UPDATE_ROOT): one that answers at once with the browser's own
# version, one that accepts the connection and never answers, and one where nothing listens.
# The update check runs in the background, so the three times should agree within noise.
#
# Otherwise it serves a small page with python3's http.server on 127.0.0.1, copies the
# program folder (executable, dat/, res/) to a scratch folder with HomePage emptied, and
# starts the browser under Xvfb with the page as its argument. Two environment switches of
# the browser drive it:
#   QUORVANE_READY_FILE  written once every open tab has finished its first load;
#   QUORVANE_EXTRA_TABS  space-separated addresses opened in new tabs after the start page
#                        (used here for the run with ten tabs).
# Reported: milliseconds from exec until the first page has loaded, and the total PSS of
# the browser and all its engine helper processes (from /proc/*/smaps_rollup) with 1 and
# with 10 tabs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build"
mode="default"
harness=""
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --update) mode="update" ;;
    --peers) mode="peers"; harness="${2:-}"; shift ;;
    --restore) mode="restore"; harness="${2:-}"; shift ;;
    -n) runs="$2"; shift ;;
    *) build="$1" ;;
  esac
  shift
done
browser="$build/bin/QuorvaneBrowser"
[ -x "$browser" ] || { echo "Build the browser first: $browser is missing" >&2; exit 1; }

scratch="$(mktemp -d /tmp/qb-bench.XXXXXX)"
server_pid=""
silent_pid=""
browser_pid=""
cleanup() {
  [ -n "$browser_pid" ] && kill "$browser_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

if [ "$mode" = "peers" ]; then
  [ -x "$harness/browser-peers.sh" ] || [ -f "$harness/browser-peers.sh" ] ||
    { echo "--peers needs the folder of the start-up harness (browser-peers.sh, serve.sh, bare-viewer/)" >&2; exit 1; }
  harness="$(cd "$harness" && pwd)"
  results="$scratch/results"
  mkdir -p "$results" "$scratch/app"
  bash "$harness/bare-viewer/build.sh" "$scratch/bare-viewer" >/dev/null
  bash "$harness/serve.sh" start >/dev/null 2>&1
  cp "$browser" "$scratch/app/"
  cp -r "$build/bin/dat" "$build/bin/res" "$scratch/app/"
  sqlite3 "$scratch/app/dat/data.dat" "UPDATE qb_config SET cfg_value = '' WHERE cfg_key = 3; DELETE FROM qb_page_log;"
  cp "$scratch/app/dat/data.dat" "$scratch/pristine.dat"
  # The harness passes the addresses as arguments: the first is ours, the others become
  # extra tabs. Every run starts from the same data file, as a fresh profile would.
  cat > "$scratch/ours" <<SH
#!/bin/sh
cp "$scratch/pristine.dat" "$scratch/app/dat/data.dat"
first="\$1"; shift
QUORVANE_EXTRA_TABS="\$*" QUORVANE_UPDATE_ROOT="http://127.0.0.1:18080/no-update/" exec "$scratch/app/QuorvaneBrowser" "\$first"
SH
  chmod +x "$scratch/ours"
  peers="floor ours"
  command -v falkon >/dev/null && peers="$peers falkon"
  echo "Quorvane浏览器 beside its peers: $runs rounds, $(nproc) cores"
  for round in $(seq 1 "$runs"); do
    warmup=0
    [ "$round" = 1 ] && warmup=1
    for peer in $peers; do
      case "$peer" in
        floor) set -- "$scratch/bare-viewer" --engine webengine ;;
        ours) set -- "$scratch/ours" ;;
        falkon) set -- falkon ;;
      esac
      QBB_RESULTS="$results" bash "$harness/browser-peers.sh" -n 1 --warmup "$warmup" --tabs "1 10" \
        --label "$peer" "$@" >/dev/null 2>&1 || echo "round $round: $peer failed" >&2
    done
  done
  bash "$harness/serve.sh" stop >/dev/null 2>&1 || true
  [ -n "${QBB_KEEP:-}" ] && cp -r "$results" "$QBB_KEEP"
  cat "$results"/browser-*.csv | awk -F, -v peers="$peers" '
    { gsub(/"/, "", $1) }
    $1 == "label" || $4 != "ok" { next }
    { key = $1 SUBSEP $2; map[key] = map[key] " " $5; onload[key] = onload[key] " " $8; pss[key] = pss[key] " " $11 / 1024 }
    function med(s,   a, m, i, j, t) { m = split(s, a, " "); if (!m) return 0
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2 }
    function ratio(x, y) { return y ? sprintf("%.2f", x / y) : "-" }
    END {
      n = split(peers, list, " ")
      printf "%-8s %6s %12s %12s %10s\n", "", "tabs", "window ms", "onload ms", "PSS MiB"
      for (i = 1; i <= n; i++) for (t = 1; t <= 10; t += 9) {
        key = list[i] SUBSEP t
        m[list[i], t] = med(map[key]); o[list[i], t] = med(onload[key]); p[list[i], t] = med(pss[key])
        printf "%-8s %6d %12.0f %12.0f %10.1f\n", list[i], t, m[list[i], t], o[list[i], t], p[list[i], t]
      }
      printf "\nours / floor:  window %s, onload %s, PSS 1 tab %s, PSS 10 tabs %s\n",
        ratio(m["ours", 1], m["floor", 1]), ratio(o["ours", 1], o["floor", 1]),
        ratio(p["ours", 1], p["floor", 1]), ratio(p["ours", 10], p["floor", 10])
      if (index(peers, "falkon"))
        printf "ours / Falkon: window %s, onload %s, PSS 1 tab %s, PSS 10 tabs %s\n",
          ratio(m["ours", 1], m["falkon", 1]), ratio(o["ours", 1], o["falkon", 1]),
          ratio(p["ours", 1], p["falkon", 1]), ratio(p["ours", 10], p["falkon", 10])
    }'
  exit 0
fi

if [ "$mode" = "restore" ]; then
  [ -f "$harness/serve.sh" ] || { echo "--restore needs the folder of the start-up harness (serve.sh)" >&2; exit 1; }
  harness="$(cd "$harness" && pwd)"
  command -v xdotool >/dev/null || { echo "--restore needs xdotool" >&2; exit 1; }
  bash "$harness/serve.sh" start >/dev/null 2>&1
  access="${QBB_DIR:-/tmp/qb-bench}/nginx/logs/access.log"
  mkdir -p "$scratch/app" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  cp "$browser" "$scratch/app/"
  cp -r "$build/bin/dat" "$build/bin/res" "$scratch/app/"
  sqlite3 "$scratch/app/dat/data.dat" "UPDATE qb_config SET cfg_value = 'about:blank' WHERE cfg_key = 3;
    UPDATE qb_config SET cfg_value = '0' WHERE cfg_key = 2; DELETE FROM qb_page_log;"
  cp "$scratch/app/dat/data.dat" "$scratch/pristine.dat"
  display=":$((90 + RANDOM % 50))"
  Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  silent_pid=$!
  export DISPLAY="$display" XDG_RUNTIME_DIR="$scratch/runtime"
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox --disable-gpu"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  # From the server log, in ms: the onload of the tenth tab and of the last tab after the
  # first request, and the onload of the tenth tab after the click (0 without a click): as
  # its beacon reached the server, and by the page's own clock (its request's arrival less
  # its time to the first byte, plus its time to onload), which leaves out what delays the
  # beacon itself after the onload.
  times_of() {
    awk -v run="run=$1&" -v clicked="${2:-0}" '
      function field(name) { return match($0, "[?&]" name "=[0-9]+") ? substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 2) : 0 }
      index($0, "/page.html?" run) { if (!first) first = $1; if ($0 ~ /tab=10[ "]/) request = $1 }
      index($0, "/beacon?" run) { last = $1; if (index($0, "tab=10&") || $0 ~ /tab=10[ "]/) { active = $1; ttfb = field("ttfb"); load = field("load") } }
      END { if (first && active && last) printf "%d %d %d %d\n", (active - first) * 1000, (last - first) * 1000,
        (clicked > 0 ? (active - clicked) * 1000 : 0), ((clicked > 0 && request) ? (request - clicked) * 1000 - ttfb + load : 0) }' "$access"
  }
  results="$scratch/restore.txt"
  : > "$results"
  echo "Ten tabs restored against ten tabs opened after the start: $runs rounds, $(nproc) cores"
  for round in $(seq 1 "$runs"); do
    for kind in restore alone hand; do
      token="r$round$kind$$"
      urls=()
      for i in $(seq 1 10); do urls+=("http://127.0.0.1:18080/page.html?run=$token&tab=$i"); done
      cp "$scratch/pristine.dat" "$scratch/app/dat/data.dat"
      rm -rf "$scratch/home"
      mkdir -p "$scratch/home"
      wanted=10
      # Alone: the tenth page restored by itself, into the tab that is already there, as the
      # restore of ten does with the tab in view.
      [ "$kind" = alone ] && { urls=("${urls[9]}"); wanted=1; }
      clicked=""
      if [ "$kind" != hand ]; then
        for url in "${urls[@]}"; do sqlite3 "$scratch/app/dat/data.dat" "INSERT INTO qb_page_log (url) VALUES ('$url');"; done
        HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
          QUORVANE_UPDATE_ROOT="http://127.0.0.1:18080/no-update/" "$scratch/app/QuorvaneBrowser" >/dev/null 2>&1 &
        browser_pid=$!
        # The offer "是否恢复上次访问记录？" is centred 115 pixels below the window's top edge,
        # with "是" just right of the middle.
        window=""
        for _ in $(seq 1 200); do
          window=$(xdotool search --onlyvisible --pid "$browser_pid" 2>/dev/null | head -1 || true)
          [ -n "$window" ] && break
          sleep 0.05
        done
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$window")"
        xdotool mousemove --sync $((X + WIDTH / 2 + 33)) $((Y + 137))
        clicked=$(date +%s.%N)
        xdotool click 1
      else
        HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
          QUORVANE_EXTRA_TABS="${urls[*]:1}" QUORVANE_UPDATE_ROOT="http://127.0.0.1:18080/no-update/" \
          "$scratch/app/QuorvaneBrowser" "${urls[0]}" >/dev/null 2>&1 &
        browser_pid=$!
      fi
      line=""
      for _ in $(seq 1 600); do
        [ "$(grep -c "/beacon?run=$token&" "$access" 2>/dev/null || true)" -ge "$wanted" ] && { line=$(times_of "$token" "$clicked"); break; }
        sleep 0.1
      done
      kill "$browser_pid" 2>/dev/null || true
      wait "$browser_pid" 2>/dev/null || true
      browser_pid=""
      if [ -n "$line" ]; then echo "$kind $line" >> "$results"; else echo "round $round: $kind did not load its tabs" >&2; fi
    done
  done
  bash "$harness/serve.sh" stop >/dev/null 2>&1 || true
  awk '
    { active[$1] = active[$1] " " $2; all[$1] = all[$1] " " $3; click[$1] = click[$1] " " $4; own[$1] = own[$1] " " $5 }
    function med(s,   a, m, i, j, t) { m = split(s, a, " "); if (!m) return 0
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (m % 2) ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2 }
    END {
      printf "%-8s %15s %11s %19s %19s\n", "", "tab in view ms", "all ten ms", "tab in view, click", "same, page clock"
      printf "%-8s %15.0f %11.0f %19.0f %19.0f\n", "restore", med(active["restore"]), med(all["restore"]), med(click["restore"]), med(own["restore"])
      printf "%-8s %15.0f %11.0f %19s %19s\n", "opened", med(active["hand"]), med(all["hand"]), "-", "-"
      printf "%-8s %15.0f %11s %19.0f %19.0f\n", "alone", med(active["alone"]), "-", med(click["alone"]), med(own["alone"])
      if (med(all["hand"])) printf "\nrestore / opened: tab in view %.2f, all ten %.2f\n",
        med(active["restore"]) / med(active["hand"]), med(all["restore"]) / med(all["hand"])
      if (med(click["alone"]) && med(own["alone"])) printf "tab in view after the click, restore of ten / alone: %.2f (beacon), %.2f (page clock)\n",
        med(click["restore"]) / med(click["alone"]), med(own["restore"]) / med(own["alone"])
    }' "$results"
  exit 0
fi

mkdir -p "$scratch/site" "$scratch/app" "$scratch/runtime" "$scratch/home"
chmod 700 "$scratch/runtime"
cat > "$scratch/site/index.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>基准页面</title></head>
<body><h1>Quorvane浏览器</h1><p>A small local page for the start-up benchmark.</p></body></html>
HTML
mkdir -p "$scratch/site/same"
printf '{"Version":"1.0.0.0","Info":""}' > "$scratch/site/same/ver.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done
page="http://127.0.0.1:$port/index.html"
# Never reach outside: by default the update manifest comes from the local site.
update_root="http://127.0.0.1:$port/same/"

cp "$browser" "$scratch/app/"
cp -r "$build/bin/dat" "$build/bin/res" "$scratch/app/"

export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$scratch/home/data"
export XDG_CONFIG_HOME="$scratch/home/config"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox --disable-gpu"

pss_of_tree() {
  local root=$1 total=0 pids=("$1") queue=("$1")
  while [ ${#queue[@]} -gt 0 ]; do
    local parent=${queue[0]}
    queue=("${queue[@]:1}")
    for child in $(ps -o pid= --ppid "$parent" 2>/dev/null); do
      pids+=("$child")
      queue+=("$child")
    done
  done
  for pid in "${pids[@]}"; do
    local kb
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "$total ${#pids[@]}"
}

run() {
  local tabs=$1 label=$2 extra="" ready="$scratch/ready-$1"
  for _ in $(seq 2 "$tabs"); do extra="$extra $page"; done
  sqlite3 "$scratch/app/dat/data.dat" "UPDATE qb_config SET cfg_value = '' WHERE cfg_key = 3; DELETE FROM qb_page_log;"
  rm -f "$ready"
  local start end
  start=$(date +%s%N)
  QUORVANE_READY_FILE="$ready" QUORVANE_EXTRA_TABS="$extra" QUORVANE_UPDATE_ROOT="$update_root" \
    xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" "$scratch/app/QuorvaneBrowser" "$page" >"$scratch/log-$tabs" 2>&1 &
  local wrapper=$!
  browser_pid=$wrapper
  for _ in $(seq 1 1200); do
    [ -s "$ready" ] && break
    sleep 0.05
  done
  end=$(date +%s%N)
  if [ ! -s "$ready" ]; then
    echo "tabs=$tabs: the pages did not load within a minute" >&2
    kill "$wrapper" 2>/dev/null || true
    return 1
  fi
  sleep 3
  local app_pid
  app_pid=$(pgrep -n -f "^$scratch/app/QuorvaneBrowser" || true)
  read -r pss processes < <(pss_of_tree "$app_pid")
  printf '%-22s loaded after %6d ms   PSS %8.1f MiB in %d processes\n' "$label" \
    $(((end - start) / 1000000)) "$(awk -v kb="$pss" 'BEGIN { print kb / 1024 }')" "$processes"
  kill "$app_pid" 2>/dev/null || true
  wait "$wrapper" 2>/dev/null || true
  browser_pid=""
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

if [ "$mode" = "update" ]; then
  echo "Quorvane浏览器 start-up with a dead update server ($(nproc) cores)"
  silent_port=$(free_port)
  # Accepts connections and never answers; ends by itself after ten minutes.
  python3 - "$silent_port" <<'PY' &
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen(16)
s.settimeout(600)
held = []
end = time.time() + 600
try:
    while time.time() < end:
        held.append(s.accept()[0])
except OSError:
    pass
PY
  silent_pid=$!
  run 1 "1 tab (cold)" >/dev/null || true
  update_root="http://127.0.0.1:$port/same/"
  run 1 "update answers"
  update_root="http://127.0.0.1:$silent_port/"
  run 1 "update never answers"
  update_root="http://127.0.0.1:$(free_port)/"
  run 1 "update unreachable"
  exit 0
fi

echo "Quorvane浏览器 start-up benchmark ($(nproc) cores)"
run 1 "1 tab (cold)"
run 1 "1 tab"
run 10 "10 tabs (all loaded)"
