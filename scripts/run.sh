#!/bin/sh
# Sets up the machine, builds, and opens the Quennow window with any FILEs given.
# On a machine already set up and a tree already built this costs well under
# a second before the window opens: apt is asked only for what is missing,
# and a configured build tree is only brought up to date (ninja does nothing
# when nothing changed; cmake runs again by itself when a CMakeLists changed).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
# Only what building and running need: the tests' tools come with scripts/test.sh.
"$here/scripts/setup-debian.sh" run
if [ -f "$here/build/release/build.ninja" ]; then
  # A tree scripts/test.sh configured builds its tests too; only the window is needed here.
  cmake --build "$here/build/release" --target quennow >/dev/null
else
  "$here/scripts/build.sh" "$here/build/release" -DQUENNOW_TESTS=OFF -DQUENNOW_BENCH=OFF >/dev/null
fi
exec "$here/build/release/window/quennow" "$@"
