#!/usr/bin/env python3
"""Replaces the source globs of the CMakeLists files with explicit lists of the files they match today.

    tools/explicit_sources.py            shows what would change
    tools/explicit_sources.py --write    rewrites the CMakeLists files

Only `file(GLOB <var> [CONFIGURE_DEPENDS] <pattern>...)` with patterns under
${CMAKE_CURRENT_SOURCE_DIR} is rewritten, into `set(<var> ...)` with the same variable, so the
filters and list operations that follow keep working.
"""
import argparse
import glob
import os
import re
import sys

GLOB = re.compile(r"^(?P<indent>[ \t]*)file\(\s*GLOB\s+(?P<var>\w+)\s+(?P<args>[^)]*)\)", re.MULTILINE)
PREFIX = "${CMAKE_CURRENT_SOURCE_DIR}"


def explicit(cmakelists):
    folder = os.path.dirname(cmakelists)
    with open(cmakelists) as stream:
        text = stream.read()

    def replace(match):
        patterns = [a for a in match.group("args").split() if a != "CONFIGURE_DEPENDS"]
        if not all(p.startswith(PREFIX + "/") for p in patterns):
            return match.group(0)
        files = set()
        for pattern in patterns:
            files.update(glob.glob(os.path.join(folder, pattern[len(PREFIX) + 1:])))
        indent = match.group("indent")
        lines = [f"{indent}  {PREFIX}/{os.path.relpath(f, folder)}" for f in sorted(files)]
        return f"{indent}set({match.group('var')}" + ("\n" + "\n".join(lines) if lines else "") + ")"

    return text, GLOB.sub(replace, text)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args(argv)
    for folder, subfolders, files in os.walk(args.source):
        subfolders[:] = sorted(d for d in subfolders if d != ".git" and not d.startswith("build"))
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        before, after = explicit(path)
        if before == after:
            continue
        print(f"== {os.path.relpath(path, args.source)}")
        if args.write:
            with open(path, "w") as stream:
                stream.write(after)
        else:
            print(after)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
