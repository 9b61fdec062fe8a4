#!/usr/bin/python3
"""The library as another program meets it: installed into a temporary prefix, a C program
(caller.c) built only with what pkg-config says of it, against the shared library and the
static one, converting real pictures of every format in several views, and its results held
against `tesseragrapher convert`'s files and messages; and the README's example, built as it
says, against convert's bytes.

    check_caller.py BUILD SOURCE TESTDATA            the conversions, from file, memory, threads
    check_caller.py --valgrind BUILD SOURCE TESTDATA the same (fewer) under valgrind
    check_caller.py --opens BUILD SOURCE TESTDATA    each picture opened once by convert

Exit status 0 when every result is convert's, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (zoom, x, y, lines, placement, sauce): why each view is here.
VIEWS = [
    ((4, -1, -1, 50, 0, 0), "convert's defaults: the whole picture"),
    ((1, 0, 0, 25, 0, 0), "the closest zoom in the 80 x 25 layout, at a corner"),
    ((2, 300, 20, 50, 0, 0), "a centre the view is moved in from"),
    ((3, 50, 180, 25, 3, 0), "a small picture enlarged and in the middle"),
    ((4, 160, 100, 50, 0, 1), "a SAUCE record"),
]
# What each format begins with, as the readers tell them.
SIGNATURES = [
    ("GIF", lambda b: b[:6] in (b"GIF87a", b"GIF89a")),
    ("PNG", lambda b: b.startswith(b"\x89PNG\r\n\x1a\n")),
    ("JPEG", lambda b: b.startswith(b"\xff\xd8\xff")),
    ("WebP", lambda b: b[:4] == b"RIFF" and b[8:12] == b"WEBP"),
    ("BMP", lambda b: b[:2] == b"BM"),
    ("TIFF", lambda b: b[:4] in (b"II*\0", b"MM\0*")),
]
PROGRAM = "tesseragrapher"


def run(command, **options):
    return subprocess.run(command, capture_output=True, **options)


def convert_arguments(view):
    zoom, x, y, lines, placement, sauce = view
    arguments = ["--zoom", str(zoom), "--lines", str(lines)]
    if (x, y) != (-1, -1):
        arguments += ["--centre", f"{x},{y}"]
    if placement & 1:
        arguments.append("--fit")
    if placement & 2:
        arguments.append("--middle")
    if sauce:
        arguments += ["--sauce", "--title", "T", "--author", "A", "--group", "G"]
    return arguments


def libjpeg_reads_unset_memory(path):
    """Whether libjpeg's own djpeg, under valgrind, hands on bytes it never set for this file:
    libjpeg-turbo 2.1 does so for some damaged arithmetic-coded files, whose rows then reach
    the library unset. Such a fault is libjpeg's, and a file that shows it is left out of the
    valgrind run."""
    done = run(["valgrind", "-q", "--error-exitcode=3", "djpeg", "-scale", "1/8", path])
    return done.returncode == 3


def pictures_of_every_format(build, source, testdata, work, accepted, refused,
                             valgrind=False):
    """For each format, the first pictures convert takes and the first it refuses (by name),
    and bytes no reader takes. The test pictures hold no WebP or TIFF: the readers' tests make
    them with Pillow from one of the pictures (tests/pictures/make_pictures.py), and so does
    this test."""
    program = os.path.join(build, PROGRAM)
    made = os.path.join(work, "made")
    os.makedirs(made)
    subprocess.run(["/usr/bin/python3", os.path.join(source, "tests", "pictures",
                                                     "make_pictures.py"),
                    os.path.join(testdata, "other", "vgl_5674_0098.png"), made], check=True)
    chosen = []
    for name, signature in SIGNATURES:
        taken, left = [], []
        for root in [os.path.join(testdata, folder) for folder in ("gif", "png", "other")] + [made]:
            for entry in sorted(os.listdir(root)) if os.path.isdir(root) else []:
                path = os.path.join(root, entry)
                if len(taken) >= accepted and len(left) >= refused:
                    break
                with open(path, "rb") as file:
                    if not signature(file.read(16)):
                        continue
                ok = run([program, "convert", "-o", "-", path]).returncode == 0
                if ok and valgrind and name == "JPEG" and libjpeg_reads_unset_memory(path):
                    continue
                if ok and len(taken) < accepted:
                    taken.append(path)
                elif not ok and len(left) < refused:
                    left.append(path)
        if not taken:
            raise SystemExit(f"no {name} picture that convert takes in {testdata}")
        chosen += taken + left
    damaged = {"empty": b"", "no signature": b"this is no picture\n" * 8,
               "a GIF cut in its header": b"GIF89a\x40\x01"}
    for why, data in damaged.items():
        path = os.path.join(work, why.replace(" ", "-"))
        with open(path, "wb") as file:
            file.write(data)
        chosen.append(path)
    return chosen


def install(build, prefix):
    done = run(["cmake", "--install", build, "--prefix", prefix, "--component", "library"])
    if done.returncode != 0:
        raise SystemExit("the install failed:\n" + done.stderr.decode())
    return os.path.join(prefix, next(d for d in ("lib", "lib64") if os.path.isdir(
        os.path.join(prefix, d, "pkgconfig"))))


def pkg_config(libdir, *arguments):
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"))
    done = run(["pkg-config", *arguments, "tesseragrapher"], env=environment, text=True)
    if done.returncode != 0:
        raise SystemExit("pkg-config: " + done.stderr)
    return done.stdout.split()


def build_callers(source, libdir, work):
    """The caller against the shared library and against the static one; the header as
    C++17 too."""
    caller = os.path.join(source, "tests", "library", "caller.c")
    strict = ["-Wall", "-Wextra", "-Werror", "-pedantic"]
    cflags = pkg_config(libdir, "--cflags")
    shared = os.path.join(work, "caller-shared")
    static = os.path.join(work, "caller-static")
    archive = os.path.join(libdir, "libtesseragrapher.a")
    static_libs = [archive if flag == "-ltesseragrapher" else flag
                   for flag in pkg_config(libdir, "--static", "--libs")]
    commands = [
        ["cc", "-std=c99", *strict, "-pthread", *cflags, caller, "-o", shared,
         *pkg_config(libdir, "--libs")],
        ["cc", "-std=c99", *strict, "-pthread", *cflags, caller, "-o", static, *static_libs],
        ["c++", "-std=c++17", *strict, *cflags, "-fsyntax-only", "-x", "c++",
         os.path.join(source, "tests", "library", "header.cpp")],
    ]
    for command in commands:
        done = run(command, text=True)
        if done.returncode != 0:
            raise SystemExit(" ".join(command) + "\n" + done.stderr)
    return shared, static


def readme_example(source, libdir, work, build, picture):
    """The README's example, built as its comment says (with warnings as errors), gives
    convert's bytes for the view it names; the differences, as lines."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as file:
        text = file.read().split("## Using the library", 1)[1]
    program = text.split("```c\n", 1)[1].split("```", 1)[0]
    path = os.path.join(work, "ans.c")
    with open(path, "w", encoding="utf-8") as file:
        file.write(program)
    built = os.path.join(work, "ans")
    command = ["cc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic", path,
               *pkg_config(libdir, "--cflags", "--libs"), "-o", built]
    done = run(command, text=True)
    if done.returncode != 0:
        return ["the README's example does not build: " + done.stderr]
    environment = dict(os.environ, LD_LIBRARY_PATH=libdir)
    theirs = run([built, picture], env=environment)
    ours = run([os.path.join(build, PROGRAM), "convert", "--zoom", "2", "--lines", "25", "-o",
                "-", picture])
    if theirs.returncode != 0 or theirs.stdout != ours.stdout:
        return ["the README's example gives other bytes than convert --zoom 2 --lines 25"]
    return []


