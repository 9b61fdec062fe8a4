"""What the tree's checkers share: the source files of a tree, and running a checker as a
command (a tree to check, or --self-test)."""
import os
import subprocess
import sys


def source_files(tree, endings):
    """The files of a tree that git knows of (every file, outside a checkout) with one of the
    endings, as paths from the top of the tree."""
    try:
        listed = subprocess.run(["git", "-C", tree, "ls-files", "--cached", "--others",
                                 "--exclude-standard"], check=True, capture_output=True,
                                text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        listed = [os.path.relpath(os.path.join(d, f), tree)
                  for d, _, files in os.walk(tree) for f in files]
    return sorted(p for p in listed if p.endswith(endings) and os.path.isfile(os.path.join(tree, p)))


def write_tree(tree, files):
    """Writes {path: text} below tree, for a self-test."""
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
        with open(os.path.join(tree, path), "w") as out:
            out.write(text)


def run(usage, faults, self_test, what, clean):
    """The command: lists the faults of the tree named (exit 1 when there are any), or runs the
    self-test."""
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    found = faults(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} {what}")
        return 1
    print(clean)
    return 0
