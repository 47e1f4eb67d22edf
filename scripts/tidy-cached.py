#!/usr/bin/env python3
"""clang-tidy on translation units, each result kept in a cache outside the clone.

A unit's result is reused while its key is unchanged: the unit's preprocessed text (every header it
reads, the moc output among them, with the clone's folder written as a placeholder so that another
clone of the same commit shares the results), its compile flags, .clang-tidy and the clang-tidy
version. clang-tidy's output of a unit, findings and all, is stored as it printed it and printed
again on a hit, so a unit with findings fails the lint every time, cached or not.

The compile commands clang-tidy reads are the build's without the precompiled header's flags: the
header is GCC's and, forced into each unit, would only make clang-tidy parse every Qt header for
every unit.

Usage: tidy-cached.py BUILD_DIR ROOT JOBS SOURCE...   (prints clang-tidy's output on stdout)
Exit status: 0 when every run ended with 0, 1 when one ended with another status (its output is
printed; a crash is never cached).
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time

# Bump when what this script passes to clang-tidy changes the results.
KEY_VERSION = b"tidy-cache 1\n"
ROOT_TOKEN = "@QB_ROOT@"
# Entries not used for this long are removed.
MAX_AGE_SECONDS = 30 * 24 * 3600


def cache_dir():
    explicit = os.environ.get("QB_TIDY_CACHE")
    if explicit:
        return explicit
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "quillbeam-tidy")


def without_pch(args):
    """The compile arguments without the precompiled header: CMake's -include of cmake_pch.hxx and
    GCC's -Winvalid-pch."""
    out = []
    skip = False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if arg.startswith("-include") and "cmake_pch" in arg:
            continue
        if arg == "-Winvalid-pch":
            continue
        out.append(arg)
    return out


def entry_args(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def preprocess_args(args, source):
    """The same compile, stopped after the preprocessor, written to stdout."""
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg == source:
            continue
        out.append(arg)
    return out + ["-E", source, "-o", "-"]


def tidy_version():
    return subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout


def main():
    build, root, jobs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    sources = sys.argv[4:]
    db = json.load(open(os.path.join(build, "compile_commands.json")))
    entries = {}
    for entry in db:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path not in entries:
            entries[path] = entry

    # The database clang-tidy reads, without the precompiled header.
    tidy_db_dir = os.path.join(build, "tidy-db")
    os.makedirs(tidy_db_dir, exist_ok=True)
    tidy_db = []
    for entry in db:
        stripped = dict(entry)
        stripped.pop("command", None)
        stripped["arguments"] = without_pch(entry_args(entry))
        tidy_db.append(stripped)
    tidy_db_path = os.path.join(tidy_db_dir, "compile_commands.json")
    text = json.dumps(tidy_db, indent=1)
    if not os.path.exists(tidy_db_path) or open(tidy_db_path).read() != text:
        with open(tidy_db_path, "w") as f:
            f.write(text)

    common = hashlib.sha256()
    common.update(KEY_VERSION)
    common.update(tidy_version())
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        common.update(f.read())

    folder = cache_dir()
    os.makedirs(folder, exist_ok=True)

    def normalise(text):
        return text.replace(root, ROOT_TOKEN)

    def run_one(source):
        entry = entries[source]
        args = without_pch(entry_args(entry))
        key = common.copy()
        key.update(normalise(json.dumps(args[1:])).encode())
        pre = subprocess.run(preprocess_args(args, entry["file"]), cwd=entry["directory"],
                             capture_output=True)
        if pre.returncode != 0:
            # Not preprocessable: clang-tidy reports why; nothing is cached.
            digest = None
        else:
            key.update(normalise(pre.stdout.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape"))
            digest = key.hexdigest()
        cached = os.path.join(folder, digest) if digest else None
        if cached and os.path.exists(cached):
            with open(cached) as f:
                stored = json.load(f)
            os.utime(cached)
            return True, stored["status"], stored["output"].replace(ROOT_TOKEN, root)
        run = subprocess.run(["clang-tidy", "-p", tidy_db_dir, "--quiet", source],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        output = run.stdout.decode("utf-8", "replace")
        if cached and run.returncode in (0, 1):
            temp = cached + ".%d.tmp" % os.getpid()
            with open(temp, "w") as f:
                json.dump({"status": run.returncode, "output": normalise(output)}, f)
            os.replace(temp, cached)
        return False, run.returncode, output

    hits = 0
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for hit, status, output in pool.map(run_one, sources):
            hits += hit
            failed |= status != 0
            sys.stdout.write(output)
    sys.stdout.flush()
    print("clang-tidy: %d of %d units from the cache in %s" % (hits, len(sources), folder),
          file=sys.stderr)

    now = time.time()
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            if now - os.path.getmtime(path) > MAX_AGE_SECONDS:
                os.remove(path)
        except OSError:
            pass
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
