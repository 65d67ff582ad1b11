# What the shell tests on the X display share; sourced. Usage, at the top of a test:
#   . display-test-common.sh; display_test_setup NAME FOLDER_OF_THE_PROGRAM "$@" -- TOOL...
# ends the test when a tool is missing, and run alone (no DISPLAY) runs it again under
# cmake/wine-session.sh, with a display and a prefix of its own in the build folder as the other
# Windows tests have.
display_test_setup() {
  local name=$1 bin=$2 script=$0
  shift 2
  local args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: no $tool"; exit 1; }
  done
  [ -n "${DISPLAY:-}" ] && return 0
  local here
  here=$(cd "$(dirname "$script")" && pwd)
  cd "$(dirname "$bin")/../.." && exec bash "$here/../../../cmake/wine-session.sh" bash "$here/$(basename "$script")" "${args[@]}"
}
