#!/usr/bin/env bash
# Builds Orvane and runs it on its built-in demo: the stand-in lyrics service and maker site
# on 127.0.0.1 and a demo iPod folder mapped as drive e:.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/bin/orvane ]; then
  echo "The orvane program is not built yet in this version." >&2
  exit 1
fi
exec bash tools/run-demo.sh build
