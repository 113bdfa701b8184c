#!/usr/bin/env bash
# Installs what is missing, builds the optimised program, and runs it. Arguments go to the
# program. The program comes from the release build (build-release, which the benchmarks
# share): the default build, which the tests use, is unoptimised and several times slower
# on every key press and frame.
# The program runs in the caller's folder (a picture's relative path is the caller's), and
# standard output carries only the program's own output: the build talks on standard error,
# and never reads the script that may be piped in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$root"
    scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target noctavo
) </dev/null >&2
exec "$root/build-release/noctavo" "$@"
