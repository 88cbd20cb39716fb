#!/bin/bash
# Random use of every device form, longer than the test suite does it: each program's property
# test (the forms found by walking the program in each state that gates them, each Set checked at
# the simulated agent, whose device is shaped by the seed as well: index columns it does not serve,
# values no form offers, rows that come and go) runs with random seeds until the time is up. Every
# failure is printed with its seed, to run again with
#   cd build-test && GTEST_ALSO_RUN_DISABLED_TESTS=1 ORV_PROPERTY_SEEDS=SEED ctest -R '^P_property_test$' -V
# (Skylane's: skylane_record_test with GTEST_FILTER='*EveryFormSendsOnlyWhatWasReadOrEntered*'), and
# ORV_PROPERTY_FORMS=REGEX to run only the forms whose path it finds (each form's run begins with
# the data file's device, so it replays alone; ORV_PROPERTY_TRACE=1 prints every action). A run
# that checks no Set, a form's run past a minute, or a menu item or link the walk never got
# enabled (the forms behind it never tried) fails with its seed like a violation.
#
#   scripts/form-property.sh [SECONDS] [BUILD]      (600 s, build-test)
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
build="${2:-$here/build-test}"
actions="${ORV_PROPERTY_ACTIONS:-20}"
programs=(vsm7421g vsm9000 vsm7422 brantel)
end=$((SECONDS + seconds))
runs=0 failures=0 forms=0 tried=0 sets=0 violations=0 unreached=0
declare -A formsOf unreachedOf
export QT_QPA_PLATFORM=offscreen
while ((SECONDS < end)); do
    for p in "${programs[@]}" skylane; do
        ((SECONDS < end)) || break
        # The random use alone: not the tests of its judge, which plant faults on purpose.
        test="${p}_property_test" filter="*EveryFormSendsOnlyWhatWasReadOrEntered*"
        [ "$p" = skylane ] && test=skylane_record_test
        bin="$build/modules/$p/tests/$test"
        [ -x "$bin" ] || { echo "missing $bin (build it first)" >&2; exit 2; }
        seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
        # Through ctest, which runs each test where it finds its agents and data.
        out="$(cd "$build" && GTEST_FILTER="$filter" GTEST_ALSO_RUN_DISABLED_TESTS=1 ORV_PROPERTY_SEEDS=$seed \
            ORV_PROPERTY_ACTIONS=$actions ctest -R "^$test\$" -V 2>&1)"
        rc=$?
        runs=$((runs + 1))
        line="$(grep -o '\[property\] seed.*' <<<"$out" | tail -1)"
        if [[ $line =~ ([0-9]+)\ forms,\ ([0-9]+)\ actions,\ ([0-9]+)\ sets,\ ([0-9]+)\ violations,\ ([0-9]+)\ unreached ]]; then
            formsOf[$p]=${BASH_REMATCH[1]}
            tried=$((tried + BASH_REMATCH[2]))
            sets=$((sets + BASH_REMATCH[3]))
            violations=$((violations + BASH_REMATCH[4]))
            unreachedOf[$p]=${BASH_REMATCH[5]}
        fi
        if [ $rc -ne 0 ]; then
            failures=$((failures + 1))
            echo "FAILED: $p seed $seed"
            grep -E "seed [0-9]+ \(|seed [0-9]+:|never reached|rror" <<<"$out" | head -20
        else
            echo "ok: $p seed $seed ($line)"
        fi
    done
done
for p in "${!formsOf[@]}"; do
    forms=$((forms + formsOf[$p]))
    unreached=$((unreached + unreachedOf[$p]))
done
echo "forms $forms (every writing form the walks reached; $unreached ways never reached), actions $tried," \
    "Sets checked $sets, violations $violations (runs $runs, failed $failures)"
echo "forms per program: $(for p in "${!formsOf[@]}"; do printf '%s %s, ' "$p" "${formsOf[$p]}"; done)"
[ $failures -eq 0 ]
