#!/usr/bin/env bash
# The newcomer's set-up, timed from clean clones. Prints figures; it is not a test.
#
#   bash bench/setup_bench.sh [--ref REF] [--work DIR] [--keep]
#
# Clones REF (default HEAD) of this repository twice into DIR (default a scratch folder) and
# times, each from its own clean clone:
#   run    ./scripts/run.sh: packages, build, first page, screenshot
#   test   ./scripts/test.sh: packages, build, every test, the sanitizer pass
# then, in the test clone:
#   ctest  the tests alone, as the test command runs them under a virtual display
#   touch src/common/Log.cpp, then src/browser/ui/TabManager.h, and rebuild everything the
#          test command builds: wall time, compiles and links.
# Packages missing on the machine are installed by whichever command comes first, so on a
# machine that has them both commands show the build and the tests only.
set -euo pipefail
# One compound command: bash reads it whole before running it, so editing this file during
# a run of half an hour does not change the run.
{
here="$(cd "$(dirname "$0")/.." && pwd)"
ref="HEAD"
work=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --ref) ref="$2"; shift ;;
    --work) work="$2"; shift ;;
    --keep) keep=1 ;;
    *) echo "setup_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[ -n "$work" ] || work="$(mktemp -d /tmp/qb-setup-bench.XXXXXX)"
mkdir -p "$work"
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
commit="$(git -C "$here" rev-parse --short "$ref")"
# A fresh machine has no compiler cache.
export CCACHE_DISABLE=1

clone() {
  rm -rf "$1"
  git clone --quiet --no-local "$here" "$1"
  git -C "$1" checkout --quiet "$commit"
}
# Seconds since the epoch with a fraction.
now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
mmss() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }

# Rows go to a file as they come: a long run that stops half-way keeps what it measured.
table="$work/table.md"
: >"$table"
row() { printf '| %s | %s |\n' "$1" "$2" | tee -a "$table" >&2; }

echo "Set-up bench of $commit in $work" >&2

clone "$work/run"
t0="$(now)"
(cd "$work/run" && ./scripts/run.sh) >"$work/run.log" 2>&1 || { echo "run.sh failed, see $work/run.log" >&2; keep=1; exit 1; }
t1="$(now)"
row '`./scripts/run.sh` (packages, build, first page, screenshot)' "$(mmss "$(secs "$t0" "$t1")")"
rm -rf "$work/run"

clone "$work/test"
t0="$(now)"
(cd "$work/test" && ./scripts/test.sh) >"$work/test.log" 2>&1 || { echo "test.sh failed, see $work/test.log" >&2; keep=1; exit 1; }
t1="$(now)"
row '`./scripts/test.sh` (packages, build, every test, sanitizer pass)' "$(mmss "$(secs "$t0" "$t1")")"
count="$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$work/test.log" | head -1 | grep -Eo '[0-9]+$' || true)"

# The tests alone, as test.sh runs them.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qb-runtime.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"
t0="$(now)"
(cd "$work/test/build" && xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp -noreset" \
  ctest -j"$(nproc)" --timeout 600) >"$work/ctest.log" 2>&1 || true
t1="$(now)"
row "the ${count:-?} tests alone (\`ctest -j$(nproc)\` under Xvfb)" "$(secs "$t0" "$t1") s"

# What the test command builds, built as it builds it.
rebuild() {
  local file="$1" log="$work/rebuild-$(basename "$1").log" t0 t1 compiles links
  touch "$work/test/$file"
  t0="$(now)"
  (cd "$work/test" && ./scripts/test.sh --build-only) >"$log" 2>&1
  t1="$(now)"
  compiles="$(grep -c 'Building CXX object' "$log" || true)"
  checks="$(grep -c 'Building CXX object .*_includes\.dir' "$log" || true)"
  links="$(grep -cE 'Linking CXX (executable|shared|static|module)' "$log" || true)"
  row "touch \`$file\`, rebuild everything the test command builds" \
    "$compiles compiles ($checks of them syntax checks), $links links, $(mmss "$(secs "$t0" "$t1")")"
}
rebuild src/common/Log.cpp
rebuild src/browser/ui/TabManager.h

echo
echo "Set-up of $commit, $(nproc) cores, $(date -u +%Y-%m-%d):"
echo
echo "| command | time |"
echo "| --- | ---: |"
cat "$table"
exit
}
