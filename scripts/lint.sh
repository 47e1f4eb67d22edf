#!/usr/bin/env bash
# Static checks: clang-tidy (.clang-tidy) on every source of src/ in the build's compilation database,
# then clang-format (.clang-format) on src/, tests/ and bench/. Prints a count of findings per check
# and fails when there is any. Usage: scripts/lint.sh [build folder]   (JOBS=n to set parallel runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "lint: $db is missing; build first (make build)" >&2
  exit 1
fi

# Sources of ours under src/ that the build compiles (the Windows backend is not in the database;
# moc output lives in the build folder and is not ours to lint).
root=$(pwd)
mapfile -t sources < <(python3 - "$db" "$root/src/" <<'PY'
import json, os, sys
db, prefix = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(prefix) and path not in seen:
        seen.add(path)
        print(path)
PY
)

tidy_log="$build/clang-tidy.log"
echo "clang-tidy: ${#sources[@]} files, $jobs at a time (full output in $tidy_log)"
tidy_status=0
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet >"$tidy_log" 2>/dev/null || tidy_status=$?

# A finding is reported once per translation unit that includes its header: count each place once.
grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .* \[[^]]+\]$' "$tidy_log" | sort -u >"$build/clang-tidy.findings" || true
findings=$(wc -l <"$build/clang-tidy.findings")
if [ "$findings" -gt 0 ]; then
  grep -E '^/' "$build/clang-tidy.findings" | sed -E 's/^([^:]+):[0-9]+:[0-9]+: .*$/\1/' | sort -u |
    sed "s|^$root/||; s|^|  |"
  echo "clang-tidy findings per check:"
  sed -E 's/.*\[([^]]+)\]$/\1/' "$build/clang-tidy.findings" | tr ',' '\n' | sort | uniq -c | sort -rn
fi
echo "clang-tidy: $findings findings"
# Exit 1 from a clang-tidy run means findings (counted above); anything else is a failure to run.
if [ "$tidy_status" -ne 0 ] && [ "$findings" -eq 0 ]; then
  echo "clang-tidy failed to run (status $tidy_status); see $tidy_log" >&2
  exit 1
fi

# Generated sources are left as their generator writes them.
mapfile -t formatted < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -not -path 'src/l10n/generated/*' | sort)
format_status=0
clang-format --dry-run -Werror "${formatted[@]}" 2>"$build/clang-format.log" || format_status=$?
unformatted=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|warning)' "$build/clang-format.log" |
  sed -E 's/:[0-9]+:[0-9]+:.*//' | sort -u || true)
if [ -n "$unformatted" ]; then
  echo "clang-format: not formatted:"
  echo "$unformatted" | sed 's/^/  /'
fi
echo "clang-format: $(printf '%s' "$unformatted" | grep -c . || true) files to format"

if [ "$findings" -gt 0 ] || [ "$format_status" -ne 0 ]; then
  exit 1
fi
scripts/design_checks.sh "$build"
