#!/usr/bin/env python3
"""Fails when an include crosses a module boundary or goes up the layers.

The engine's layers, lowest first, are the folders of LAYERS (engine/README.md);
the library (engine/quilbase.cc, engine/ordinals.cc, engine/library.h) sits on
top of them. The rules:

- A layer includes nothing of a higher layer, nor the library's header
  ("library.h"); its tests under tests/engine/<layer>/ include no test
  support of a higher layer's tests either.
- A module's own code, and its tests under tests/<same path>, may include
  anything of it; everyone else includes only what is public: engine/<m>/<m>.h
  (found as "<m>/<m>.h"), and for the platform (one module) platform/platform.h
  and platform/api/*.h.
- Each layer's CMake target (quil_module in engine/<layer>/CMakeLists.txt)
  DEPENDS only on lower layers.

Prints one line per offence (path:line: text) and exits 1 if any. The root
is the repository's unless given as the first argument.
"""
import pathlib
import re
import sys

LAYERS = ["frame", "storage", "schema", "query", "catalog", "report", "window"]
LIBRARY = "library"  # The files at engine/ itself.
LIBRARY_HEADERS = {"library.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
MODULE_CALL = re.compile(r"quil_module\((.*?)\)", re.S)
SKIP = {"build", ".git", "demo"}


def rank(layer):
    if layer == LIBRARY:
        return len(LAYERS)
    return LAYERS.index(layer) if layer in LAYERS else None


def modules(root):
    engine = root / "engine"
    found = {p.name for p in engine.iterdir() if p.is_dir() and p.name != "include"}
    return found | {"platform"}


def owner(root, path, known):
    """The module a file belongs to (its tests belong to it too), or None."""
    parts = path.relative_to(root).parts
    if parts[0] == "tests":
        parts = parts[1:]
    if parts[:1] == ("platform",):
        return "platform"
    if len(parts) > 1 and parts[0] == "engine":
        if parts[1] in known:
            return parts[1]
        if len(parts) == 2:
            return LIBRARY
    return None


def is_public(module, rest):
    if module == "platform":
        return rest == "platform.h" or rest.startswith("api/")
    return rest == module + ".h"


def offence(mine, target, known):
    """Why module `mine` may not include `target`, or None when it may."""
    mine_rank = rank(mine) if mine is not None else None
    parts = target.split("/")
    if len(parts) == 1:
        if target in LIBRARY_HEADERS and mine_rank is not None and mine != LIBRARY:
            return "the library is above every layer"
        return None
    if parts[0] == "tests":
        # A test's support files belong to the layer of their folder.
        theirs = rank(parts[2]) if len(parts) > 3 and parts[1] == "engine" else None
        if mine_rank is not None and theirs is not None and theirs > mine_rank:
            return f"{parts[2]} is a higher layer than {mine}"
        return None
    module, rest = parts[0], "/".join(parts[1:])
    if module not in known or module == mine:
        return None
    theirs = rank(module)
    if mine_rank is not None and theirs is not None and theirs > mine_rank:
        return f"{module} is a higher layer than {mine}"
    if not is_public(module, rest):
        return f"a private header of {module}"
    return None


def depends_offences(root):
    """Each layer's target may depend only on lower layers."""
    bad = []
    for layer in LAYERS:
        cmake = root / "engine" / layer / "CMakeLists.txt"
        if not cmake.exists():
            continue
        for call in MODULE_CALL.finditer(cmake.read_text()):
            words = call.group(1).split()
            if "DEPENDS" not in words:
                continue
            for word in words[words.index("DEPENDS") + 1:]:
                if word.isupper():
                    break  # The next keyword (LIBS, INCLUDE_ROOT).
                if rank(word) is None or rank(word) >= rank(layer):
                    bad.append(f"{cmake.relative_to(root)}: quil_{layer} depends on {word}, "
                               f"which is not a lower layer")
    return bad


def main():
    root = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parents[2]
    known = modules(root)
    bad = []
    for path in sorted(root.glob("**/*")):
        rel = path.relative_to(root).parts
        if path.suffix not in {".h", ".cc"} or SKIP & set(rel):
            continue
        mine = owner(root, path, known)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            reason = offence(mine, m.group(1), known) if m else None
            if reason:
                bad.append(f"{path.relative_to(root)}:{number}: {line.strip()} ({reason})")
    bad += depends_offences(root)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
