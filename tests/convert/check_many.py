"""Reads many ANSI pictures as check_ansi.py reads one: with pyte and with ansilove, each cell
against the cell it should show.

    check_many.py LIST WORKDIR

LIST has one line per picture: the file, its expected cells (as check_ansi.py takes them) and
its number of rows, separated by tabs. Prints what differs, each line naming its file, and
exits 1 when anything does.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ansi"))
import check_ansi  # noqa: E402
from ansisys import print_complaints  # noqa: E402


def main():
    list_path, workdir = sys.argv[1], sys.argv[2]
    failed = False
    with open(list_path) as f:
        entries = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for path, expected_path, rows in entries:
        expected = check_ansi.read_expected(expected_path)
        complaints = []
        if len(expected) != int(rows) or any(len(row) != 79 for row in expected):
            complaints.append("the expected cells are not %s rows of 79" % rows)
        else:
            with open(path, "rb") as f:
                data = f.read()
            check_ansi.check_with_pyte(data, expected, complaints)
            check_ansi.check_with_ansilove(path, expected, workdir, complaints)
        failed = print_complaints(complaints, 5, os.path.basename(path) + ": ") or failed
    print("%d pictures read" % len(entries))
    sys.exit(1 if failed else 0)


main()
