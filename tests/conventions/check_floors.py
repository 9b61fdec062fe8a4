#!/usr/bin/python3
"""The house's floors: a source file includes only files of its own floor or lower ones.

    check_floors.py TREE          checks the tree; lists every include that runs upward
    check_floors.py --self-test   checks the checker on small trees made in a temporary folder

FLOORS below is the one table of the floors: every folder of sources at the top of the tree
stands on one of them, so a new folder must be given its floor here before the check passes.
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled module left in the source tree
import tree as tree_files  # noqa: E402

# Top floor first. Tests, benchmarks and fuzz harnesses stand above the house and may include
# anything in it; they are not checked.
FLOORS = [
    ("hosts", ["hosts"]),
    ("front ends", ["commands", "convert"]),
    ("interactive program", ["driver", "loader", "viewer", "ansi", "colour", "state"]),
    # The platform is the interactive program's alone: the library below it runs on none.
    ("platform", ["platform"]),
    ("library", ["library", "ansiview"]),
    ("readers", ["readgif", "pictures"]),
    ("ground", ["ground"]),
]
ABOVE_THE_HOUSE = {"tests", "bench", "fuzz"}
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(folder):
    for level, (_, folders) in enumerate(FLOORS):
        if folder in folders:
            return len(FLOORS) - level  # ground is 1
    return None


def floor_name(folder):
    return next(name for name, folders in FLOORS if folder in folders)


def faults(tree):
    """Every include that runs upward or leaves the house's floors, as lines of text."""
    found = []
    for path in tree_files.source_files(tree, SOURCE_ENDINGS):
        folder = path.split("/", 1)[0]
        if folder in ABOVE_THE_HOUSE:
            continue
        own = floor_of(folder)
        if own is None:
            found.append(f"{path}: the folder {folder}/ has no floor in tests/conventions/check_floors.py")
            continue
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if "/" not in included:
                    found.append(f"{path}:{number}: #include \"{included}\" names no folder "
                                 "(includes name their file from the top of the tree)")
                    continue
                target = included.split("/", 1)[0]
                if target in ABOVE_THE_HOUSE:
                    found.append(f"{path}:{number}: #include \"{included}\" reaches into {target}/")
                    continue
                theirs = floor_of(target)
                if theirs is None:
                    continue  # a library's own header included with quotes, such as <png.h>'s
                if theirs > own:
                    found.append(f"{path}:{number}: #include \"{included}\" runs upward, from "
                                 f"{floor_name(folder)} ({folder}/) to {floor_name(target)} "
                                 f"({target}/)")
    return found


def self_test():
    """The checker against small trees, each with the fault it must find or the lack of one."""
    cases = [
        # (files, how many faults, why)
        ({"ground/vga.h": "", "platform/machine/a.cpp": '#include "ground/vga.h"\n'}, 0,
         "an include of a lower floor is fine"),
        ({"viewer/a.h": "", "viewer/b.cpp": '#include "viewer/a.h"\n'}, 0,
         "an include within the folder is fine"),
        ({"ansi/a.h": "", "colour/b.cpp": '#include "ansi/a.h"\n'}, 0,
         "an include within the floor is fine"),
        ({"hosts/run.h": "", "platform/machine/runner.cpp": '#include "hosts/run.h"\n'}, 1,
         "the machine includes a host: upward"),
        ({"ansiview/picture.h": "", "ground/png.cpp": '  #  include "ansiview/picture.h"\n'}, 1,
         "the ground includes a reader of ANSI pictures, written with spaces: upward"),
        ({"convert/convert.h": "", "readgif/draw.cpp": '#include "convert/convert.h"\n'}, 1,
         "a reader includes a front end: upward"),
        ({"tests/support/support.h": "", "viewer/a.cpp": '#include "tests/support/support.h"\n'},
         1, "the program includes the tests"),
        ({"web/page.cpp": ""}, 1, "a folder without a floor must be given one"),
        ({"viewer/a.cpp": '#include "a.h"\n', "viewer/a.h": ""}, 1,
         "an include without its folder hides its floor"),
        ({"tests/a_test.cpp": '#include "hosts/run.h"\n', "hosts/run.h": ""}, 0,
         "the tests stand above the house"),
        ({"pictures/bmp.cpp": '#include <png.h>\n#include "SDL2/SDL.h"\n'}, 0,
         "a header from outside the tree is no floor's"),
    ]
    failed = 0
    for files, expected, why in cases:
        with tempfile.TemporaryDirectory() as tree:
            tree_files.write_tree(tree, files)
            got = faults(tree)
            if len(got) != expected:
                failed += 1
                print(f"FAIL: {why}: expected {expected} faults, found {got}")
    print(f"{len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main():
    return tree_files.run(__doc__, faults, self_test, "include(s) against the floors",
                          "every include stays on its floor or goes down")


if __name__ == "__main__":
    sys.exit(main())
