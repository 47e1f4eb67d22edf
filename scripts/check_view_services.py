#!/usr/bin/env python3
"""Fails when a view looks up one of the program's stores or services instead of being given it.

The program's stores and services are read (`instance()`) once in src/main and handed down: each
view takes the references it needs from its maker, and passes them on to the views it builds, so a
test builds a view on stores of its own and no view quietly falls back on the program's. The views
(every file under src/ui) therefore call no `X::instance()`, with the exceptions below, which are no
collaborators of a view. Prints each call as `file:line: looks up X::instance(); ...`.
Usage: scripts/check_view_services.py [source root]   (default: the repository's src/)
"""

import pathlib
import re
import sys

# What a view may still reach by itself, and why.
ALLOWED = {
    # The language in use: every text of every view is read through AppLocalizations::of(), which is
    # this scope, and a view follows its change as it follows Qt's own translator.
    "LocalizationScope",
    # Qt's application object, not a service of ours.
    "QCoreApplication",
}
LOOKUP = re.compile(r"\b([A-Za-z_]\w*)\s*::\s*instance\s*\(")


def findings(root):
    views = root / "ui"
    for path in sorted(views.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            code = line.split("//", 1)[0]
            for match in LOOKUP.finditer(code):
                if match.group(1) not in ALLOWED:
                    yield (f"{path.relative_to(root.parent)}:{number}: looks up {match.group(1)}::instance(); "
                           "take it from the view's collaborators, handed down from src/main")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    found = list(findings(root.resolve()))
    for line in found:
        print(line)
    print(f"check_view_services: {len(found)} services looked up by views")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