def differences(build, out, pictures, views):
    """Each of the caller's results against convert's file and message for the same view."""
    program = os.path.join(build, PROGRAM)
    found = []
    with tempfile.TemporaryDirectory() as scratch:
        for p, picture in enumerate(pictures):
            for v, (view, why) in enumerate(views):
                where = f"{picture}, {why}"
                output = os.path.join(scratch, f"{p}.{v}.ans")
                done = run([program, "convert", *convert_arguments(view), "--png", "-o", output,
                            picture])
                ans = os.path.join(out, f"{p}.{v}.ans")
                if done.returncode == 0:
                    if not os.path.exists(ans):
                        found.append(f"{where}: convert made a file, the library none")
                        continue
                    for ending, what in ((".ans", ".ANS"), (".png", "PNG")):
                        with open(output + (".png" if ending == ".png" else ""), "rb") as a, \
                                open(os.path.join(out, f"{p}.{v}{ending}"), "rb") as b:
                            if a.read() != b.read():
                                found.append(f"{where}: another {what} than convert's")
                    continue
                error = os.path.join(out, f"{p}.{v}.error")
                if not os.path.exists(error):
                    found.append(f"{where}: convert refused it, the library made a file")
                    continue
                with open(error, encoding="utf-8", errors="replace") as file:
                    code, words = file.read().split("\n", 1)
                message = done.stderr.decode("utf-8", "replace")
                if not message.endswith(": " + words + "\n"):
                    found.append(f"{where}: the library says {words!r}, convert {message!r}")
    return found


