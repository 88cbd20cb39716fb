# Shared by run.sh and test.sh: where things are, the build steps and the phase clock.
TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

configure() { # configure BUILD_DIR [cmake args...]; the output stays in BUILD_DIR/configure.log
  local dir=$1; shift
  mkdir -p "$dir"
  local gen=()
  [ -f "$dir/CMakeCache.txt" ] || gen=(-G Ninja)
  cmake -S "$TOP" -B "$dir" "${gen[@]}" "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
}

# configure_with COMPILER BUILD_DIR [cmake args...]: COMPILER is clang or gcc. A folder configured
# before with the other compiler is configured afresh (its objects are rebuilt anyway).
configure_with() {
  local compiler=$1 dir=$2; shift 2
  local cc=clang cxx=clang++
  [ "$compiler" = gcc ] && cc=gcc cxx=g++
  local fresh=()
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$cxx\$" "$dir/CMakeCache.txt"; then
    fresh=(--fresh -G Ninja)
  fi
  configure "$dir" "${fresh[@]}" -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx "$@"
}

# The test build is made with clang (it compiles this code several times faster than g++, and
# the fuzz targets need it).
configure_clang() { # configure_clang BUILD_DIR [cmake args...]
  configure_with clang "$@"
}

# The run build (scripts/run.sh, and scripts/bench.sh with the benchmarks added): the compiler and
# flags the users' programs are made with. See "The run build" in CONTRIBUTING.md for the
# measurements behind the choice.
ORV_RUN_COMPILER=${ORV_RUN_COMPILER:-clang}
ORV_RUN_BUILD_TYPE=Release
configure_run() { # configure_run BUILD_DIR COMPILER [cmake args...]
  local dir=$1 compiler=$2; shift 2
  configure_with "$compiler" "$dir" -DCMAKE_BUILD_TYPE=$ORV_RUN_BUILD_TYPE "$@"
}
other_compiler() { [ "$1" = clang ] && echo gcc || echo clang; }
# The compiler of a configured tree as `--version` names it, and its optimization flags.
compiler_version() {
  local cxx; cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt")
  "$cxx" --version | head -1
}
build_flags() {
  local type; type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$1/CMakeCache.txt")
  echo "$type: $(sed -n "s/^CMAKE_CXX_FLAGS_${type^^}:[A-Z]*=//p" "$1/CMakeCache.txt")"
}

# The test build: AddressSanitizer and UndefinedBehaviorSanitizer, the libraries instrumented for
# libFuzzer, so the tests and the fuzz targets come from one build. The code under test is
# optimized (-O1); the tests' and benchmarks' own files are not, which halves their compile time.
configure_test() { # configure_test BUILD_DIR [cmake args...]
  local dir=$1; shift
  configure_clang "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DORV_TEST_CODE_FLAGS=-O0 -DORV_SANITIZE=ON -DORV_FUZZ=ON "$@"
}

# Phase clock: `phase NAME` ends the running phase and starts NAME; `phase_report` (run on exit)
# prints each phase's wall-clock and CPU time (the CPU time of the commands it waited for).
_phase_name="" _phase_t0=0 _phase_c0=0 _phase_rows=()
_phase_cpu() { # centiseconds of CPU used by the finished children of this shell
  local s; s=$(cat /proc/$$/stat); s=${s##*) }
  local f=($s)
  echo $(( (f[13] + f[14]) * 100 / $(getconf CLK_TCK) ))
}
_phase_end() {
  [ -n "$_phase_name" ] || return 0
  local t=${EPOCHREALTIME/[.,]/} c; c=$(_phase_cpu)
  _phase_rows+=("$_phase_name $(( (t - _phase_t0) / 10000 )) $(( c - _phase_c0 ))")
  _phase_name=""
}
phase() {
  _phase_end
  _phase_name=$1 _phase_t0=${EPOCHREALTIME/[.,]/} _phase_c0=$(_phase_cpu)
}
phase_report() {
  _phase_end
  [ ${#_phase_rows[@]} -gt 0 ] || return 0
  local row name wall cpu tw=0 tc=0
  echo "== phase times on $(nproc) cores: wall-clock s, CPU s"
  for row in "${_phase_rows[@]}"; do
    read -r name wall cpu <<<"$row"
    printf '   %-10s %8d.%02d %8d.%02d\n' "$name" $((wall / 100)) $((wall % 100)) $((cpu / 100)) $((cpu % 100))
    tw=$((tw + wall)) tc=$((tc + cpu))
  done
  printf '   %-10s %8d.%02d %8d.%02d\n' total $((tw / 100)) $((tw % 100)) $((tc / 100)) $((tc % 100))
  _phase_projection
}

# The build's CPU time per line of C++ and what the test command would take on two cores at
# PROJECT_LINES lines (150,000 by default): build CPU / 2, plus the fuzz and test phases as run.
_phase_projection() {
  local row name wall cpu build=0 rest=0 lines target=${PROJECT_LINES:-150000}
  for row in "${_phase_rows[@]}"; do
    read -r name wall cpu <<<"$row"
    case $name in
      build) build=$cpu ;;
      fuzz | tests) rest=$((rest + wall)) ;;
    esac
  done
  [ "$build" -gt 0 ] || return 0
  lines=$(cd "$TOP" && git ls-files -z '*.cpp' '*.h' 2>/dev/null | xargs -0 cat 2>/dev/null | wc -l)
  [ "$lines" -gt 0 ] || return 0
  local projected=$((build * target / lines / 2 + rest))
  printf '   build: %d lines of C++, %d.%04d CPU s a line; at %d lines on two cores: about %d min\n' \
    "$lines" $((build / 100 / lines)) $((build * 100 / lines % 10000)) "$target" $(((projected + 3000) / 6000))
}
