#!/usr/bin/env bash
# Runs Orvane on its built-in demo: the stand-in lyrics service and maker site on 127.0.0.1,
# and a demo iPod folder mapped as drive e:. Usage: tools/run-demo.sh <build folder>
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
demo=${ORVANE_DEMO_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-demo}
mkdir -p "$demo"

# The demo iPod: music database, Notes and Contacts folders.
bash "$here/make-demo-ipod.sh" "$build" "$demo/ipod"

# The stand-in service, on a free port; stopped when the demo ends.
access_code=DemoAccessKey
log="$demo/standin.log"
"$build/bin/orvane-standin" --port 0 --access-code "$access_code" >"$log" 2>&1 &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "${port:-}" ] || { echo "the stand-in service did not start" >&2; cat "$log" >&2; exit 1; }
echo "Stand-in lyrics service and maker site: http://127.0.0.1:$port (log: $log)"

# The installation's configuration, beside the program.
cat >"$build/bin/orvane.conf" <<CONF
LyricsServiceAddress=http://127.0.0.1:$port
MakerSiteAddress=http://127.0.0.1:$port
LyricsServiceAccessCode=$access_code
AnsiCodePage=WINDOWS-1252
Drives=c:=/;e:=$demo/ipod
CONF
chmod 600 "$build/bin/orvane.conf"
# First run: the settings point at the demo iPod (drive e:, target Notes).
if [ ! -f "$build/bin/settings.set" ]; then
  printf 'TextBox\r\nsaveLyricsTo\r\nStartText\r\nNotes\r\nEndText\r\n|<->|\r\nTextBox\r\nusesame\r\nStartText\r\nNo\r\nEndText\r\n|<->|\r\nCheckBox\r\nCheck1\r\n 0\r\n|<->|\r\nTextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n' >"$build/bin/settings.set"
fi

echo "Demo iPod: $demo/ipod (drive e:). Try a search for Traditional / Shenandoah."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb (xvfb-run)."
  xvfb-run -a "$build/bin/orvane"
else
  "$build/bin/orvane"
fi
