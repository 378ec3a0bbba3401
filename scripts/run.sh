#!/usr/bin/env bash
# Builds the program alone (no test or benchmark) and starts it on the embedded database in
# build/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh library stage
exec build/app/library "$@"
