#!/usr/bin/env bash
# Installs what is needed, builds the suite and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, lays out an installation, runs the fuzz targets for a bounded time,
# then every test. Pass CTest arguments to narrow it, e.g.: scripts/test.sh -L devlib
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$TOP/scripts/deps.sh"
BUILD=${BUILD:-$TOP/build-test}
mkdir -p "$BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DORV_SANITIZE=ON
cmake --build "$BUILD" -j "$JOBS"
"$TOP/scripts/install.sh" "$BUILD" "$BUILD/root"

if [ "${ORV_SKIP_FUZZ:-0}" != 1 ] && [ $# -eq 0 ]; then
  FUZZ=${FUZZ_BUILD:-$TOP/build-fuzz}
  mkdir -p "$FUZZ"
  configure "$FUZZ" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON -DORV_TESTS=OFF -DORV_BENCH=OFF
  cmake --build "$FUZZ" -j "$JOBS" --target fuzz_all
  "$TOP/fuzz/run-all.sh" "$FUZZ" "${FUZZ_SECONDS:-30}"
fi

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" "$@"