def opened_more_than_once(build, pictures):
    """convert opens a picture once, whatever its format (strace, following every process):
    the lines naming each picture opened another number of times."""
    if shutil.which("strace") is None:
        raise SystemExit("strace is missing (scripts/bootstrap installs it)")
    found = []
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "calls")
        for picture in pictures:
            run(["strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", log,
                 os.path.join(build, PROGRAM), "convert", "-o", "-", picture])
            with open(log, encoding="utf-8", errors="replace") as file:
                opens = sum(1 for line in file if f'"{picture}"' in line)
            if opens != 1:
                found.append(f"{picture}: opened {opens} times")
    return found


def main():
    arguments = sys.argv[1:]
    valgrind = arguments[:1] == ["--valgrind"]
    opens = arguments[:1] == ["--opens"]
    if valgrind or opens:
        arguments = arguments[1:]
    if len(arguments) != 3:
        print(__doc__)
        return 2
    build, source, testdata = (os.path.abspath(a) for a in arguments)
    if opens:
        with tempfile.TemporaryDirectory() as work:
            pictures = pictures_of_every_format(build, source, testdata, work, 1, 1)
            lines = opened_more_than_once(build, pictures)
            for line in lines:
                print(line)
            print(f"{len(pictures)} pictures: " + ("each opened once" if not lines else
                                                   "not each opened once"))
            return 1 if lines else 0
    with tempfile.TemporaryDirectory() as work:
        libdir = install(build, os.path.join(work, "prefix"))
        shared, static = build_callers(source, libdir, work)
        pictures = pictures_of_every_format(build, source, testdata, work, 1 if valgrind else 2,
                                            1 if valgrind else 2, valgrind)
        # Under valgrind, which takes some fifty times as long, two views.
        views = [VIEWS[0], VIEWS[3]] if valgrind else VIEWS
        specs = [",".join(str(n) for n in view) for view, _ in views]
        environment = dict(os.environ, LD_LIBRARY_PATH=libdir)
        runs = [("static", [static, "-t", "8"]), ("shared", [shared, "-t", "8"])]
        if valgrind:
            if shutil.which("valgrind") is None:
                raise SystemExit("valgrind is missing (scripts/bootstrap installs it)")
            suppressions = os.path.join(source, "tests", "library", "valgrind.supp")
            runs = [("shared, under valgrind",
                     ["valgrind", "-q", "--error-exitcode=3", "--leak-check=full",
                      f"--suppressions={suppressions}",
                      "--show-leak-kinds=definite,indirect",
                      "--errors-for-leak-kinds=definite,indirect", shared, "-t", "2"])]
        failed = 0
        if not valgrind:
            for line in readme_example(source, libdir, work, build, pictures[0]):
                print(line)
                failed = 1
        for name, command in runs:
            out = os.path.join(work, name.split(",")[0])
            os.makedirs(out)
            done = run([*command, out, *specs, "--", *pictures], env=environment, text=True)
            if done.returncode != 0:
                print(f"the caller ({name}) ended with status {done.returncode}:\n{done.stderr}")
                failed = 1
            for line in differences(build, out, pictures, views):
                print(f"{name}: {line}")
                failed = 1
        print(f"{len(pictures)} pictures in {len(views)} views: "
              + ("convert's results" if not failed else "not convert's results"))
        return failed


if __name__ == "__main__":
    sys.exit(main())
