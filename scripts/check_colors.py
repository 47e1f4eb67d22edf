#!/usr/bin/env python3
"""Fails when a view spells a colour instead of asking the theme for a role.

Colours live in one table, ui/theme/app_theme.h, by role; so the views (src/ui outside ui/theme)
hold no hexadecimal colour: no QRgb literal of six or eight digits, no "#rrggbb" or "#rgb" in a
string, and none of Qt's named colours. Prints each as `file:line: spells a colour: text`.
Usage: scripts/check_colors.py [source root]   (default: the repository's src/)
"""

import pathlib
import re
import sys

SPELLED = [
    re.compile(r"\b0x[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?\b"),
    re.compile(r'"[^"\n]*#(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b[^"\n]*"'),
    re.compile(r"\bQt::(?:black|white|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray)\b"),
]


def findings(root):
    views = root / "ui"
    for path in sorted(views.rglob("*")):
        if path.suffix not in (".cpp", ".h") or (views / "theme") in path.parents:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code = line.split("//", 1)[0]
            for pattern in SPELLED:
                match = pattern.search(code)
                if match:
                    yield f"{path.relative_to(root.parent)}:{number}: spells a colour: {match.group(0)}"
                    break


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    found = list(findings(root.resolve()))
    for line in found:
        print(line)
    print(f"check_colors: {len(found)} colours spelled in views")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
