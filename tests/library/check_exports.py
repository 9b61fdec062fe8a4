#!/usr/bin/python3
"""The names the shared library exports are the face's, as the tree keeps them:

    check_exports.py LIBRARY EXPORTS HEADER PAGE

LIBRARY is libtesseragrapher.so, EXPORTS the kept list (library/exports.txt), HEADER
tesseragrapher.h, PAGE its manual page (man/tesseragrapher.3). The library's dynamic symbols,
the list, the functions the header declares and the calls the page describes (each named in
bold at the start of a line of its description) must be the same names, so that a change of
the face is made in all four on purpose.
"""
import re
import subprocess
import sys


def exported(library):
    done = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True,
                          text=True, check=True)
    names = set()
    for line in done.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] != "A":  # "A": the version node itself
            names.add(parts[2].split("@", 1)[0])
    return names


def kept(path):
    with open(path, encoding="utf-8") as file:
        return {line.strip() for line in file if line.strip() and not line.startswith("#")}


def declared(header):
    with open(header, encoding="utf-8") as file:
        text = re.sub(r"/\*.*?\*/", "", file.read(), flags=re.S)
    return set(re.findall(r"\bTG_API\b[^;(]*?\b(tg_[a-z_0-9]+)\s*\(", text))


def described(page):
    with open(page, encoding="utf-8") as file:
        text = file.read()
    description = text.split(".SH DESCRIPTION", 1)[-1].split(".SH RETURN VALUE", 1)[0]
    return set(re.findall(r"^\.B (tg_[a-z_0-9]+)\b", description, flags=re.M))


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    library, exports, header, page = sys.argv[1:]
    sets = {"the library exports": exported(library), f"{exports} lists": kept(exports),
            f"{header} declares": declared(header), f"{page} describes": described(page)}
    everything = set().union(*sets.values())
    failed = False
    for what, names in sets.items():
        missing = sorted(everything - names)
        if missing:
            failed = True
            print(f"{what} none of: {', '.join(missing)}")
    print(f"{len(everything)} names" + (": not the same in all four" if failed else ", the same"
                                        " in the library, the list, the header and the page"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
