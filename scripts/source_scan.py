"""What the design checks share: the walk over a folder of sources, their lines, and the run of a
check that prints each finding and a count and fails on any.

A check is a function that takes the source root (src/, resolved) and yields one message a finding;
`run(check, summary)` is its main(). Lines are read as UTF-8, a byte that is not shown as U+FFFD, so
that one stray byte in a comment does not stop a check.
"""

import pathlib
import sys

SOURCE_ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"


def sources(folder, suffixes=(".cpp", ".h"), skip=None):
    """The files under folder with one of these suffixes, in a stable order; none under skip."""
    for path in sorted(folder.rglob("*")):
        if path.suffix in suffixes and path.is_file() and (skip is None or skip not in path.parents):
            yield path


def lines(path):
    """The file's lines, each with its number from 1."""
    return enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1)


def code_lines(path):
    """The file's lines without what a // comment holds, each with its number from 1."""
    for number, line in lines(path):
        yield number, line.split("//", 1)[0]


def scan(folder, pattern, suffixes=(".cpp", ".h"), skip=None):
    """Every match of pattern in the code (comments aside) of the sources under folder, as
    (path, line number, match), in file and line order."""
    for path in sources(folder, suffixes, skip):
        for number, code in code_lines(path):
            for match in pattern.finditer(code):
                yield path, number, match


def run(check, summary):
    """Runs check on the source root named on the command line (default: the repository's src/),
    prints each finding and then summary(count), and returns the exit status: 1 on any finding."""
    root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else SOURCE_ROOT
    found = list(check(root))
    for line in found:
        print(line)
    print(summary(len(found)))
    return 1 if found else 0
