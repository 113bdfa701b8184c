#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs them.
# Usage: scripts/fuzz.sh NAME [SECONDS]
#   NAME: SettingsReaderFuzz, CurvePointFuzz, KeyComboFuzz, HashidsFuzz or ConsoleLineFuzz
#   SECONDS: how long to run (60 by default). A finding stops the run and leaves its input
#   in build-fuzz/ as crash-*; the corpus grows in build-fuzz/corpus/NAME.
# Usage: scripts/fuzz.sh replay
#   Builds every target and runs each once over its seeds, without fuzzing (what CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: scripts/fuzz.sh NAME [SECONDS] | scripts/fuzz.sh replay}"
if [ "$name" = replay ]; then
    targets=$(ls fuzz/seeds)
else
    [ -d "fuzz/seeds/$name" ] || { echo "no fuzz target $name (see fuzz/)"; exit 2; }
    targets="$name"
fi
scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086 # one word a target
cmake --build --preset fuzz --target $targets
if [ "$name" = replay ]; then
    for target in $targets; do
        # -runs=0: each seed runs once and nothing new is tried.
        "build-fuzz/$target" -runs=0 "fuzz/seeds/$target"
    done
    exit 0
fi
seconds="${2:-60}"
corpus="build-fuzz/corpus/$name"
mkdir -p "$corpus"
cp -n "fuzz/seeds/$name"/* "$corpus"/
cd build-fuzz
"./$name" "corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
