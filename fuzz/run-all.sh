#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time: run-all.sh FUZZ_BUILD SECONDS
# Seeds come from fuzz/corpus/<target>/ when present; new findings stay in the build folder.
set -uo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
FUZZ=$1
SECS=${2:-45}
fail=0
while read -r t; do
  [ -n "$t" ] || continue
  work="$FUZZ/fuzz-corpus/$t"
  mkdir -p "$work"
  seeds=()
  [ -d "$TOP/fuzz/corpus/$t" ] && seeds=("$TOP/fuzz/corpus/$t")
  if "$FUZZ/fuzz/$t" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$FUZZ/fuzz-$t-" "$work" "${seeds[@]}" >"$FUZZ/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t ran ${SECS}s with no finding"
  else
    echo "fuzz: $t FAILED"; tail -40 "$FUZZ/fuzz-$t.log"; fail=1
  fi
done < "$FUZZ/fuzz_targets.txt"
exit $fail
