#!/usr/bin/python3
"""The house's floors: a source file includes only files of its own folder or of the folders
below it, and no host uses the files of another.

    check_floors.py TREE          checks the tree; lists every include that runs upward
    check_floors.py --self-test   checks the checker on small trees made in a temporary folder

FLOORS below is the one table of the floors: every folder of sources at the top of the tree is
a floor of its own, so a new folder must be given its floor here (and its row in
CONTRIBUTING.md's table, which the check holds to this one) before the check passes.
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled module left in the source tree
import tree as tree_files  # noqa: E402

# The floors, top first, one folder a floor: a file includes only files of its own folder or of
# the folders below it, so no two folders can include each other, however far round. Tests,
# benchmarks and fuzz harnesses stand above the house and may include anything in it; they are
# not checked. CONTRIBUTING.md's table of the floors lists the same folders in the same order.
FLOORS = [
    "hosts",     # every host, and hosts/main.cpp, the program's main
    "commands",  # the commands beside the interactive program (render, show)
    "convert",   # the convert command
    "driver",    # the interactive program's flow: start-up and the cycle of its stages
    "loader",    # the stages that ask for a picture and load it
    "viewer",    # the stages of the overview, the preview and the save
    "screens",   # the text screens and the wait box the stages share; the stages' type
    "ansi",      # the names of the interactive program's saves
    "colour",    # the interactive program's colour registers and its tables of candidates
    "state",     # the interactive program's lasting state
    "platform",  # platform.h, what the program may call, and machine/, the emulated PC
    # The library below the program and its platform: it runs on neither.
    "library",   # libtesseragrapher: its face, the load entry, the colour model, the encoder
    "ansiview",  # ANSI pictures read and their SAUCE record, for a terminal and as PNG
    "pictures",  # the picture readers
    "readgif",   # the GIF decoder
    "ground",    # what everything stands on: colours, code page 437, fonts, files, command lines
]
ABOVE_THE_HOUSE = {"tests", "bench", "fuzz"}
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A file of one host's, named in a path: hosts/sdl/layout.cpp, ${CMAKE_SOURCE_DIR}/hosts/sdl/...
HOST_FILE = re.compile(r'(?:^|[/\s"])hosts/([A-Za-z_0-9]+)/')
# A row of CONTRIBUTING.md's table of the floors: | `folder/` | what stands on it |
DOCUMENTED_FLOOR = re.compile(r"^\|\s*`([A-Za-z_0-9]+)/`\s*\|")


def floor_of(folder):
    """The folder's floor, counted from the ground's 1; None for a folder without one."""
    return len(FLOORS) - FLOORS.index(folder) if folder in FLOORS else None


def include_faults(tree):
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
                                 f"{folder}/ to {target}/, which stands above it")
    return found


def host_faults(tree):
    """The hosts share a floor, but each host's folder (hosts/sdl/, hosts/web/, ...) is a room of
    its own: it includes no header of another host's and its CMakeLists.txt builds no file of
    another host's. What two hosts share stands in hosts/ itself."""
    found = []
    for path in tree_files.source_files(tree, SOURCE_ENDINGS + ("CMakeLists.txt",)):
        parts = path.split("/")
        if parts[0] != "hosts" or len(parts) < 3:
            continue
        room = parts[1]
        build = parts[-1] == "CMakeLists.txt"
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                if build:
                    line = line.split("#", 1)[0]
                else:
                    match = INCLUDE.match(line)
                    line = match.group(1) if match else ""
                for other in HOST_FILE.findall(line):
                    if other != room:
                        found.append(f"{path}:{number}: the host in hosts/{room}/ uses a file of "
                                     f"hosts/{other}/ (what two hosts share stands in hosts/)")
    return found


def documented_faults(tree):
    """Where CONTRIBUTING.md's table of the floors differs from FLOORS (a tree without the file,
    such as a self-test's, has nothing to differ)."""
    path = os.path.join(tree, "CONTRIBUTING.md")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as text:
        section = text.read().partition("\n## The floors\n")[2].partition("\n## ")[0]
    documented = [m.group(1) for m in map(DOCUMENTED_FLOOR.match, section.split("\n")) if m]
    if documented == FLOORS:
        return []
    return [f"CONTRIBUTING.md: the table of the floors lists {', '.join(documented) or 'nothing'}"
            f"; tests/conventions/check_floors.py has {', '.join(FLOORS)}"]


def faults(tree):
    return include_faults(tree) + host_faults(tree) + documented_faults(tree)


