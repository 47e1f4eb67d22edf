#!/usr/bin/env python3
"""Fails when a view looks up one of the program's stores or services instead of being given it.

The program's stores and services are read (`instance()`) once in src/main and handed down: each
view takes the references it needs from its maker, and passes them on to the views it builds, so a
test builds a view on stores of its own and no view quietly falls back on the program's. The views
(every file under src/ui) therefore call no `X::instance()`, with the exceptions below, which are no
collaborators of a view. Prints each call as `file:line: looks up X::instance(); ...`.
Usage: scripts/check_view_services.py [source root]   (default: the repository's src/)
"""

import re
import sys

import source_scan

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
    for path, number, match in source_scan.scan(root / "ui", LOOKUP):
        if match.group(1) not in ALLOWED:
            yield (f"{path.relative_to(root.parent)}:{number}: looks up {match.group(1)}::instance(); "
                   "take it from the view's collaborators, handed down from src/main")


if __name__ == "__main__":
    sys.exit(source_scan.run(findings, lambda count: f"check_view_services: {count} services looked up by views"))
