#!/usr/bin/env bash
# Checks of the code's design that need no compiler: the includes run only downward through the
# layers (scripts/check_layers.py). Usage: scripts/design_checks.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
python3 scripts/check_layers.py
