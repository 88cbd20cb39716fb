#!/usr/bin/env bash
# Runs a switch module against the simulated switch, both inside a private network namespace:
#   scripts/demo-switch.sh MODEL [FORM]
# MODEL is a data set of tests/support/simswitch/data (vsm7421g, vsm7421g-base, vsm9000, vsm7422,
# vsm7422-100fx, brantel); vsm7422 and brantel run vsm7422 (or Brantel with FORM as its /T value). Uses the build in $BUILD (default
# build/) and the installation in $ORV_ROOT (default $BUILD/root); scripts/run.sh makes both.
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
MODEL=${1:?usage: demo-switch.sh MODEL [FORM]}
FORM=${2:-}
BUILD=${BUILD:-$TOP/build}
ROOT=${ORV_ROOT:-$BUILD/root}
DATA="$TOP/tests/support/simswitch/data/$MODEL"
[ -f "$DATA.snmprec" ] || { echo "demo-switch: no data set $MODEL" >&2; exit 1; }
SIM="$BUILD/bin/simswitch"
[ -x "$SIM" ] || { echo "demo-switch: build simswitch first (cmake --build $BUILD --target simswitch)" >&2; exit 1; }
case "$MODEL" in
  vsm7421g*) PROG=vsm7421g ;;
  vsm9000*) PROG=vsm9000 ;;
  vsm7422* | brantel*) if [ -n "$FORM" ]; then PROG=Brantel; else PROG=vsm7422; fi ;;
  *) echo "demo-switch: unknown model $MODEL" >&2; exit 1 ;;
esac
[ -x "$ROOT/bin/$PROG" ] || { echo "demo-switch: $PROG is not built yet" >&2; exit 1; }
RULES=()
[ -f "$DATA.rules" ] && RULES=(--rules "$DATA.rules")
ARGS=(/I127.0.0.1 /Rpublic /Wprivate)
[ -n "$FORM" ] && ARGS+=("/T$FORM")
export DEMO_SIM="$SIM" DEMO_DATA="$DATA.snmprec" DEMO_PROG="$ROOT/bin/$PROG"
exec "$TOP/tests/support/netns-run" bash -c '
  "$DEMO_SIM" --data "$DEMO_DATA" "$@" &
  sim=$!
  trap "kill $sim" EXIT
  sleep 0.5
  cd "$(dirname "$DEMO_PROG")" && "$DEMO_PROG" '"${ARGS[*]}"'
' demo "${RULES[@]}"
