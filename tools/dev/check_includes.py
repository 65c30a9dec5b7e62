#!/usr/bin/env python3
"""Fails when a file includes another module's private header.

Modules are the folders under engine/ (public header engine/<m>/<m>.h, found
as "<m>/<m>.h") and platform/ as a whole (public: platform/platform.h and
platform/api/*.h). A module's own code, and its tests under tests/<same path>,
may include anything of it; everyone else includes only what is public.
Prints one line per offending include (path:line: text) and exits 1 if any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"')
SKIP = {"build", ".git", "demo"}


def modules():
    engine = ROOT / "engine"
    found = {p.name for p in engine.iterdir() if p.is_dir() and p.name != "include"}
    return found | {"platform"}


def owner(path, known):
    parts = path.relative_to(ROOT).parts
    if parts[0] == "tests":
        parts = parts[1:]
    if parts[:1] == ("platform",):
        return "platform"
    if len(parts) > 1 and parts[0] == "engine" and parts[1] in known:
        return parts[1]
    return None


def is_public(module, rest):
    if module == "platform":
        return rest == "platform.h" or rest.startswith("api/")
    return rest == module + ".h"


def main():
    known = modules()
    bad = []
    for path in sorted(ROOT.glob("**/*")):
        rel = path.relative_to(ROOT).parts
        if path.suffix not in {".h", ".cc"} or SKIP & set(rel):
            continue
        mine = owner(path, known)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in known or m.group(1) == mine:
                continue
            if not is_public(m.group(1), m.group(2)):
                bad.append(f"{path.relative_to(ROOT)}:{number}: {line.strip()}")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
