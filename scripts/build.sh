#!/usr/bin/env bash
# Configures build/ and builds the targets named, or everything when none is named (the program
# folder is staged at build/app/). The test and run commands share this one configuration, with
# compiler warnings as errors, so that running after testing (or testing after running)
# rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
