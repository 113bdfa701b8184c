#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/ with clang and runs it from its seed corpus.
# Usage: scripts/fuzz.sh NAME [SECONDS]
#   NAME: SettingsReaderFuzz, CurvePointFuzz, KeyComboFuzz, HashidsFuzz or ConsoleLineFuzz
#   SECONDS: how long to run (60 by default). A finding stops the run and leaves its input
#   in build-fuzz/ as crash-*; the corpus grows in build-fuzz/corpus/NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: scripts/fuzz.sh NAME [SECONDS]}"
seconds="${2:-60}"
[ -d "fuzz/seeds/$name" ] || { echo "no fuzz target $name (see fuzz/)"; exit 2; }
scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "$name"
corpus="build-fuzz/corpus/$name"
mkdir -p "$corpus"
cp -n "fuzz/seeds/$name"/* "$corpus"/
cd build-fuzz
"./$name" "corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
