#!/usr/bin/env python3
"""Fails when a view spells a colour instead of asking the theme for a role.

Colours live in one table, ui/theme/app_theme.h, by role; so the views (src/ui outside ui/theme)
hold no hexadecimal colour: no QRgb literal of six or eight digits, no "#rrggbb" or "#rgb" in a
string, and none of Qt's named colours. Prints each as `file:line: spells a colour: text`.
Usage: scripts/check_colors.py [source root]   (default: the repository's src/)
"""

import re
import sys

import source_scan

SPELLED = [
    re.compile(r"\b0x[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?\b"),
    re.compile(r'"[^"\n]*#(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b[^"\n]*"'),
    re.compile(r"\bQt::(?:black|white|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray)\b"),
]


def findings(root):
    views = root / "ui"
    for path in source_scan.sources(views, skip=views / "theme"):
        for number, code in source_scan.code_lines(path):
            for pattern in SPELLED:
                match = pattern.search(code)
                if match:
                    yield f"{path.relative_to(root.parent)}:{number}: spells a colour: {match.group(0)}"
                    break


if __name__ == "__main__":
    sys.exit(source_scan.run(findings, lambda count: f"check_colors: {count} colours spelled in views"))
