#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says:
#   scripts/check_format.sh [--fix]
# Prints the files that differ and fails; with --fix, formats them in place. Uses the clang-format
# scripts/deps.sh installs, so every machine reads the rules alike.
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
cd "$TOP"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "check_format: no C++ sources found under $TOP" >&2; exit 1; }
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format -i
  exit 0
fi
rc=0
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run -Werror --ferror-limit=1 2>&1) || rc=$?
bad=$(grep -oE '^[^ :]+\.(cpp|h):[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$out" |
  cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "check_format: $(wc -l <<<"$bad") files are not laid out as .clang-format says (scripts/check_format.sh --fix formats them):"
  echo "$bad"
  exit 1
fi
if [ $rc -ne 0 ]; then
  echo "check_format: clang-format failed (exit $rc):" >&2
  tail -20 <<<"$out" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files are laid out as .clang-format says"
