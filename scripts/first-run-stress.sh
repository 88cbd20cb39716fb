#!/usr/bin/env bash
# The network manager's first run repeated from a fresh start against 5 and 55 Net-SNMP agents
# (RUNS times each, 20 unless set): every agent must be stored every time. Each run has a new
# installation and no host knowing another's hardware address yet. With FRESH=1 each run is also a
# process of its own, in a private network namespace of its own with its agents started anew (the
# very first start of the program on a new network). Uses the test build (BUILD, ./build-test
# unless set).
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$TOP/build-test}
RUNS=${RUNS:-20}
status=0
stress() {
  ORV_FIRST_RUN_STRESS="$1 $2" QT_QPA_PLATFORM=offscreen ORV_SOURCE_DIR="$TOP" ORV_BINARY_DIR="$BUILD" \
    ASAN_OPTIONS=detect_leaks=0 "$TOP/tests/support/netns-run" "$BUILD/netmgr/discovery/discovery_stored_test" \
    --gtest_filter='FirstRunStress.*'
}
for agents in ${AGENTS:-5 55}; do
  echo "== first run x $RUNS against $agents agents${FRESH:+, each a fresh start}"
  if [ -n "${FRESH:-}" ]; then
    for run in $(seq "$RUNS"); do
      echo "-- start $run of $RUNS"
      stress 1 "$agents" || status=1
    done
  else
    stress "$RUNS" "$agents" || status=1
  fi
done
exit $status
