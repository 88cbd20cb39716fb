#!/usr/bin/env bash
# Builds a release tree and runs every benchmark in it. Each benchmark prints one table: its
# figures beside a peer doing the same work (the same requests, files or rows, counted on both
# sides; whole processes against whole processes; processor time against processor time and wall
# time against wall time), or "no peer" where none can be fair, as the median of alternating runs
# with the least beside it, the ratio and the goal (a goal against a peer holds the median of the
# ratios of the paired runs). A figure whose measurement failed (a run that failed or timed out, a
# difference of two runs at or below zero) shows "FAILED" and its reason, and fails the run; the
# figures after it are still measured. The closing summary names every failed figure with its
# reason and every goal not met with its value, each with its goal (with a peer or without one),
# and the script exits non-zero. Benchmarks run inside a private network namespace, so what they
# send stays on its loopback.
#   scripts/bench.sh                       every benchmark
#   scripts/bench.sh NAME...               only these (e.g. netmgr_startup_bench)
#   scripts/bench.sh --compilers [NAME...] also builds the same code with the other compiler (g++
#                                          beside clang++) and runs every benchmark in both trees in
#                                          turn, ending with a table of both compilers' figures
# The tree is the run build (configure_run in common.sh: the compiler and flags the users' build
# gets) with the benchmarks added. The output is the tables alone: the build's output, and each
# benchmark's own messages and those of the peers it runs, go to files the tables name.
# The files go to BENCH_LOGS (by default BUILD/bench-logs).
# Extra Google Benchmark options go in BENCH_ARGS (e.g. BENCH_ARGS=--benchmark_filter=Save).
set -uo pipefail
source "$(dirname "$0")/common.sh"
compilers=("$ORV_RUN_COMPILER")
if [ "${1:-}" = --compilers ]; then
  shift
  compilers+=("$(other_compiler "$ORV_RUN_COMPILER")")
fi
BUILD=${BUILD:-$TOP/build-release}
LOGS=${BENCH_LOGS:-$BUILD/bench-logs}
mkdir -p "$LOGS"
"$TOP/scripts/deps.sh" >"$LOGS/deps.log" 2>&1 || { echo "bench: deps.sh failed; see $LOGS/deps.log"; exit 1; }

# The tree of each compiler: the run compiler's in BUILD, the other's beside it (or in BUILD_OTHER).
tree_of() { [ "$1" = "$ORV_RUN_COMPILER" ] && echo "$BUILD" || echo "${BUILD_OTHER:-$BUILD-$1}"; }
for c in "${compilers[@]}"; do
  dir=$(tree_of "$c")
  log=$LOGS/build-$c.log
  if ! { configure_run "$dir" "$c" -DORV_TESTS=OFF -DORV_BENCH=ON -DORV_SANITIZE=OFF &&
    cmake --build "$dir" -j "$JOBS"; } >"$log" 2>&1; then
    echo "bench: the $c build failed; see $log"
    exit 1
  fi
  echo "bench: built with $(compiler_version "$dir") ($(build_flags "$dir")) in $dir; its output: $log"
done
# The builds leave gigabytes of written files that the kernel would write back while the first
# benchmarks run (the first one's processor figures came out a fifth higher than in a rerun on the
# quiet machine): they are written now, before anything is timed.
sync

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
# With two builds, each benchmark's second run finds the caches and the page cache warm from the
# first: the builds take turns going first.
turn=0
for b in "${benches[@]}"; do
  order=("${compilers[@]}")
  if [ ${#compilers[@]} -eq 2 ] && [ $((turn % 2)) -eq 1 ]; then
    order=("${compilers[1]}" "${compilers[0]}")
  fi
  turn=$((turn + 1))
  for c in "${order[@]}"; do
    dir=$(tree_of "$c")
    out=$LOGS/$b.$c.log
    echo
    echo "=== $b ($c build; its own and its peers' messages: $out)"
    rm -f "$LOGS/$b.$c.figures" "$LOGS/$b.$c.failures"
    # shellcheck disable=SC2086
    ORV_BENCH_FIGURES=$LOGS/$b.$c.figures ORV_BENCH_FAILURES=$LOGS/$b.$c.failures \
      "$TOP/tests/support/netns-run" "$dir/bench/$b" ${BENCH_ARGS:-} 2>"$out"
    rc=$?
    # Only the run compiler's tree is held to the goals; the other's figures are for comparing.
    [ "$c" = "$ORV_RUN_COMPILER" ] || continue
    # What failed or missed its goal: each figure with its reason, as the benchmark recorded it.
    reasons=""
    if [ -s "$LOGS/$b.$c.failures" ]; then
      reasons=$(awk -F'\t' '{ printf "%s%s: %s", (NR > 1 ? "; " : ""), $2, $3 }' "$LOGS/$b.$c.failures")
    fi
    case $rc in
      0) [ -z "$reasons" ] || failed+=("$b (exit 0, yet: $reasons)") ;;
      2) failed+=("$b (failed: ${reasons:-no reason recorded; see $out})") ;;
      3) failed+=("$b (${reasons:-a goal not met; see $out})") ;;
      *) failed+=("$b (exit $rc${reasons:+: $reasons}; see $out)") ;;
    esac
  done
done

if [ ${#compilers[@]} -eq 2 ]; then
  a=${compilers[0]} b=${compilers[1]}
  echo
  echo "=== the same code built with both compilers: the medians of each figure, and $a / $b"
  echo "    (times and counts of our side; a ratio under 1 is the $a build doing better where less is better."
  echo "    A figure \"against\" a peer is our side's ratio to the peer timed in the same run, as its goal holds it:"
  echo "    the builds run minutes apart, the machine's speed can change between them, and it cancels out of these."
  echo "    \"failed\": the figure's measurement failed in that build, its reason in the build's table.)"
  printf '%-34s %-72s %12s %12s %7s\n' benchmark figure "$a" "$b" "$a/$b"
  for bench in "${benches[@]}"; do
    [ -f "$LOGS/$bench.$a.figures" ] || continue
    awk -F'\t' -v other="$LOGS/$bench.$b.figures" '
      BEGIN { while ((getline line < other) > 0) { split(line, f, "\t"); theirs[f[1] "\t" f[2]] = f[3] } }
      {
        key = $1 "\t" $2
        # A figure whose measurement failed is recorded as "failed" and its reason.
        known = (key in theirs) && theirs[key] != "failed"
        t = !(key in theirs) ? sprintf("%12s", "-") : known ? sprintf("%12.2f", theirs[key]) : sprintf("%12s", "failed")
        ours = $3 == "failed" ? sprintf("%12s", "failed") : sprintf("%12.2f", $3)
        r = ($3 != "failed" && known && theirs[key] != 0) ? sprintf("%7.2f", $3 / theirs[key]) : sprintf("%7s", "-")
        printf "%-34s %-72s %s %s %s %s\n", $1, substr($2, 1, 72), ours, t, r, ($3 == "failed" ? "" : $4)
      }' "$LOGS/$bench.$a.figures"
  done
fi

echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "bench: ${#benches[@]} benchmarks ran; every goal met"
else
  echo "bench: ${#benches[@]} benchmarks ran; ${#failed[@]} did not meet every goal:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
