#!/usr/bin/env bash
# The X server the X11 backend tests run against: Xorg with the dummy video driver (three
# connected outputs side by side, several modes each) and jwm as the window manager.
#
#   xorg-fixture.sh start STATE_FILE WORK_DIR   start both, write the state file
#   xorg-fixture.sh stop STATE_FILE             stop both by their PIDs
#
# The state file holds shell assignments: DISPLAY and the PIDs, or SKIP with a reason when
# the server cannot be started here (not root: Xorg needs root rights to start). The tests
# read it and skip with that reason. As root, a failure to start is an error, so CI never
# skips silently. A watchdog stops the server when the process that started it (ctest)
# goes away without running the stop step, so no server outlives an interrupted run.
#
# "{run}" in STATE_FILE and WORK_DIR stands for the process that runs this script (for the
# CTest fixture: the ctest run), so runs started at the same time in one build tree each
# have their own state and server; the tests, children of the same ctest, find theirs by
# their parent process. Start also clears what runs that have ended left behind.
# QUORVEL_X11_DISPLAYS=FIRST-LAST sets the display numbers tried (default 90-160).
set -u

command=${1:-}
state_template=${2:-}
[ -n "$command" ] && [ -n "$state_template" ] || { echo "usage: $0 start STATE_FILE WORK_DIR | stop STATE_FILE" >&2; exit 2; }
run=$PPID
state=${state_template//"{run}"/$run}

# Whether a PID runs (a zombie waiting for its reaper has ended).
running() {
  [ -r "/proc/$1/stat" ] || return 1
  local state
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != "Z" ] && [ "$state" != "X" ]
}

# Ends a PID only while it still runs the program we started under it.
stop_pid() {
  local pid=$1 name=$2
  [ -n "$pid" ] || return 0
  running "$pid" || return 0
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q -- "$name" || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 50); do
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

stop_all() {
  local state=${1:-$state}
  [ -f "$state" ] || return 0
  local WATCH_PID="" JWM_PID="" XORG_PID="" CONFIG=""
  # shellcheck disable=SC1090
  . "$state"
  stop_pid "$WATCH_PID" "xorg-fixture-watch"
  stop_pid "$JWM_PID" "jwm"
  stop_pid "$XORG_PID" "$CONFIG"
  rm -f "$state"
}

skip() {
  printf "SKIP='%s'\n" "$1" > "$state"
  echo "x11 fixture: not started: $1"
  exit 0
}

fail() {
  echo "x11 fixture: $1" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && tail -n 30 "$log" >&2
  stop_all
  exit 1
}

write_config() {
  cat > "$1" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection

Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 524288
  DacSpeed 1000
  Option "Monitor-DUMMY0" "left"
  Option "Monitor-DUMMY1" "middle"
  Option "Monitor-DUMMY2" "right"
EndSection

Section "Monitor"
  Identifier "left"
  HorizSync 5-1000
  VertRefresh 5-1000
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1920x1080_50" 148.50 1920 2448 2492 2640 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Option "Enable" "true"
  Option "PreferredMode" "1920x1080"
EndSection

Section "Monitor"
  Identifier "middle"
  HorizSync 5-1000
  VertRefresh 5-1000
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1920x1080_50" 148.50 1920 2448 2492 2640 1080 1084 1089 1125 +hsync +vsync
  Modeline "1600x900" 108.00 1600 1624 1704 1800 900 901 904 1000 +hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Option "Enable" "true"
  Option "PreferredMode" "1920x1080"
  Option "RightOf" "left"
EndSection

Section "Monitor"
  Identifier "right"
  HorizSync 5-1000
  VertRefresh 5-1000
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "2560x1440" 241.50 2560 2608 2640 2720 1440 1443 1448 1481 +hsync -vsync
  Modeline "1440x810" 94.93 1440 1512 1664 1888 810 813 818 838 -hsync +vsync
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
  Option "Enable" "true"
  Option "PreferredMode" "1920x1080"
  Option "RightOf" "middle"
EndSection

Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "left"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
EOF
}

# A plain jwm: one desktop and a tray along the bottom, so the work area is smaller than
# the screen.
write_jwmrc() {
  cat > "$1" <<'EOF'
<?xml version="1.0"?>
<JWM>
  <Desktops width="1" height="1"/>
  <Tray x="0" y="-1" height="25" autohide="off">
    <TaskList/>
  </Tray>
  <FocusModel>click</FocusModel>
</JWM>
EOF
}

answers() {
  if command -v xdpyinfo >/dev/null 2>&1; then
    xdpyinfo -display "$1" >/dev/null 2>&1
  else
    xrandr --display "$1" >/dev/null 2>&1
  fi
}

