#!/usr/bin/env bash
# Runs every fuzz target of a build made with ORV_FUZZ within one time budget:
#   run-all.sh BUILD BUDGET_SECONDS
# The budget is the wall-clock time of the whole run, split evenly: one target per core at a time
# (FUZZ_JOBS), each for the same time, at least 10 s. More targets mean shorter runs each, not a
# longer test command. Seeds come from fuzz/corpus/<target>/ when present; what a run adds stays in
# the build folder.
set -uo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
FUZZ=$1
BUDGET=${2:-180}
PAR=${FUZZ_JOBS:-$(nproc)}

mapfile -t targets < <(grep -v '^$' "$FUZZ/fuzz_targets.txt")
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
rounds=$(( (${#targets[@]} + PAR - 1) / PAR ))
SECS=$(( BUDGET / rounds ))
[ "$SECS" -ge 10 ] || SECS=10
echo "fuzz: ${#targets[@]} targets, $PAR at a time, ${SECS}s each"

one() {
  local t=$1 work="$FUZZ/fuzz-corpus/$1" seeds=()
  mkdir -p "$work"
  [ -d "$TOP/fuzz/corpus/$t" ] && seeds=("$TOP/fuzz/corpus/$t")
  if "$FUZZ/fuzz/$t" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$FUZZ/fuzz-$t-" "$work" "${seeds[@]}" >"$FUZZ/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t ran ${SECS}s with no finding"
  else
    echo "fuzz: $t FAILED"; tail -40 "$FUZZ/fuzz-$t.log"; return 1
  fi
}
export -f one
export TOP FUZZ SECS
printf '%s\n' "${targets[@]}" | xargs -r -P "$PAR" -I{} bash -c 'one "$@"' _ {}
