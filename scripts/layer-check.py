#!/usr/bin/env python3
"""Fails when the #include graph between the library folders of src/ breaks the layering.

The layering is the CMake link graph, read from the CMakeLists.txt files under src/: a folder
is the directory of a CMakeLists.txt that defines targets, and it depends on every folder whose
library one of its targets links. That graph must have no cycle, and a file may include only
headers of its own folder or of a folder its folder depends on, directly or through others.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SRC = ROOT / "src"

TARGET_RE = re.compile(r"\badd_(?:library|executable)\(\s*([\w-]+)")
LINK_RE = re.compile(r"\btarget_link_libraries\(\s*([\w-]+)([^)]*)\)")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_link_graph():
    """Returns the library folders and, per folder, the folders it links directly."""
    folder_of_target = {}
    links = []
    for cmake in sorted(SRC.rglob("CMakeLists.txt")):
        folder = cmake.parent.relative_to(SRC).as_posix()
        text = re.sub(r"#.*", "", cmake.read_text())
        for target in TARGET_RE.findall(text):
            folder_of_target[target] = folder
        links += [(target, args.split()) for target, args in LINK_RE.findall(text)]
    depends = {folder: set() for folder in folder_of_target.values()}
    for target, args in links:
        if target not in folder_of_target:
            continue
        own = folder_of_target[target]
        for arg in args:
            used = folder_of_target.get(arg)
            if used is not None and used != own:
                depends[own].add(used)
    return depends


def find_cycle(depends):
    """A list of folders forming a cycle, or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for used in sorted(depends[folder]):
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                cycle = visit(used, path + [used])
                if cycle:
                    return cycle
        state[folder] = "done"
        return None

    for folder in sorted(depends):
        if folder not in state:
            cycle = visit(folder, [folder])
            if cycle:
                return cycle
    return None


def reachable(depends):
    closure = {}

    def below(folder):
        if folder not in closure:
            closure[folder] = set()
            for used in depends[folder]:
                closure[folder] |= {used} | below(used)
        return closure[folder]

    for folder in depends:
        below(folder)
    return closure


def owner(path, folders):
    """The deepest library folder holding a path relative to src/, or None."""
    parts = Path(path).parts
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in folders:
            return candidate
    return None


def layer_order(depends):
    order, placed = [], set()
    while len(order) < len(depends):
        ready = sorted(f for f in depends if f not in placed and depends[f] <= placed)
        order += ready
        placed |= set(ready)
    return order


def main():
    depends = read_link_graph()
    cycle = find_cycle(depends)
    if cycle:
        print("layer check: the libraries of src/ depend on each other: " + " -> ".join(cycle))
        return 1
    below = reachable(depends)
    errors = []
    for source in sorted(SRC.rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(SRC).as_posix()
        own = owner(relative, depends)
        if own is None:
            continue
        for included in INCLUDE_RE.findall(source.read_text()):
            if not (SRC / included).is_file():
                continue
            used = owner(included, depends)
            if used is None or used == own or used in below[own]:
                continue
            why = "an upward include" if own in below[used] else f"{own} does not link {used}"
            errors.append(f'src/{relative}: #include "{included}": {why}')
    if errors:
        print("layer check: includes against the layering " + " < ".join(layer_order(depends)))
        print("\n".join(errors))
        return 1
    print("layer check: " + " < ".join(layer_order(depends)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
