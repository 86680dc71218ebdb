#!/usr/bin/env bash
# Builds Orvane (only the program, its relay, the stand-in service and the demo iPod maker) and
# runs it on its built-in demo: the stand-in lyrics service and maker site on 127.0.0.1 and a
# demo iPod folder mapped as drive e:. Everything the demo writes stays in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
started=$(date +%s)
if [ ! -f build/CMakeCache.txt ]; then
  # A fresh build folder: no tests, so GoogleTest is not needed.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF >/dev/null
else
  cmake -S . -B build >/dev/null
fi
targets=(orvane quarnel orvane-standin orvane-demo-ipod)
cmake --build build -j"$(nproc)" --target "${targets[@]}"
echo "Built ${targets[*]} in $(($(date +%s) - started)) s."
exec bash tools/run-demo.sh build
