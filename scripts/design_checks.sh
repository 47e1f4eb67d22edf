#!/usr/bin/env bash
# Checks of the code's design that need no compiler: the includes run only downward through the
# layers (scripts/check_layers.py), and the functions excused from clang-tidy's size and complexity
# limits are still the listed ones (scripts/check_function_size.py), no view spells a colour
# instead of asking the theme for a role (scripts/check_colors.py), and no view looks up one of the
# program's stores or services instead of being given it (scripts/check_view_services.py). The
# walk over the sources and the way a check reports are theirs in common (scripts/source_scan.py).
# Usage: scripts/design_checks.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
python3 scripts/check_layers.py || status=1
python3 scripts/check_function_size.py || status=1
python3 scripts/check_colors.py || status=1
python3 scripts/check_view_services.py || status=1
exit $status
