#!/usr/bin/env bash
# Checks the shape of the code, builds everything (warnings are errors) and runs every test
# (offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/check-shape.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
