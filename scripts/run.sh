#!/usr/bin/env bash
# Installs what is needed, builds the suite, lays out a default installation inside the build tree
# (build/root) and starts the network manager there.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$TOP/scripts/deps.sh"
BUILD=${BUILD:-$TOP/build}
mkdir -p "$BUILD"
configure_run "$BUILD" "$ORV_RUN_COMPILER" -DORV_TESTS=OFF -DORV_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"
ROOT=${ORV_ROOT:-$BUILD/root}
"$TOP/scripts/install.sh" "$BUILD" "$ROOT"
[ "${ORV_NO_START:-0}" = 1 ] && exit 0
for prog in orvanto51 Kelvrin Maskell Skylane vsm7421g vsm9000 vsm7422 Brantel; do
  if [ -x "$ROOT/bin/$prog" ]; then
    [ "$prog" = orvanto51 ] || echo "run: orvanto51 is not built yet; starting $prog instead"
    cd "$ROOT/bin"
    exec "./$prog" "$@"
  fi
done
echo "run: no program of the suite is built yet; the installation is laid out in $ROOT"
