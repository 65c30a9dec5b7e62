#!/usr/bin/env python3
"""The include check on a small tree of its own: what it lets through and
what it refuses, line by line."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "dev" / "check_includes.py"

# Each file with its includes; the comment after an include is the reason the
# checker must give, none when the include is allowed.
TREE = {
    "engine/frame/frame.h": [],
    "engine/frame/status.h": [],
    "engine/frame/busy.cc": [
        '"frame/status.h"',                        # Its own module.
        '"storage/storage.h" // storage is a higher layer than frame',
        '"library.h" // the library is above every layer',
        '"platform/api/window.h"',
        '"platform/core/core.h" // a private header of platform',
    ],
    "engine/storage/storage.h": ['"frame/frame.h"'],
    "engine/storage/journal.cc": [
        '"frame/status.h" // a private header of frame',
        '"include/quilbase.h"',                    # The C interface: anyone.
    ],
    "engine/query/query.h": [],
    "engine/query/cursor.h": [],
    "engine/schema/schema.h": [
        '"query/query.h" // query is a higher layer than schema',
        '"catalog/catalog.h" // catalog is a higher layer than schema',
    ],
    "engine/catalog/catalog.h": ['"query/query.h"', '"schema/schema.h"', '"storage/storage.h"'],
    "engine/catalog/registry.cc": ['"query/cursor.h" // a private header of query'],
    "engine/quilbase.cc": ['"library.h"', '"catalog/catalog.h"', '"frame/frame.h"'],
    "engine/library.h": [],
    "tests/engine/frame/busy_test.cc": [
        '"frame/status.h"',                        # A module's tests see all of it.
        '"tests/support/session_fixture.h"',
        '"tests/engine/schema/catalog_fixture.h" // schema is a higher layer than frame',
    ],
    "tests/engine/catalog/registry_test.cc": [
        '"tests/engine/schema/catalog_fixture.h"',  # A lower layer's test support.
        '"schema/records.h" // a private header of schema',
    ],
    "tests/support/engine_test_main.cc": ['"library.h"', '"catalog/catalog.h"'],
    "tools/quil/main.cc": ['"catalog.h"', '"include/quilbase.h"'],
}

CMAKE = {
    "engine/storage/CMakeLists.txt": "quil_module(NAME storage\n  SOURCES journal.cc\n"
                                     "  DEPENDS frame\n  LIBS quiltool)\n",
    "engine/schema/CMakeLists.txt": "quil_module(NAME schema SOURCES a.cc DEPENDS storage query frame)\n",
}


class CheckIncludesTest(unittest.TestCase):
    def test_every_offence_is_named_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            expected = []
            for name, includes in TREE.items():
                path = root / name
                path.parent.mkdir(parents=True, exist_ok=True)
                lines = []
                for number, include in enumerate(includes, 1):
                    target, _, reason = include.partition(" // ")
                    lines.append(f"#include {target}")
                    if reason:
                        expected.append(f"{name}:{number}: #include {target} ({reason})")
                path.write_text("\n".join(lines) + "\n")
            for name, text in CMAKE.items():
                (root / name).write_text(text)
            expected.append("engine/schema/CMakeLists.txt: quil_schema depends on query, "
                            "which is not a lower layer")
            run = subprocess.run([sys.executable, str(CHECKER), str(root)],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(sorted(run.stdout.splitlines()), sorted(expected))

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            for name, includes in {"engine/frame/frame.h": [],
                                   "engine/storage/storage.h": ['"frame/frame.h"']}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text("".join(f"#include {i}\n" for i in includes))
            run = subprocess.run([sys.executable, str(CHECKER), str(root)],
                                 capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
