# shellcheck shell=bash
# Sourced by the tests of a hack that a screen-saver daemon starts: the test is not its parent,
# so it finds the hack among the daemon's descendants, and it cannot wait for its exit code,
# which strace, attached to the running hack, tells it.
#
# hacks_of PID [NAME]: prints the PIDs of the processes named NAME (of all, without NAME) that
# descend from PID (other tests may run the same programs as the same user at the same time).
#
# window_of PID: prints the window that the daemon gave the process, its XSCREENSAVER_WINDOW.
#
# shows_ufos FIND_UFOS CAPTURE: whether the screen ($DISPLAY) shows the sheet's craft whole
# (FIND_UFOS is the find_ufos program), looked for a few times over some seconds since one craft
# may overlap another or an edge for a moment; prints what find_ufos found last, and leaves a
# capture of the screen in the PNG file CAPTURE.
#
# follow_end PID FILE: attaches strace to the process and returns once it is attached; FILE then
# gets the signals the process receives and, last, how it ended. The strace runs in the
# background, its PID added to end_followers, and ends with the process.
#
# ending FILE [MS]: waits up to MS milliseconds (1000 by default) for the end in FILE and prints
# it ("exited with 0", "killed by SIGHUP"); false, printing nothing, when none came in time.
end_followers=()
hacks_of() {
  ps -e -o pid=,ppid=,comm= | awk -v top="$1" -v name="${2:-}" '
    { parent[$1] = $2; command[$1] = $3 }
    END {
      for (pid in parent) {
        if (name != "" && command[pid] != name) continue
        for (up = parent[pid]; up > 1; up = parent[up]) if (up == top) { print pid; break }
      }
    }'
}

window_of() {
  tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

shows_ufos() {
  local _ found status=1
  for _ in $(seq 10); do
    sleep 0.5
    if found=$("$1" 1); then
      status=0
      break
    fi
  done
  import -window root "$2"
  tail -n 1 <<<"$found"
  return $status
}

follow_end() {
  local _
  strace -e trace=none -p "$1" -o "$2" 2>/dev/null &
  end_followers+=("$!")
  for _ in $(seq 100); do
    [ "$(awk '/^TracerPid:/ { print $2 }' "/proc/$1/status" 2>/dev/null)" = "$!" ] && return 0
    sleep 0.02
  done
  return 1
}

ending() {
  local limit=$((${2:-1000} * 1000000)) start line
  start=$(date +%s%N)
  while [ $(($(date +%s%N) - start)) -le "$limit" ]; do
    line=$(sed -n 's/^+++ \(.*\) +++$/\1/p' "$1" 2>/dev/null)
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    sleep 0.01
  done
  return 1
}
