#!/usr/bin/env bash
# Runs each test binary of a build once whole and once whole in a shuffled order, every test
# of it in one process, as CTest (one process per test) never does: a test that leaves
# something behind for the tests after it fails here. The shuffled runs print their seed; the
# same order comes back with BINARY --gtest_shuffle --gtest_random_seed=SEED.
# Usage: scripts/whole-runs.sh [BUILD-FOLDER] [SEED]   (build and a random seed by default)
set -uo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
seed="${2:-$((RANDOM % 99999 + 1))}"
echo "whole runs of $folder/*_tests, shuffled with seed $seed"
failed=()
for binary in "$folder"/*_tests; do
    for order in "" "--gtest_shuffle --gtest_random_seed=$seed"; do
        # shellcheck disable=SC2086 # the order is two words or none
        if ! "$binary" --gtest_brief=1 $order; then
            failed+=("$binary $order")
        fi
    done
done
if [ ${#failed[@]} -gt 0 ]; then
    printf 'failed whole: %s\n' "${failed[@]}"
    exit 1
fi
