#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program. Arguments go to the program.
# The program runs in the caller's folder (a picture's relative path is the caller's), and
# standard output carries only the program's own output: the build talks on standard error,
# and never reads the script that may be piped in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$root"
    scripts/install-deps.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target noctavo
) </dev/null >&2
exec "$root/build/noctavo" "$@"
