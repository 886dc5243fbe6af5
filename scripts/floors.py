#!/usr/bin/env python3
"""Folders are floors: a file includes from its own floor or the floors below.

Prints how many includes run from each folder to each other folder, lowest
floor first, then every include that climbs to a higher floor, and exits 1 if
there is one (or a folder of src/ that has no floor yet). The scene families
share one floor; an include from one family to another is allowed (a road to
the next scene) and marked "sideways".

    scripts/floors.py [ROOT]    ROOT: the project folder (default: this one's parent)
"""
import collections
import os
import re
import sys

# Lowest first. A folder is a path below ROOT; the families are every folder
# of src/game/ that is not the kit.
FLOORS = [
    ["engine"],
    ["src/core"],
    ["src/bridge"],
    ["src/framework"],
    ["src/screens"],
    ["src/game/kit"],
    ["src/game/*"],
    ["src/registry"],
    ["src/startup"],
    ["hosts"],
]
SCANNED = ["engine", "src", "hosts"]
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The folder unit of a path relative to ROOT ("src/game/eating"), or None."""
    parts = path.split("/")
    if parts[0] in ("engine", "hosts"):
        return parts[0]
    if parts[0] != "src" or len(parts) < 3:
        return None
    if parts[1] == "game" and len(parts) >= 4:
        return "src/game/" + parts[2]
    return "src/" + parts[1]


def floor_of(folder):
    for level, names in enumerate(FLOORS):
        for name in names:
            if name == folder:
                return level
    for level, names in enumerate(FLOORS):
        for name in names:
            if name.endswith("/*") and folder.startswith(name[:-1]):
                return level
    return None


def resolve(root, including, name):
    """The path below ROOT that `#include "name"` in `including` reaches, or None."""
    for base in ("src", "", os.path.dirname(including)):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def plural(n, noun):
    return f"{n} {noun}" + ("" if n == 1 else "s")


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    counts = collections.Counter()
    upward = []
    unplaced = set()
    for top in SCANNED:
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for file in sorted(files):
                if not SOURCE.search(file):
                    continue
                path = os.path.relpath(os.path.join(dirpath, file), root).replace(os.sep, "/")
                source = folder_of(path)
                if source is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, path, match.group(1))
                        reached = folder_of(target) if target else None
                        if reached is None:
                            continue
                        counts[(source, reached)] += 1
                        for folder in (source, reached):
                            if floor_of(folder) is None:
                                unplaced.add(folder)
                        if floor_of(source) is not None and floor_of(reached) is not None:
                            if floor_of(reached) > floor_of(source):
                                upward.append(f"{path}:{number}: {source} includes {match.group(1)}, a higher floor")

    def order(pair):
        return (floor_of(pair[0]) or 0, pair[0], floor_of(pair[1]) or 0, pair[1])

    for (source, reached) in sorted(counts, key=order):
        a, b = floor_of(source), floor_of(reached)
        mark = ""
        if a is not None and b is not None and source != reached:
            mark = "  UPWARD" if b > a else ("  sideways" if b == a else "")
        print(f"{counts[(source, reached)]:5d}  {source} -> {reached}{mark}")
    for line in upward:
        print(line)
    for folder in sorted(unplaced):
        print(f"{folder}: a folder without a floor (add it to FLOORS in scripts/floors.py)")
    if upward or unplaced:
        print(f"floors: {plural(len(upward), 'upward include')}, {plural(len(unplaced), 'folder')} without a floor")
        return 1
    print("floors: every include runs level or downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
