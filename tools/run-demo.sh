#!/usr/bin/env bash
# Runs Orvane on its built-in demo: the stand-in lyrics service and maker site on 127.0.0.1,
# and a demo iPod folder mapped as drive e:. Usage: tools/run-demo.sh <build folder>
#
# Everything the demo writes stays in the demo folder: a copy of the program (its orvane.conf
# and settings.set lie beside it), the registry store, the desktop entry and mimeapps.list of
# the orvane: links, the demo iPod, and a runtime folder of its own (the program's instance
# lock, the link channel's sockets, Qt's runtime files and temporary files; without a session
# bus, the socket of the demo's own bus too). The user's own desktop settings are never touched.
#
# The demo ends with status 0 when Orvane's window is closed, and on Ctrl+C or SIGTERM, which
# close Orvane as its window's close button does before Xvfb and the demo's bus end. A second
# Ctrl+C or SIGTERM while Orvane closes ends it, Xvfb and the bus at once (status 130 or 143).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
demo=${ORVANE_DEMO_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)

# The program's folder: the programs and their pictures, copied (the program finds its
# configuration and its relay beside its own file).
program="$demo/program"
mkdir -p "$program"
for f in "$build"/bin/orvane "$build"/bin/quarnel "$build"/bin/*.png; do
  [ -e "$f" ] && cp -f "$f" "$program/"
done

# The demo's runtime folder, private to the user: the instance lock and the link folder lie in
# $XDG_RUNTIME_DIR, and Qt keeps its runtime files there too; temporary files go to TMPDIR. A
# socket's path must stay under 108 bytes, so a demo folder with a very long path gets a short
# runtime folder of its own in /tmp instead, removed when the demo ends.
user_runtime=${XDG_RUNTIME_DIR:-}
runtime="$demo/runtime"
short_runtime=""
if [ "${#runtime}" -gt 60 ]; then
  runtime=$(mktemp -d /tmp/orvane-demo-XXXXXX)
  short_runtime=$runtime
fi
mkdir -p "$runtime/tmp"
chmod 700 "$runtime" "$runtime/tmp"
export XDG_RUNTIME_DIR="$runtime" TMPDIR="$runtime/tmp"

# Desktop folders of the demo: the orvane: scheme is registered here, not in the user's own.
export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export ORVANE_Registry="$demo/config/orvane/registry"

# The demo iPod: music database, Notes and Contacts folders.
bash "$here/make-demo-ipod.sh" "$build" "$demo/ipod"

# The stand-in service, on a free port; stopped when the demo ends.
access_code=DemoAccessKey
log="$demo/standin.log"
"$build/bin/orvane-standin" --port 0 --access-code "$access_code" >"$log" 2>&1 &
standin=$!
trap 'kill $standin 2>/dev/null || true; rm -f "$runtime"/dbus-* "$runtime/orvane.pid"
  [ -z "$short_runtime" ] || rm -rf "$short_runtime"' EXIT
for _ in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "${port:-}" ] || { echo "the stand-in service did not start" >&2; cat "$log" >&2; exit 1; }

# The installation's configuration, beside the program.
cat >"$program/orvane.conf" <<CONF
LyricsServiceAddress=http://127.0.0.1:$port
MakerSiteAddress=http://127.0.0.1:$port
LyricsServiceAccessCode=$access_code
AnsiCodePage=WINDOWS-1252
Drives=c:=/;e:=$demo/ipod
Registry=$demo/config/orvane/registry
LinkFolder=$runtime/orvane-dde
CONF
chmod 600 "$program/orvane.conf"
# First run: the settings point at the demo iPod (drive e:, target Notes).
if [ ! -f "$program/settings.set" ]; then
  printf 'TextBox\r\nsaveLyricsTo\r\nStartText\r\nNotes\r\nEndText\r\n|<->|\r\nTextBox\r\nusesame\r\nStartText\r\nNo\r\nEndText\r\n|<->|\r\nCheckBox\r\nCheck1\r\n 0\r\n|<->|\r\nTextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n' >"$program/settings.set"
fi

cat <<TEXT
Orvane demo
  stand-in lyrics service and maker site: http://127.0.0.1:$port (log: $log)
  demo iPod (drive e:): $demo/ipod
  program, orvane.conf and settings.set: $program
  registry and orvane: link handler: $demo/config, $demo/data
  runtime folder (instance lock, link channel, temporary files): $runtime
Try: click into the box "Artist", select its text (Ctrl+A) and type Traditional over it, press
Tab, type Shenandoah, press Enter; double-click the hit; click the small iPod under the
lyrics. The note lands in $demo/ipod/Notes/Lyrics/.
The demo ends when you close Orvane's window (or press Ctrl+C here).
TEXT

# The session bus: the user's own when there is one (also the one that lies in the user's own
# runtime folder, which the demo's runtime folder hides from the programs). Without one, Qt
# would start a bus that outlives the demo and note it in ~/.dbus; the demo's programs get a
# bus of their own instead, listening in the runtime folder, activating no services and ended
# with the demo.
launch=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  if [ -n "$user_runtime" ] && [ -S "$user_runtime/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$user_runtime/bus"
  else
    cat >"$runtime/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    launch=(dbus-run-session --config-file="$runtime/session-bus.conf" --)
  fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<TEXT
No desktop session here (neither DISPLAY nor WAYLAND_DISPLAY is set): Orvane runs under Xvfb,
a display nobody can see. To see the demo, run it from a terminal inside a desktop session
(or with DISPLAY pointing at one, e.g. over ssh -X). Press Ctrl+C to end this run.
TEXT
  launch+=(xvfb-run -a)
fi

# Orvane, with the display and bus it needs, runs in a session of its own, away from this
# terminal: Ctrl+C reaches only this script, not Xvfb or the bus under Orvane. On Ctrl+C (or
# SIGTERM, or the terminal's hang-up) the script asks Orvane to close with SIGTERM, which Orvane
# takes as the close of its windows, and waits for it; Xvfb and the bus end after Orvane, as
# they do when its window is closed. A second such signal while Orvane closes (an Orvane that
# hangs never does) ends Orvane and every process of its session at once with SIGKILL; the demo
# then ends with 128 plus that signal's number (130 for Ctrl+C, 143 for SIGTERM). The program's
# process id lies in the runtime folder.
pidfile="$runtime/orvane.pid"
rm -f "$pidfile"
pid=""     # Orvane's, once it runs
chain=""   # the session's first process (its id is the session's), once started
reaped=0   # the session's first process has been waited for: its id may be anyone's now
closing=0  # a close was asked for
told=0
ended=""   # the demo's status, once the session was ended at once
killed=()  # the processes ended at once
# The session's processes still running (not the ones ended and not yet reaped), into the
# array session. Read from /proc by the shell itself: a signal to the terminal's process group
# would end a subshell half-way.
session=()
list_session() {
  local stat line fields
  session=()
  [ -n "$chain" ] || return 0
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    read -r -a fields <<<"${line##*) }" # state, parent, group, session, ...
    if [ "${fields[3]:-}" = "$chain" ] && [ "${fields[0]:-}" != Z ]; then
      session+=("${stat//[^0-9]/}")
    fi
  done
}
close_orvane() {
  closing=1
  [ -n "$pid" ] || return 0 # asked as soon as it runs
  kill -TERM "$pid" 2>/dev/null || true
  if [ "$told" = 0 ]; then
    told=1
    echo "Closing Orvane, as its window's close button does." 2>/dev/null || true
  fi
}
# SIGKILL to the session's process group (its processes forking now included) and to each of
# its processes, in whichever group.
kill_session() {
  [ -n "$chain" ] || return 0 # ended as soon as it starts
  list_session
  killed+=("${session[@]}")
  [ "$reaped" = 1 ] || kill -KILL -- "-$chain" "$chain" 2>/dev/null || true
  [ "${#session[@]}" = 0 ] || kill -KILL "${session[@]}" 2>/dev/null || true
}
# shellcheck disable=SC2317 # run by the traps below
on_signal() { # the signal's number
  if [ "$closing" = 0 ]; then
    close_orvane
    return 0
  fi
  if [ -z "$ended" ]; then
    ended=$((128 + $1))
    echo "Ending Orvane and what runs under it at once." 2>/dev/null || true
  fi
  kill_session
}
trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
# shellcheck disable=SC2016 # $$ and $1, $2 are the inner shell's
setsid -w "${launch[@]}" sh -c 'echo $$ >"$1" && exec "$2"' orvane "$pidfile" "$program/orvane" &
chain=$!
[ -z "$ended" ] || kill_session
# The shell's own wait returns as soon as a signal comes, and a sleep here is ended by Ctrl+C.
# The shell's note of a chain ended at once ("Killed") is kept from the terminal.
status=0
{
  while kill -0 "$chain" 2>/dev/null; do
    if [ -z "$pid" ]; then
      pid=$(cat "$pidfile" 2>/dev/null || true)
      if [ -z "$pid" ]; then
        sleep 0.1 || true # Orvane is still to come
        continue
      fi
      [ "$closing" = 0 ] || [ -n "$ended" ] || close_orvane
    fi
    # Returns when the chain ends or a signal comes.
    wait "$chain" || true
  done
  wait "$chain" || status=$?
} 2>/dev/null
reaped=1
# Xvfb and the bus were told to end when Orvane ended; the demo ends once they are gone (and
# whatever else of the session is left: after 5 s it is told to end too).
for ((i = 0; i < 100; i++)); do
  list_session
  [ "${#session[@]}" != 0 ] || break
  [ -z "$ended" ] || kill_session
  sleep 0.05 || true
done
list_session
[ "${#session[@]}" = 0 ] || kill -TERM "${session[@]}" 2>/dev/null || true
if [ -n "$ended" ]; then
  # Xvfb ended at once leaves its display's lock and socket in /tmp, and xvfb-run its folder.
  for lock in /tmp/.X*-lock; do
    read -r owner 2>/dev/null <"$lock" || continue
    for gone in "${killed[@]}"; do
      if [ "$owner" = "$gone" ]; then
        display=${lock#/tmp/.X}
        rm -f "$lock" "/tmp/.X11-unix/X${display%-lock}"
      fi
    done
  done
  rm -rf "$runtime/tmp"/xvfb-run.*
  status=$ended
elif [ "$closing" = 1 ] && [ "$status" = 143 ]; then
  # Asked to close before its own handling was in place, Orvane ends by the signal itself.
  status=0
fi
exit "$status"
