#!/usr/bin/env python3
"""Fails when an include of src/ runs upward through the layers of docs/architecture.md.

Each folder of src/ has a rank, from utils (lowest) to main (highest); a file may include files of
its own rank or lower. An include is placed by its first path segments, so a header generated into
the build tree under a folder's name (l10n/generated/...) counts as that folder's; one outside the
folders (Qt, the standard library) is not checked. Prints each upward include as
`file:line: includes upward: header (from -> to)`.
Usage: scripts/check_layers.py [source root]   (default: the repository's src/)
"""

import pathlib
import re
import sys

import source_scan

# Lowest first. A folder of src/ that is missing here fails the check, so a new one gets a place.
LAYERS = [
    ["utils"],
    ["l10n"],
    ["models"],
    ["platform"],
    ["variables_system"],
    ["services"],
    ["stores"],
    ["updates"],
    ["network"],
    ["platform/x11", "platform/fake", "platform/win"],
    ["ui/theme"],
    ["ui/widgets", "ui/dialogs"],
    ["ui/screens"],
    ["main"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative):
    """The longest folder of LAYERS that holds this path (relative to src/), or None."""
    parts = pathlib.PurePosixPath(relative).parts
    for depth in (2, 1):
        folder = "/".join(parts[:depth])
        if len(parts) > depth and folder in RANK:
            return folder
    return None


def findings(root):
    for path in source_scan.sources(root, suffixes=(".h", ".cpp", ".in")):
        relative = path.relative_to(root).as_posix()
        if relative.count("/") == 0:
            continue
        own = folder_of(relative)
        if own is None:
            yield f"src/{relative}: its folder has no rank in scripts/check_layers.py"
            continue
        for number, line in source_scan.lines(path):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = folder_of(match.group(1))
            if target is not None and RANK[target] > RANK[own]:
                yield f"src/{relative}:{number}: includes upward: {match.group(1)} ({own} -> {target})"


if __name__ == "__main__":
    sys.exit(source_scan.run(findings, lambda count: f"layers: {count} upward includes or folders without a rank"))
