#!/bin/sh
# Compiler launcher of the test folders' syntax checks (game_test_alone in
# cmake/GameTargets.cmake): runs the compile given (through the compiler
# cache when that comes first) for its syntax only, then leaves an empty
# object where the build looks for one.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
"$@" -fsyntax-only || exit
[ -n "$out" ] && : >"$out"
exit 0
