#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Usage: scripts/test.sh [default|ci|sanitize|tsan]
#   ci: the default build with the benchmarks compiled; besides CTest, each test binary once
#   whole and once whole shuffled (scripts/whole-runs.sh); then the fuzz targets built with
#   clang and their seeds replayed (scripts/fuzz.sh replay)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
if [ "$preset" = ci ]; then
    scripts/whole-runs.sh build
    scripts/fuzz.sh replay
fi
