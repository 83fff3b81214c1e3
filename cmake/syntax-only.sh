#!/bin/sh
# Compiler launcher of the include check: runs the compile command for its syntax only and
# leaves an empty object file behind for the build tool. A compiler cache may come first.
out=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out="$a"
  prev="$a"
done
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : >"$out"
