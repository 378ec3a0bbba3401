#!/usr/bin/env bash
# The shape check (scripts/check-shape.sh) on a crafted tree: a clean unit of rules/ passes, and
# each slip of the table, put into a unit of rules/ or storage/, is refused with its reason.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/src/shell" "$tree/src/exchange/rules" "$tree/src/exchange/storage" "$tree/tests" "$tree/bench"
cp "$root/scripts/check-shape.sh" "$tree/scripts/"
cp "$root"/src/shell/*.h "$tree/src/shell/"  # the shell's own headers tell which belong to the widget kit
echo '// a test' >"$tree/tests/test_a.cpp"
echo '// a benchmark' >"$tree/bench/bench_a.cpp"

clean='#include <QString>
#include <QStringList>
#include "core/Day.h"
#include "shell/QueryLinks.h"
#include "exchange/rules/LookupRecord.h"'

passed=0
failed=0
check() {  # folder, slip (an include line, or nothing), the reason the check must give
  local unit="$tree/src/exchange/$1/Unit.cpp"
  rm -f "$tree"/src/exchange/*/Unit.cpp
  printf '%s\n%s\n' "$clean" "$2" >"$unit"
  local out rc
  out=$(cd "$tree" && bash scripts/check-shape.sh </dev/null 2>&1)
  rc=$?
  if [[ -z $3 && $rc -eq 0 ]] || [[ -n $3 && $rc -ne 0 && $out == *"src/exchange/$1/Unit.cpp:6: includes"*"$3"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $1 ${2:-(clean)}: exit $rc" >&2
    echo "$out" >&2
  fi
}

check rules '' ''
check rules '#include <QtWidgets/QWidget>' 'holds no widget'
check storage '#include <QWidget>' 'holds no widget'
check rules '#include <qlabel.h>' 'holds no widget'
check storage '#include <QtWidgets>' 'holds no widget'
check rules '#include "shell/DlgKit.h"' 'a header of the widget kit'
check storage '#include "shell/Windows.h"' 'a header of the widget kit'
check rules '#include "shell/ListGrid.h"' 'a header of the widget kit'
check storage '#include "shell/Messages.h"' 'opens no message box'
check rules '#include "exchange/sources/LookupSettings.h"' 'never includes an outside source'
check storage '#include "exchange/windows/LookupWindows.h"' 'never includes a window'
check rules '#include "exchange/workers/ReadAhead.h"' 'never includes a worker'
check storage '#include "exchange/workers/WorkerRun.h"' 'never includes a worker'

echo "$passed passed, $failed failed"
((failed == 0))