# The state files and work folders of runs that no longer run.
clear_ended_runs() {
  local work_template=$1 template old id
  for template in "$state_template" "$work_template"; do
    case "$template" in *"{run}"*) ;; *) continue ;; esac
    local before=${template%%"{run}"*} after=${template#*"{run}"}
    for old in "$before"*"$after"; do
      [ -e "$old" ] || continue
      id=${old#"$before"}
      id=${id%"$after"}
      case "$id" in '' | *[!0-9]*) continue ;; esac
      [ "$id" = "$run" ] && continue
      running "$id" && continue
      if [ -f "$old" ]; then stop_all "$old"; else rm -rf -- "$old"; fi
    done
  done
}

display_range() {
  local range=${QUORVEL_X11_DISPLAYS:-90-160}
  if [[ "$range" =~ ^([0-9]+)-([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -le "${BASH_REMATCH[2]}" ]; then
    first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  else
    echo "x11 fixture: QUORVEL_X11_DISPLAYS must be FIRST-LAST (such as 90-160), not '$range'" >&2
    exit 2
  fi
}

case "$command" in
stop)
  stop_all
  exit 0
  ;;
start)
  work_template=${3:-}
  [ -n "$work_template" ] || { echo "usage: $0 start STATE_FILE WORK_DIR" >&2; exit 2; }
  workdir=${work_template//"{run}"/$run}
  display_range
  clear_ended_runs "$work_template"
  stop_all # a state file left by an interrupted run of this same name
  mkdir -p "$workdir"
  [ "$(id -u)" -eq 0 ] || skip "Xorg with the dummy driver needs root to start; run ctest as root (as CI does) for the X11 tests"
  command -v Xorg >/dev/null 2>&1 || fail "Xorg is missing (scripts/install-deps.sh installs xserver-xorg-core)"
  ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || fail "the dummy video driver is missing (xserver-xorg-video-dummy)"
  command -v jwm >/dev/null 2>&1 || fail "jwm is missing"
  command -v xprop >/dev/null 2>&1 || fail "xprop is missing (x11-utils)"

  config="$workdir/xorg-dummy.conf"
  log="$workdir/xorg.log"
  write_config "$config"
  write_jwmrc "$workdir/jwmrc"
  mkdir -p "$workdir/xorg.conf.d" # empty: no system snippets

  xorg_pid=""
  display=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xorg ":$n" -config "$config" -configdir "$workdir/xorg.conf.d" -logfile "$log" \
      -noreset -nolisten tcp -novtswitch -sharevts </dev/null >"$workdir/xorg.out" 2>&1 &
    xorg_pid=$!
    taken=""
    for _ in $(seq 100); do
      if answers ":$n"; then
        # The server that answers must be ours: another one may have taken the number just
        # before ours tried it (ours then ends with "already active").
        if [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2>/dev/null)" = "$xorg_pid" ]; then display=":$n"; else taken=1; fi
        break
      fi
      kill -0 "$xorg_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill -0 "$xorg_pid" 2>/dev/null && kill -KILL "$xorg_pid" 2>/dev/null
    wait "$xorg_pid" 2>/dev/null
    # Another server took the number meanwhile: try the next; anything else is an error.
    [ -n "$taken" ] || grep -q "already active" "$workdir/xorg.out" "$log" 2>/dev/null || fail "Xorg did not start"
    xorg_pid=""
  done
  [ -n "$display" ] || fail "no free display number between :$first and :$last"

  DISPLAY=$display HOME=$workdir jwm -f "$workdir/jwmrc" </dev/null >"$workdir/jwm.log" 2>&1 &
  jwm_pid=$!

  # The watchdog: stops both when whoever started us is gone. Detached from our output so
  # ctest does not wait for it.
  starter=$PPID
  (
    exec -a xorg-fixture-watch bash -c '
      while kill -0 "$0" 2>/dev/null; do sleep 1; done
      kill -TERM "$1" "$2" 2>/dev/null' "$starter" "$jwm_pid" "$xorg_pid"
  ) </dev/null >/dev/null 2>&1 &
  watch_pid=$!

  {
    printf "DISPLAY='%s'\n" "$display"
    printf "XORG_PID='%s'\nJWM_PID='%s'\nWATCH_PID='%s'\n" "$xorg_pid" "$jwm_pid" "$watch_pid"
    printf "CONFIG='%s'\n" "$config"
  } > "$state"

  # Ready when jwm has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -display "$display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && {
      echo "x11 fixture: Xorg $display (pid $xorg_pid), jwm (pid $jwm_pid)"
      exit 0
    }
    kill -0 "$jwm_pid" 2>/dev/null || break
    sleep 0.1
  done
  log="$workdir/jwm.log"
  fail "jwm did not start on $display"
  ;;
*)
  echo "usage: $0 start STATE_FILE WORK_DIR | stop STATE_FILE" >&2
  exit 2
  ;;
esac
