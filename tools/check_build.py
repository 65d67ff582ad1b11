#!/usr/bin/env python3
"""Build checks of one tree: fails on an include cycle between files of different folders, on an
include from a lower room of a program folder to a higher one, and on a
program or shared library that links both log writers (the daily writer of Clikora's device link
and the rotating writer of core). Both writers define WriteLog and ThreadWriteLogFunc; which one a
program would get depends on the link order, so a program must take exactly one.

Usage: check_build.py --source <repository> --build <build folder>
The link check reads CMake's file-API reply (codemodel v2) that tools/CMakeLists.txt asks for.
"""
import argparse
import json
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
SKIPPED_FOLDERS = {".git", "corpus", "regressions"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# The rooms of each program folder, bottom first: a file in a room includes only its own room and the
# rooms below. The room is the first folder below the program folder; files elsewhere in it (tests,
# benchmarks, the entry point) may include any room, and no room may include them, except the
# resource folders (resource identifiers).
ROOMS = {
    "windows/app": ["util", "settings", "notices", "functions", "update", "pages", "program"],
    "macos/app": ["services", "windows", "settings", "controller", "program"],
}
RESOURCE_FOLDERS = {"res", "resources"}

# The writers, by the source file that holds each one's WriteLog.
WRITERS = {
    "core/KMBLog.cpp": "rotating log writer (core)",
    "windows/device/KMBLog.cpp": "daily log writer (windows/device)",
}


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        subfolders[:] = sorted(
            d for d in subfolders
            if d not in SKIPPED_FOLDERS and not (rel == "." and (d == "build" or d.startswith("build-")))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name))


def include_graph(root):
    """File -> files it includes, as paths relative to root. Includes name a path from the root (the
    house rule) or, failing that, from the including file's folder; anything else is outside."""
    files = set(source_files(root))
    graph = {}
    for f in files:
        try:
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as stream:
                text = stream.read()
        except OSError:
            continue
        targets = []
        for name in INCLUDE.findall(text):
            for candidate in (os.path.normpath(name), os.path.normpath(os.path.join(os.path.dirname(f), name))):
                if candidate in files:
                    targets.append(candidate)
                    break
        graph[f] = targets
    return graph


def strongly_connected(graph):
    """Tarjan's components, without recursion (include chains may be long)."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(graph.get(start, ())))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(graph.get(child, ()))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def cycle_through(graph, members):
    """One include cycle inside a component, as a readable path."""
    inside = set(members)
    start = members[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in graph.get(node, ()):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in inside and child not in previous:
                previous[child] = node
                queue.append(child)
    return members


def include_cycles(root):
    """Include cycles whose files lie in more than one folder."""
    graph = include_graph(root)
    cycles = []
    for component in strongly_connected(graph):
        if len(component) < 2:
            continue
        if len({os.path.dirname(f) for f in component}) > 1:
            cycles.append(cycle_through(graph, component))
    return cycles


def room_of(path):
    """(program folder, room or None) of a file inside a program folder; None outside them."""
    for program in ROOMS:
        if path.startswith(program + "/"):
            first = path[len(program) + 1:].split("/", 1)
            room = first[0] if len(first) == 2 and first[0] in ROOMS[program] else None
            return program, room
    return None


def room_breaches(root):
    """Includes from a room to a higher room, or to a part of its program folder outside the rooms."""
    graph = include_graph(root)
    breaches = []
    for f in sorted(graph):
        place = room_of(f)
        if place is None or place[1] is None:
            continue
        program, room = place
        order = ROOMS[program]
        for target in graph[f]:
            other = room_of(target)
            if other is None or other[0] != program:
                continue
            if other[1] is None:
                if target[len(program) + 1:].split("/", 1)[0] in RESOURCE_FOLDERS:
                    continue
                breaches.append((f, target, "outside the rooms"))
            elif order.index(other[1]) > order.index(room):
                breaches.append((f, target, f"room {other[1]} is above {room}"))
    return breaches


def find_codemodel(node):
    if isinstance(node, dict):
        if node.get("kind") == "codemodel" and "jsonFile" in node:
            return node
        children = node.values()
    elif isinstance(node, list):
        children = node
    else:
        return None
    for child in children:
        found = find_codemodel(child)
        if found is not None:
            return found
    return None


def load_codemodel(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    if not os.path.isdir(reply):
        raise FileNotFoundError(f"no CMake file-API reply in {reply}: configure the build folder again")
    indexes = sorted(f for f in os.listdir(reply) if f.startswith("index-") and f.endswith(".json"))
    if not indexes:
        raise FileNotFoundError(f"no CMake file-API index in {reply}")
    with open(os.path.join(reply, indexes[-1])) as stream:
        index = json.load(stream)
    codemodel = find_codemodel(index.get("reply", {}))
    if codemodel is None:
        raise FileNotFoundError("the file-API reply holds no codemodel")
    with open(os.path.join(reply, codemodel["jsonFile"])) as stream:
        model = json.load(stream)
    targets = []
    for configuration in model.get("configurations", [])[:1]:
        for entry in configuration.get("targets", []):
            with open(os.path.join(reply, entry["jsonFile"])) as stream:
                targets.append(json.load(stream))
    return targets


def writers_of(target, source):
    kinds = set()
    for s in target.get("sources", []):
        path = s.get("path", "")
        if os.path.isabs(path):
            path = os.path.relpath(path, source)
        kind = WRITERS.get(os.path.normpath(path))
        if kind:
            kinds.add(kind)
    return kinds


def targets_with_both_writers(build, source):
    """Programs and shared libraries whose link takes both log writers."""
    targets = load_codemodel(build)
    by_artifact = {}
    for target in targets:
        kinds = writers_of(target, source)
        if not kinds:
            continue
        for artifact in target.get("artifacts", []):
            by_artifact[os.path.normpath(os.path.join(build, artifact["path"]))] = kinds
    found = []
    for target in targets:
        if target.get("type") not in ("EXECUTABLE", "SHARED_LIBRARY", "MODULE_LIBRARY"):
            continue
        kinds = set(writers_of(target, source))
        for fragment in target.get("link", {}).get("commandFragments", []):
            if fragment.get("role") != "libraries":
                continue
            path = fragment["fragment"].strip().strip('"')
            path = os.path.normpath(path if os.path.isabs(path) else os.path.join(build, path))
            kinds |= by_artifact.get(path, set())
        if len(kinds) > 1:
            found.append((target["name"], sorted(kinds)))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args(argv)
    failed = False
    for cycle in include_cycles(args.source):
        print("include cycle across folders: " + " -> ".join(cycle))
        failed = True
    for f, target, why in room_breaches(args.source):
        print(f"include against the room order: {f} -> {target} ({why})")
        failed = True
    try:
        for name, kinds in targets_with_both_writers(args.build, args.source):
            print(f"{name} links both log writers: {', '.join(kinds)}")
            failed = True
    except (OSError, ValueError, KeyError) as error:
        print(f"cannot read the build's link lines: {error}")
        failed = True
    if not failed:
        print("build checks passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
