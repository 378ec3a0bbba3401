#!/usr/bin/env bash
# Builds and starts the program on the embedded database in build/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/app/library "$@"
