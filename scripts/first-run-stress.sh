#!/usr/bin/env bash
# The network manager's first run repeated from a fresh start against 5 and 55 Net-SNMP agents
# (RUNS times each, 20 unless set): every agent must be stored every time. Uses the test build
# (BUILD, ./build-test unless set) and runs inside a private network namespace.
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$TOP/build-test}
RUNS=${RUNS:-20}
status=0
for agents in ${AGENTS:-5 55}; do
  echo "== first run x $RUNS against $agents agents"
  ORV_FIRST_RUN_STRESS="$RUNS $agents" QT_QPA_PLATFORM=offscreen ORV_SOURCE_DIR="$TOP" ORV_BINARY_DIR="$BUILD" \
    ASAN_OPTIONS=detect_leaks=0 "$TOP/tests/support/netns-run" "$BUILD/netmgr/discovery/discovery_stored_test" \
    --gtest_filter='FirstRunStress.*' || status=1
done
exit $status
