#!/usr/bin/env bash
# The shape check (scripts/check-shape.sh) on a crafted tree: a clean unit of rules/ passes, and
# each slip of the table, put into a unit of rules/ or storage/ of its own, is refused with its
# reason. The check runs twice (the clean tree, then every slip at once, each in its own unit and
# each looked for in the output by its unit), as a run takes a while on a busy machine.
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

# folder, slip (an include line), the reason the check must give
slips=(
  rules '#include <QtWidgets/QWidget>' 'holds no widget'
  storage '#include <QWidget>' 'holds no widget'
  rules '#include <qlabel.h>' 'holds no widget'
  storage '#include <QtWidgets>' 'holds no widget'
  rules '#include "shell/DlgKit.h"' 'a header of the widget kit'
  storage '#include "shell/Windows.h"' 'a header of the widget kit'
  rules '#include "shell/ListGrid.h"' 'a header of the widget kit'
  storage '#include "shell/Messages.h"' 'opens no message box'
  rules '#include "exchange/sources/LookupSettings.h"' 'never includes an outside source'
  storage '#include "exchange/windows/LookupWindows.h"' 'never includes a window'
  rules '#include "exchange/workers/ReadAhead.h"' 'never includes a worker'
  storage '#include "shell/workers/WorkerRun.h"' 'never includes a worker'
)

passed=0
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL: $1" >&2
  echo "$2" >&2
}

# The clean unit passes.
printf '%s\n' "$clean" >"$tree/src/exchange/rules/Unit.cpp"
out=$(cd "$tree" && bash scripts/check-shape.sh </dev/null 2>&1)
if [[ $? -eq 0 ]]; then passed=$((passed + 1)); else fail "rules (clean): refused" "$out"; fi
rm -f "$tree/src/exchange/rules/Unit.cpp"

# Every slip in a unit of its own: each unit is refused on its slip's line, with its reason.
for ((i = 0; i < ${#slips[@]}; i += 3)); do
  printf '%s\n%s\n' "$clean" "${slips[i + 1]}" >"$tree/src/exchange/${slips[i]}/Unit$i.cpp"
done
out=$(cd "$tree" && bash scripts/check-shape.sh </dev/null 2>&1)
rc=$?
for ((i = 0; i < ${#slips[@]}; i += 3)); do
  unit="src/exchange/${slips[i]}/Unit$i.cpp"
  line=$(grep -F "$unit:6: includes" <<<"$out")
  if [[ $rc -ne 0 && $line == *"${slips[i + 2]}"* ]] && ! grep -q "^$unit:[0-5]:" <<<"$out"; then
    passed=$((passed + 1))
  else
    fail "${slips[i]} ${slips[i + 1]}: exit $rc" "$out"
  fi
done

echo "$passed passed, $failed failed"
((failed == 0))