def self_test():
    """The checker against small trees, each with the fault it must find or the lack of one."""
    floors_table = "".join(f"| `{folder}/` | |\n" for folder in FLOORS)
    swapped = floors_table.replace("`driver/`", "`x/`").replace("`loader/`", "`driver/`")
    swapped = swapped.replace("`x/`", "`loader/`")
    cases = [
        # (files, how many faults, why)
        ({"ground/vga.h": "", "platform/machine/a.cpp": '#include "ground/vga.h"\n'}, 0,
         "an include of a lower floor is fine"),
        ({"viewer/a.h": "", "viewer/b.cpp": '#include "viewer/a.h"\n'}, 0,
         "an include within the folder is fine"),
        ({"hosts/run.h": "", "platform/machine/runner.cpp": '#include "hosts/run.h"\n'}, 1,
         "the machine includes a host: upward"),
        ({"ansiview/picture.h": "", "ground/png.cpp": '  #  include "ansiview/picture.h"\n'}, 1,
         "the ground includes a reader of ANSI pictures, written with spaces: upward"),
        ({"convert/convert.h": "", "readgif/draw.cpp": '#include "convert/convert.h"\n'}, 1,
         "a reader includes a front end: upward"),
        ({"loader/header.h": "", "ansi/pipeline.h": '#include "loader/header.h"\n'}, 1,
         "the pipeline includes the loader: two folders of the program, each a floor of its own"),
        ({"driver/flow.h": "", "loader/prompt.h": "", "driver/flow.cpp": '#include "loader/prompt.h"\n',
          "loader/prompt.cpp": '#include "driver/flow.h"\n'}, 1,
         "the driver and the loader include each other: the loop's upward half"),
        ({"driver/flow.h": "", "loader/capture.cpp": '#include "viewer/overview.h"\n',
          "viewer/overview.h": "", "viewer/overview.cpp": '#include "driver/flow.h"\n',
          "driver/flow.cpp": '#include "loader/capture.h"\n', "loader/capture.h": ""}, 1,
         "a loop round three folders runs upward once"),
        ({"tests/support/support.h": "", "viewer/a.cpp": '#include "tests/support/support.h"\n'},
         1, "the program includes the tests"),
        ({"web/page.cpp": ""}, 1, "a folder without a floor must be given one"),
        ({"viewer/a.cpp": '#include "a.h"\n', "viewer/a.h": ""}, 1,
         "an include without its folder hides its floor"),
        ({"tests/a_test.cpp": '#include "hosts/run.h"\n', "hosts/run.h": ""}, 0,
         "the tests stand above the house"),
        ({"pictures/bmp.cpp": '#include <png.h>\n#include "SDL2/SDL.h"\n'}, 0,
         "a header from outside the tree is no floor's"),
        ({"hosts/web/CMakeLists.txt": "add_executable(p main.cpp\n    ${CMAKE_SOURCE_DIR}/hosts/sdl/"
          "layout.cpp)\n# not hosts/headless/snapshots.cpp, a comment\n"}, 1,
         "the page builds a file of the window host's"),
        ({"hosts/web/CMakeLists.txt": "add_executable(p main.cpp hosts/headless/snapshots.cpp\n"
          "    hosts/sdl/layout.cpp hosts/web/keys.cpp)\n"}, 2,
         "paths from the top of the tree, after a blank: two of other hosts, one of its own"),
        ({"hosts/web/host.cpp": '#include "hosts/sdl/layout.h"\n#include "hosts/web/keys.h"\n'
          '#include "hosts/layout.h"\n', "hosts/sdl/layout.h": "", "hosts/web/keys.h": "",
          "hosts/layout.h": ""}, 1,
         "a host includes another host's header; its own and the hosts' shared ones are fine"),
        ({"hosts/main.cpp": '#include "hosts/terminal/terminal.h"\n',
          "hosts/terminal/terminal.h": "",
          "hosts/CMakeLists.txt": "add_subdirectory(sdl)\nadd_executable(m main.cpp\n"
          "    hosts/sdl/module.cpp)\n"}, 0,
         "hosts/ itself, above the hosts' rooms, may use any of them"),
        ({"CONTRIBUTING.md": "# C\n\n## The floors\n\n| floor | what |\n|---|---|\n" +
          floors_table + "\n## Next\n\n| `tests/` | |\n"}, 0,
         "the contributors' table lists the floors in their order; other sections are not read"),
        ({"CONTRIBUTING.md": "## The floors\n\n" + swapped}, 1,
         "the contributors' table has two floors the wrong way round"),
        ({"CONTRIBUTING.md": "## The floors\n\n" + floors_table.replace("| `screens/` | |\n", "")},
         1, "the contributors' table leaves out a floor"),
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
