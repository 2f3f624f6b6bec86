# shellcheck shell=bash
# Sourced by the Wayland tests of --idle: what they look at in the running client, by its PID.
#
# idle_buffers PID: how many of the client's buffers it maps (0 while it waits).
# idle_hidden PID: waits up to 2 s until it maps no buffer (its surfaces are gone).
# idle_sleeps PID SECONDS: its context switches and CPU ticks over that time, "SWITCHES TICKS".
# idle_held FILE: how many held frames the client's stdout FILE tells of (one per output and
# show, under the test seam).
# idle_shows FILE COUNT: waits up to 10 s until the client's stdout FILE tells of COUNT held
# frames; false when it has not by then.
# idle_source FILE: waits up to 5 s for the line that names the idle source in FILE, and prints
# the source.
# idle_now_ms: the clock in milliseconds.
# idle_rss PID: its resident memory in kB.
idle_buffers() { grep -c 'memfd:mirukiwa-wayland' "/proc/$1/maps" || true; }

idle_hidden() {
  local _
  for _ in $(seq 40); do
    [ "$(idle_buffers "$1")" -eq 0 ] && return 0
    sleep 0.05
  done
  return 1
}

idle_shows() {
  local _
  for _ in $(seq 200); do
    [ "$(idle_held "$1")" -ge "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

idle_switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }
idle_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle_sleeps() {
  local switches ticks
  switches=$(idle_switches "$1") ticks=$(idle_ticks "$1")
  sleep "$2"
  echo "$(($(idle_switches "$1") - switches)) $(($(idle_ticks "$1") - ticks))"
}

idle_held() { grep -c '^held' "$1" || true; }

idle_source() {
  local _
  for _ in $(seq 100); do
    grep -q '^idle source ' "$1" 2>/dev/null && break
    sleep 0.05
  done
  sed -n 's/^idle source //p' "$1" 2>/dev/null
}

idle_now_ms() { echo $(($(date +%s%N) / 1000000)); }

idle_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
