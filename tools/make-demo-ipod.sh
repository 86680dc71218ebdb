#!/usr/bin/env bash
# Makes a demo iPod folder: iPod_Control/iTunes/iTunesDB, Notes/ and Contacts/.
# Usage: tools/make-demo-ipod.sh <build folder> <target folder>
set -euo pipefail
build=$1
ipod=$2
mkdir -p "$ipod/iPod_Control/iTunes" "$ipod/iPod_Control/Music/F00" "$ipod/Notes" "$ipod/Contacts"
if [ -x "$build/bin/orvane-demo-ipod" ]; then
  "$build/bin/orvane-demo-ipod" "$ipod"
elif [ ! -f "$ipod/iPod_Control/iTunes/iTunesDB" ]; then
  : >"$ipod/iPod_Control/iTunes/iTunesDB"
fi
