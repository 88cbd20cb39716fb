#!/usr/bin/env bash
# bench/idle-wakeups.sh BUILD [WARM] [SPAN]: starts each program from BUILD/root as .ci/starts does (but offscreen), in a
# private network namespace, leaves it alone, and counts the main thread's ppoll/poll returns between
# WARM and WARM+SPAN seconds after its start (strace on the main thread only).
set -uo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
WARM=${2:-15}
SPAN=${3:-20}
ROOT=$BUILD/root
if [ "${ORV_IN_NETNS:-0}" != 1 ]; then
  exec "$TOP/tests/support/netns-run" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -m 0700 "$WORK/user" "$WORK/run"
export ORV_USER_DIR=$WORK/user XDG_RUNTIME_DIR=$WORK/run QT_QPA_PLATFORM=${QPA:-offscreen}
AGENT=(/I127.0.0.1 /Rpublic /Wprivate)
measure() {
  local prog=$1 data=$2 sim=""
  shift 2
  if [ "$data" != - ]; then
    local set=$TOP/tests/support/simswitch/data/${data%%:*} opts=()
    [ -f "$set.rules" ] && opts=(--rules "$set.rules")
    [ "$data" = "${data#*:}" ] || opts+=(--listen "${data#*:}")
    "$BUILD/bin/simswitch" --data "$set.snmprec" "${opts[@]}" 2>"$WORK/sim.log" &
    sim=$!
    for _ in $(seq 200); do grep -q ' objects on ' "$WORK/sim.log" && break; sleep 0.05; done
  fi
  (cd "$ROOT/bin" && exec strace -ttt -T -e trace=ppoll,poll,select,pselect6,epoll_wait -o "$WORK/$prog.st" "./$prog" "$@") >"$WORK/$prog.out" 2>&1 &
  local pid=$!
  local t0=$(date +%s.%N)
  sleep $((WARM + SPAN + 1))
  # The program is strace's child: it is ended by its id, then strace ends with it.
  local child
  child=$(cat /proc/$pid/task/$pid/children 2>/dev/null)
  [ -n "$child" ] && kill -TERM $child 2>/dev/null
  sleep 1
  [ -n "$child" ] && kill -KILL $child 2>/dev/null
  wait $pid 2>/dev/null
  [ -n "$sim" ] && { kill $sim; wait $sim 2>/dev/null; }
  local n
  # A call's return: its start plus the time it took (-T); one still blocked at the end has none.
  n=$(awk -v a="$t0" -v w="$WARM" -v s="$SPAN" 'match($0, /<[0-9.]+>$/) { e=$1+substr($0, RSTART+1, RLENGTH-2)-a; if (e>=w && e<w+s) c++ } END{print c+0}' "$WORK/$prog.st")
  printf 'idle: %-9s %4d poll returns in %d s after its first %d s\n' "$prog" "$n" "$SPAN" "$WARM"
  awk -v a="$t0" -v w="$WARM" -v s="$SPAN" '{ t=$1-a; if (t>=w && t<w+s) print }' "$WORK/$prog.st" | head -${SHOW:-6} | sed 's/^/    /'
}
for p in ${PROGS:-orvanto51 Kelvrin Maskell Skylane vsm7421g vsm9000 vsm7422 Brantel}; do
  case $p in
    Skylane) measure Skylane simap:udp:127.0.0.2:161 /I127.0.0.2 /NSkylane /Rpublic /Wprivate ;;
    vsm7421g|vsm9000|vsm7422) measure $p $p "${AGENT[@]}" ;;
    Brantel) measure Brantel brantel "${AGENT[@]}" /TBrantel_BasicInfo ;;
    *) measure $p - ;;
  esac
done
