#!/usr/bin/env bash
# Sourced by the set-up scripts: configure_tree FOLDER [cmake arguments] configures a build
# folder with Ninja and, where the machine has one, a compiler cache. A folder that an
# earlier version configured with another generator is configured afresh; its bin/ (with
# the database a run of the browser wrote) stays.
configure_tree() {
  local tree="$1"
  shift
  local cache="$tree/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
    rm -rf "$cache" "$tree/CMakeFiles"
  fi
  local launcher=()
  # A compiler cache makes rebuilds of other checkouts cheap.
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$tree" -G Ninja "${launcher[@]}" "$@" >/dev/null
}
