#!/usr/bin/env bash
# Installs what is needed, builds the suite and its tests once (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the libraries instrumented for libFuzzer), lays out an installation,
# runs all fuzz targets within one time budget (FUZZ_BUDGET seconds, 180 by default), then every
# test, in parallel, and prints the time of each phase. Pass CTest arguments to narrow it, e.g.:
# scripts/test.sh -L devlib (a narrowed run does not fuzz).
set -euo pipefail
source "$(dirname "$0")/common.sh"
trap phase_report EXIT
BUILD=${BUILD:-$TOP/build-test}

phase deps
"$TOP/scripts/deps.sh"

phase configure
configure_test "$BUILD"

phase build
cmake --build "$BUILD" -j "$JOBS"
"$TOP/scripts/install.sh" "$BUILD" "$BUILD/root"

if [ "${ORV_SKIP_FUZZ:-0}" != 1 ] && [ $# -eq 0 ]; then
  phase fuzz
  "$TOP/fuzz/run-all.sh" "$BUILD" "${FUZZ_BUDGET:-180}"
fi

phase tests
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# The tests spend much of their time waiting on agents, timers and the programs they start: two
# at a time per core keep the cores busy (on two cores, 21 minutes instead of 31).
ctest --output-on-failure -j "${TEST_JOBS:-$((JOBS * 2))}" "$@"
