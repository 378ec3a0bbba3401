#!/usr/bin/env bash
# Configures and builds everything into build/ (the program folder is staged at build/app/).
# WERROR=ON turns compiler warnings into errors (the test script sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR="${WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)"
