#!/usr/bin/env bash
# The cheap checks, in seconds and without a build: the layout as .clang-format says, the layout
# rules of the source tree (scripts/check_layout.py) and that check on its planted trees. CI runs
# them first, so that a slip fails before the builds and the tests; the test build runs them too
# (ctest -L layout).
#   scripts/checks.sh
set -uo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
# clang-format, at the version the layout was written with.
"$TOP/scripts/deps.sh" || exit 1
rc=0
"$TOP/scripts/check_format.sh" || rc=1
python3 "$TOP/scripts/check_layout.py" "$TOP" || rc=1
python3 "$TOP/scripts/tests/check_layout_test.py" -q 2>&1 | tail -n 3 || rc=1
exit $rc
