# Shared by wine-run.sh and wine-session.sh: sourced, not run.
# Wine state lives in the build folder, never in ~/.wine.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
export WINEARCH=win64

# Build folder of a path: the nearest parent holding CMakeCache.txt.
nelva_build_root() {
  local d
  d=$(cd "$(dirname "$1")" 2>/dev/null && pwd) || return 1
  while [ "$d" != "/" ]; do
    [ -f "$d/CMakeCache.txt" ] && { echo "$d"; return 0; }
    d=$(dirname "$d")
  done
  return 1
}

# Starts a private Xvfb on a free display; sets DISPLAY and NELVA_XVFB_PID. NELVA_XVFB_SCREEN sets the
# screen (WIDTHxHEIGHTxDEPTH, default 1920x1080x24), e.g. 3840x2160x24 for the benchmarks.
nelva_start_xvfb() {
  local f n i screen
  screen=${NELVA_XVFB_SCREEN:-1920x1080x24}
  case "$screen" in
    [0-9]*x[0-9]*x[0-9]*) ;;
    *) echo "wine: NELVA_XVFB_SCREEN must be WIDTHxHEIGHTxDEPTH, not '$screen'" >&2; return 1 ;;
  esac
  f=$(mktemp)
  Xvfb -displayfd 9 -nolisten tcp -screen 0 "$screen" 9>"$f" >/dev/null 2>&1 &
  NELVA_XVFB_PID=$!
  for i in $(seq 1 100); do
    n=$(tr -dc '0-9' <"$f")
    [ -n "$n" ] && break
    sleep 0.1
  done
  rm -f "$f"
  if [ -z "$n" ]; then
    echo "wine: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$n"
  # For the benchmarks, which count the display server's CPU; a nested session inherits it with the
  # display (NELVA_XVFB_PID is not exported: a nested session must not stop the outer one's server).
  export NELVA_DISPLAY_SERVER_PID=$NELVA_XVFB_PID
}

nelva_stop_xvfb() {
  if [ -n "${NELVA_XVFB_PID:-}" ]; then
    kill "$NELVA_XVFB_PID" 2>/dev/null || true
    wait "$NELVA_XVFB_PID" 2>/dev/null || true
    NELVA_XVFB_PID=
  fi
}

# Creates the prefix once (Windows 10, unmanaged windows so hiding is immediate).
nelva_prepare_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX"
  (
    flock 8
    if [ ! -f "$WINEPREFIX/.nelva-ready" ]; then
      timeout 180 wineboot -i >/dev/null 2>&1 || true
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /d N /f >/dev/null 2>&1
      timeout 60 winecfg -v win10 >/dev/null 2>&1 || true
      wineserver -w
      touch "$WINEPREFIX/.nelva-ready"
    fi
  ) 8>"$WINEPREFIX.lock"
}
