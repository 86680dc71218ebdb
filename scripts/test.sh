#!/usr/bin/env bash
# Checks the sources' format, builds everything with warnings as errors and runs the whole
# test suite, then the fuzz targets (60 s each over their starting corpus) and one smoke run
# of each benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=$(nproc)

# Every C++ source as .clang-format lays it out.
find app bench fuzz gui ipoddb mainwindow platform relay settings tags tests tools \
  -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror

cmake -S . -B build -DORVANE_WERROR=ON -DORVANE_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${ORVANE_SKIP_FUZZ:-0}" != 1 ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  bash scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
fi
if [ "${ORVANE_SKIP_BENCH:-0}" != 1 ]; then
  # The benches that start Qt get a private runtime folder inside the build folder (the one the
  # picture generator uses); without one Qt would make its own in /tmp and leave it there.
  runtime="$PWD/build/runtime"
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  for b in build/bench/*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    XDG_RUNTIME_DIR="$runtime" "$b" --smoke
  done
fi
