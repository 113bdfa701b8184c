#!/usr/bin/env bash
# Runs each test binary of a build once whole and once whole in a shuffled order, every test
# of it in one process, as CTest (one process per test) never does: a test that leaves
# something behind for the tests after it fails here. The runs go side by side, as many at once
# as there are cores (each test process keeps its files in a folder of its own); a failed run
# prints its output. The shuffled runs use one seed, printed first; the same order comes back
# with BINARY --gtest_shuffle --gtest_random_seed=SEED.
# Usage: scripts/whole-runs.sh [BUILD-FOLDER] [SEED]   (build and a random seed by default)
set -uo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
seed="${2:-$((RANDOM % 99999 + 1))}"
if ! compgen -G "$folder/*_tests" >/dev/null; then
    echo "no test binaries in $folder: build them first (scripts/test.sh)" >&2
    exit 1
fi
echo "whole runs of $folder/*_tests, shuffled with seed $seed"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One run: the binary with its order's flags; its output only when it fails.
run() {
    local binary=$1 log=$2
    shift 2
    if ! "$binary" --gtest_brief=1 "$@" >"$log" 2>&1; then
        cat "$log"
        echo "failed whole: $binary $*"
        return 1
    fi
}

status=0
running=0
for binary in "$folder"/*_tests; do
    name=$(basename "$binary")
    for order in whole shuffled; do
        if [ "$running" -ge "$(nproc)" ]; then
            wait -n || status=1
            running=$((running - 1))
        fi
        if [ "$order" = whole ]; then
            run "$binary" "$logs/$name.$order" &
        else
            run "$binary" "$logs/$name.$order" --gtest_shuffle --gtest_random_seed="$seed" &
        fi
        running=$((running + 1))
    done
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
[ "$status" -eq 0 ] && echo "every binary passed whole and shuffled"
exit "$status"
