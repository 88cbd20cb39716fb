#!/usr/bin/env bash
# Builds a release tree and runs every benchmark in it. Each benchmark prints one table: its
# figures beside a peer doing the same work (the same requests, files or rows, counted on both
# sides; whole processes against whole processes; processor time against processor time and wall
# time against wall time), or "no peer" where none can be fair, as the median of alternating runs
# with the least beside it, the ratio and the goal. Benchmarks run inside a private network
# namespace, so what they send stays on its loopback.
#   scripts/bench.sh                 every benchmark
#   scripts/bench.sh NAME...         only these (e.g. netmgr_startup_bench)
# Extra Google Benchmark options go in BENCH_ARGS (e.g. BENCH_ARGS=--benchmark_filter=Save).
set -uo pipefail
source "$(dirname "$0")/common.sh"
"$TOP/scripts/deps.sh" || exit 1
BUILD=${BUILD:-$TOP/build-release}
mkdir -p "$BUILD"
configure_clang "$BUILD" -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=ON -DORV_SANITIZE=OFF || exit 1
cmake --build "$BUILD" -j "$JOBS" || exit 1

# Every benchmark of the tree (each has a goal): the orv_bench calls of its CMakeLists.txt files.
# A whole run runs each of them; one that was not built is named and fails the run.
benches=("$@")
failed=()
if [ ${#benches[@]} -eq 0 ]; then
  while IFS= read -r b; do
    if [ -x "$BUILD/bench/$b" ]; then benches+=("$b"); else failed+=("$b (not built)"); fi
  done < <(find "$TOP" -path "$TOP/build*" -prune -o -name CMakeLists.txt -print0 |
    xargs -0 grep -hoE 'orv_bench\([A-Za-z0-9_]+' | sed 's/^orv_bench(//' | sort -u)
fi
[ ${#benches[@]} -gt 0 ] || { echo "bench: no benchmark was built (is Google Benchmark installed?)"; exit 1; }

export QT_QPA_PLATFORM=offscreen
for b in "${benches[@]}"; do
  echo
  echo "=== $b"
  # shellcheck disable=SC2086
  "$TOP/tests/support/netns-run" "$BUILD/bench/$b" ${BENCH_ARGS:-}
  rc=$?
  case $rc in
    0) ;;
    3) failed+=("$b (a goal not met)") ;;
    *) failed+=("$b (exit $rc)") ;;
  esac
done
echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "bench: ${#benches[@]} benchmarks ran; every goal met"
else
  echo "bench: ${#benches[@]} benchmarks ran; see: ${failed[*]}"
  exit 1
fi
