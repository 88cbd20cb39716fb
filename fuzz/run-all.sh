#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several at once:
#   run-all.sh FUZZ_BUILD SECONDS
# Seeds come from fuzz/corpus/<target>/ when present; what a run adds stays in the build folder.
set -uo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
FUZZ=$1
SECS=${2:-45}
PAR=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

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
grep -v '^$' "$FUZZ/fuzz_targets.txt" | xargs -r -P "$PAR" -I{} bash -c 'one "$@"' _ {}
