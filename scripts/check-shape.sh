#!/usr/bin/env bash
# Checks the shape of the code (run by scripts/test.sh, so CI runs it):
#  1. includes go downward only: core < shell < catalogue < circulation and exchange (side by
#     side, neither includes the other) < serials < app; inside a library, units of rules/ and
#     storage/ never include a window (any */windows/* header), an outside source (any
#     */sources/* header), a worker (any */workers/* header: a rule is handed what runs on a
#     worker, it never starts one), the message facade (shell/Messages.h), a widget header of Qt
#     (QtWidgets: <QWidget>, <QtWidgets/QDialog>, <qlabel.h>, <QtWidgets>, ...) or a header of
#     the shell's widget kit (one that includes a widget header of Qt or of the kit, or declares
#     a widget class of Qt: shell/DlgKit.h, shell/Windows.h, ...);
#  2. no source file (src/, tests/, bench/) over 1,000 lines;
#  3. no SQL text or condition fragment in a window file (src/*/windows/): a window hands typed
#     values to storage or the query builder. WINDOW_SQL=report lists such lines without failing.
# Exit status 0 when the enforced checks pass.
set -uo pipefail
cd "$(dirname "$0")/.."

WINDOW_SQL=${WINDOW_SQL:-enforce}
for a in "$@"; do
  case "$a" in
    --enforce-window-sql) WINDOW_SQL=enforce ;;
    *) echo "usage: $0 [--enforce-window-sql] (the default; WINDOW_SQL=report only lists)" >&2; exit 2 ;;
  esac
done

failed=0
fail() { echo "$1" >&2; failed=1; }

# Debian's Python (scripts/install-deps.sh), not whatever python3 comes first on the PATH: a
# version manager's shim starts a shell and its own program for every call, seconds on a busy
# machine.
python=/usr/bin/python3

