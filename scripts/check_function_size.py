#!/usr/bin/env python3
"""Keeps the functions that clang-tidy finds too long or too complex from growing in number.

clang-tidy's readability-function-size and readability-function-cognitive-complexity (.clang-tidy)
fail `make lint` on any function over the limits. The functions that were over them when the
checks came in carry a NOLINTNEXTLINE for those checks, and scripts/function_size_baseline.txt
lists them, one `path: function` a line. This fails when a marker is not in the list (a new
exception) and when a listed one has gone (the function was split: take it off the list), so the
list only ever shrinks. Usage: scripts/check_function_size.py
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BASELINE = ROOT / "scripts" / "function_size_baseline.txt"
CHECKS = ("readability-function-size", "readability-function-cognitive-complexity")
MARKER = re.compile(r"NOLINT(NEXTLINE|BEGIN)?\(([^)]*)\)")
NAME = re.compile(r"([A-Za-z_][A-Za-z0-9_:~]*)\s*\(")


def function_name(line):
    """The qualified name before the first parenthesis of a definition's line."""
    match = NAME.search(line)
    return match.group(1) if match else line.strip()


def markers():
    found = set()
    for folder in ("src", "tests", "bench"):
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines):
                match = MARKER.search(line)
                if not match or not any(check in match.group(2) for check in CHECKS):
                    continue
                following = lines[number + 1] if number + 1 < len(lines) else ""
                found.add(f"{path.relative_to(ROOT).as_posix()}: {function_name(following)}")
    return found


def main():
    listed = set()
    for line in BASELINE.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            listed.add(line.strip())
    found = markers()
    for entry in sorted(found - listed):
        print(f"{entry}: a new exception to the function size limits; split the function instead")
    for entry in sorted(listed - found):
        print(f"{entry}: no longer an exception; take it off {BASELINE.relative_to(ROOT)}")
    print(f"function size: {len(found)} functions over the limits, {len(listed)} listed")
    return 1 if found != listed else 0


if __name__ == "__main__":
    sys.exit(main())
