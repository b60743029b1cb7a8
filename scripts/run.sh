#!/bin/sh
# Sets up the machine, builds, and opens the Quennow window with any FILEs given.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-debian.sh"
"$here/scripts/build.sh" "$here/build/release" >/dev/null
exec "$here/build/release/window/quennow" "$@"