# 1. Includes. Each library may include from itself and those below it.
qt_widgets_dir=$(find /usr/include -maxdepth 3 -type d -name QtWidgets 2>/dev/null | head -n 1)
widget_headers=$( [[ -n $qt_widgets_dir ]] && ls "$qt_widgets_dir" | tr '\n' ' ')
# The headers of the shell's widget kit, by what they hold (see above), as "shell/Name.h".
widget_kit=$("$python" - "$widget_headers" <<'PY'
import glob, os, re, sys
widgets = set(sys.argv[1].split())
classes = {w for w in widgets if re.fullmatch(r"Q[A-Za-z]+", w)}
def qt_widget(inc):
    return inc == "QtWidgets" or inc.startswith("QtWidgets/") or inc in widgets
headers = {}
for path in glob.glob("src/shell/*.h"):
    text = open(path, encoding="utf-8").read()
    headers["shell/" + os.path.basename(path)] = (
        any(qt_widget(i) for i in re.findall(r'^\s*#\s*include\s*<([^>]+)>', text, re.M))
        or any(c in classes for c in re.findall(r'^\s*class\s+(Q[A-Za-z]+)\s*;', text, re.M)),
        re.findall(r'^\s*#\s*include\s*"(shell/[^"]+)"', text, re.M))
kit = {h for h, (direct, _) in headers.items() if direct}
grown = True
while grown:
    more = {h for h, (_, incs) in headers.items() if h not in kit and any(i in kit for i in incs)}
    kit |= more
    grown = bool(more)
print(" ".join(sorted(kit)))
PY
)
include_problems=$(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v widgetlist="$widget_headers" -v kitlist="$widget_kit" '
  BEGIN {
    n = split(widgetlist, w, " "); for (i = 1; i <= n; i++) widgets[w[i]] = 1
    n = split(kitlist, k, " "); for (i = 1; i <= n; i++) kit[k[i]] = 1
    allowed["core"] = " core "
    allowed["shell"] = " core shell "
    allowed["catalogue"] = " core shell catalogue "
    allowed["circulation"] = " core shell catalogue circulation "
    allowed["exchange"] = " core shell catalogue exchange "
    allowed["serials"] = " core shell catalogue circulation exchange serials "
    allowed["app"] = " core shell catalogue circulation exchange serials "
    libraries = " core shell catalogue circulation exchange serials "
  }
  FNR == 1 {
    split(FILENAME, part, "/"); lib = part[2]
    kind = (part[3] == "rules" || part[3] == "storage") ? part[3] : ""
    if (!(lib in allowed)) print FILENAME ": a folder that is no library (" lib ")"
  }
  /^[ \t]*#[ \t]*include[ \t]+"/ {
    inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
    target = inc; sub(/\/.*$/, "", target)
    if (index(libraries, " " target " ") == 0 || !(lib in allowed)) next
    if (index(allowed[lib], " " target " ") == 0)
      print FILENAME ":" FNR ": includes " inc ": " lib " may not include " target " (only downward, never sideways)"
    if (kind != "" && inc ~ /\/windows\//)
      print FILENAME ":" FNR ": includes " inc ": a unit of " kind "/ never includes a window"
    else if (kind != "" && inc ~ /\/sources\//)
      print FILENAME ":" FNR ": includes " inc ": a unit of " kind "/ never includes an outside source (sources use rules, not the other way)"
    else if (kind != "" && inc ~ /\/workers\//)
      print FILENAME ":" FNR ": includes " inc ": a unit of " kind "/ never includes a worker (workers use rules, not the other way)"
    else if (kind != "" && inc == "shell/Messages.h")
      print FILENAME ":" FNR ": includes " inc ": a unit of " kind "/ opens no message box (its caller does)"
    else if (kind != "" && (inc in kit))
      print FILENAME ":" FNR ": includes " inc ": a unit of " kind "/ holds no widget (a header of the widget kit)"
  }
  kind != "" && /^[ \t]*#[ \t]*include[ \t]*</ {
    inc = $0; sub(/^[^<]*</, "", inc); sub(/>.*$/, "", inc)
    if (inc == "QtWidgets" || inc ~ /^QtWidgets\// || (inc in widgets))
      print FILENAME ":" FNR ": includes <" inc ">: a unit of " kind "/ holds no widget"
  }')
[[ -n $include_problems ]] && fail "$include_problems"

# 2. File length.
long_files=$(find src tests bench \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 wc -l |
  awk '$2 != "total" && $1 > 1000 { print $2 ": " $1 " lines (at most 1,000)" }')
[[ -n $long_files ]] && fail "$long_files"

# 3. SQL in windows: string literals that hold SQL keywords or condition fragments.
sql_hits=$(find src -path '*/windows/*' \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 "$python" -c '
import re, sys
literal = re.compile(r"\"(?:[^\"\\]|\\.)*\"")
sql = re.compile(r"\b(select|insert\s+into|delete\s+from|update\s+\[|where|order\s+by|group\s+by|like|and|or|is\s+null)\b"
                 r"|\]\s*(=|<>|<=|>=|<|>)|(=|<>|<=|>=|<|>)\s*\?", re.I)
for path in sys.argv[1:]:
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        if line.lstrip().startswith("//"): continue
        if any(sql.search(m.group(0)[1:-1]) for m in literal.finditer(line)):
            print(f"{path}:{n}: {line.strip()}")
')
sql_count=$(printf '%s' "$sql_hits" | grep -c . || true)
if [[ $WINDOW_SQL == enforce ]]; then
  (( sql_count > 0 )) && { printf '%s\n' "$sql_hits" >&2; fail "$sql_count window lines hold SQL text or condition fragments"; }
else
  echo "window lines with SQL text or condition fragments: $sql_count (reported only; WINDOW_SQL=enforce fails on them)"
fi

if (( failed )); then
  echo "check-shape: FAILED" >&2
  exit 1
fi
echo "check-shape: ok"
