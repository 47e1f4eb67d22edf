#!/usr/bin/env bash
# Static checks. Each is a function lint_<name> below, run in the order of `checks`; every check
# runs, and the script fails when any of them found something.
#   format  clang-format (.clang-format) on src/, tests/ and bench/; needs no build.
#   tidy    clang-tidy (.clang-tidy) on every source of src/ in the build's compilation database,
#           each unit's result cached outside the clone (scripts/tidy-cached.py); prints a count of
#           findings per check.
# Usage: scripts/lint.sh [build folder] [check...]   (JOBS=n to set parallel runs; no check: all)
# A new check is a function lint_<name> that prints what it found and returns non-zero on a
# finding, and its name in `checks`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}
root=$(pwd)
checks=(format tidy)
[ $# -gt 0 ] && checks=("$@")

lint_format() {
  # Generated sources are left as their generator writes them.
  local formatted unformatted status=0
  mapfile -t formatted < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -not -path 'src/l10n/generated/*' | sort)
  mkdir -p "$build"
  clang-format --dry-run -Werror "${formatted[@]}" 2>"$build/clang-format.log" || status=$?
  unformatted=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|warning)' "$build/clang-format.log" |
    sed -E 's/:[0-9]+:[0-9]+:.*//' | sort -u || true)
  if [ -n "$unformatted" ]; then
    echo "clang-format: not formatted:"
    echo "$unformatted" | sed 's/^/  /'
  fi
  echo "clang-format: $(printf '%s' "$unformatted" | grep -c . || true) files to format"
  return "$status"
}

lint_tidy() {
  local db="$build/compile_commands.json" sources tidy_log="$build/clang-tidy.log" tidy_status=0 findings
  if [ ! -f "$db" ]; then
    echo "lint: $db is missing; build first (make build)" >&2
    return 1
  fi
  # The units of ours that the build compiles from src/: the libraries' unity batches (each the
  # sources of one batch, read in one pass as the compiler reads them) and the sources compiled
  # alone. The Windows backend is not in the database; moc output lives in the build folder and is
  # not ours to lint.
  mapfile -t sources < <(python3 - "$db" "$root/src/" "$(cd "$build" && pwd)/src/" <<'PY'
import json, os, re, sys
db, prefix, built = sys.argv[1], sys.argv[2], sys.argv[3]
batch = re.compile(re.escape(built) + r"CMakeFiles/[^/]+\.dir/Unity/unity_[0-9]+_cxx\.cxx$")
seen = set()
for entry in json.load(open(db)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if (path.startswith(prefix) or batch.match(path)) and path not in seen:
        seen.add(path)
        print(path)
PY
)
  echo "clang-tidy: ${#sources[@]} files, $jobs at a time (full output in $tidy_log)"
  python3 scripts/tidy-cached.py "$build" "$root" "$jobs" "${sources[@]}" >"$tidy_log" || tidy_status=$?

  # A finding is reported once per translation unit that includes its header: count each place once.
  # A batch's own file is CMake's list of includes of .cpp files, which is what it is for.
  grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): .* \[[^]]+\]$' "$tidy_log" |
    grep -vE '/Unity/unity_[0-9]+_cxx\.cxx:[0-9]+:[0-9]+: warning: .*\[bugprone-suspicious-include\]$' |
    sort -u >"$build/clang-tidy.findings" || true
  findings=$(wc -l <"$build/clang-tidy.findings")
  if [ "$findings" -gt 0 ]; then
    sed -E 's/^([^:]+):[0-9]+:[0-9]+: .*$/\1/' "$build/clang-tidy.findings" | sort -u | sed "s|^$root/||; s|^|  |"
    echo "clang-tidy findings per check:"
    sed -E 's/.*\[([^]]+)\]$/\1/' "$build/clang-tidy.findings" | tr ',' '\n' | sort | uniq -c | sort -rn
  fi
  echo "clang-tidy: $findings findings"
  # A run that ended with an error status but printed no finding failed to run.
  if [ "$tidy_status" -ne 0 ] && [ "$findings" -eq 0 ]; then
    echo "clang-tidy failed to run (status $tidy_status); see $tidy_log" >&2
    return 1
  fi
  [ "$findings" -eq 0 ]
}

failed=()
for check in "${checks[@]}"; do
  if ! declare -F "lint_$check" >/dev/null; then
    echo "lint: no check named '$check' (checks: format tidy)" >&2
    exit 2
  fi
  "lint_$check" || failed+=("$check")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: failed: ${failed[*]}"
  exit 1
fi
scripts/design_checks.sh "$build"
