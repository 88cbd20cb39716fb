# Shared by run.sh and test.sh: where things are, and the build steps.
TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

configure() { # configure BUILD_DIR [cmake args...]; the output stays in BUILD_DIR/configure.log
  local dir=$1; shift
  mkdir -p "$dir"
  local gen=()
  [ -f "$dir/build.ninja" ] || gen=(-G Ninja)
  cmake -S "$TOP" -B "$dir" "${gen[@]}" "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
}
