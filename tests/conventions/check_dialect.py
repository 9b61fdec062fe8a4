#!/usr/bin/python3
"""The tree's one dialect (CONTRIBUTING.md, "How the code is written"), checked over every C++
file git knows of:

    check_dialect.py TREE          lists every line that leaves the dialect
    check_dialect.py --self-test   checks the checker on small sources, with and without faults

Each rule is one pattern below, and each fault it finds names the rule it breaks.
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no compiled module left in the source tree
import tree as tree_files  # noqa: E402

SOURCE_ENDINGS = (".cpp", ".h")
# Reader libraries that stand on their own keep their names in a namespace of their folder's
# name (and may nest more inside it); everything else stands in the global namespace.
NAMESPACED_FOLDERS = {"pictures", "readgif"}
# Named constants that belong together but are no enumeration.
CONSTANT_NAMESPACES = {("platform/platform.h", "keys")}
# The library's public header is C (and C++ through extern "C"): its names are a C library's,
# TG_ constants and tg_ functions, and it is held to C99 and -pedantic by its own test.
C_HEADERS = {"library/tesseragrapher.h"}

INTEGER = re.compile(r"\bstd::(u?int(8|16|32|64)_t|size_t|ptrdiff_t|u?intptr_t)\b")
NAMESPACE = re.compile(r"^\s*namespace\s+([A-Za-z_][A-Za-z_0-9]*)\s*\{")
# The words of an error, given back or handed on: a parameter std::string& NAME (or a member
# function that gives them so), or a result's member. Their name is `why`; these are the names
# they are not given (the result itself is `ok` or `outcome`, its code a `fault`).
ERROR_WORDS = "reason|cause|failure|error|problem"
ERROR_PARAMETER = re.compile(rf"\bstd::string\s*&\s*({ERROR_WORDS})\b")
ERROR_MEMBER = re.compile(rf"^\s+std::string\s+({ERROR_WORDS})\s*(=[^;]*)?;")
# A result's member that holds a failure whole (a report of its code and words) is no `error`
# either: a result is `ok` or `outcome`, its code a `fault`, its words `why`.
FAILURE_MEMBER = re.compile(r"^\s+(?!(?:return|throw|delete|goto|co_return)\b)(?:const\s+)?"
                            r"[A-Za-z_][\w:<>]*[\s*&]+(error|failure|problem)"
                            r"\s*(=[^;]*|\{[^;]*\})?;")
ENUM = re.compile(r"\benum\s+(class\s+)?([A-Za-z_][A-Za-z_0-9]*)?\s*(:\s*[A-Za-z_:0-9]+\s*)?\{")


def strip(line):
    """The line without its comment and string literals, which the rules do not read."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0]


def enumerators(body):
    names = []
    for part in body.split(","):
        part = part.strip()
        if part:
            names.append(re.match(r"[A-Za-z_][A-Za-z_0-9]*", part).group(0))
    return names


def faults_in(path, text):
    found = []
    folder = path.split("/", 1)[0]
    lines = [strip(line) for line in text.split("\n")]
    for number, line in enumerate(lines, 1):
        for match in INTEGER.finditer(line):
            found.append(f"{path}:{number}: {match.group(0)}: integers are written without std::")
        match = NAMESPACE.match(line)
        if match:
            name = match.group(1)
            # A library's namespace may be opened anywhere to define its names (a stand-in
            # for a reader a build leaves out).
            if (folder not in NAMESPACED_FOLDERS and name not in NAMESPACED_FOLDERS
                    and (path, name) not in CONSTANT_NAMESPACES):
                found.append(f"{path}:{number}: namespace {name}: only the reader libraries "
                             "that stand on their own have namespaces")
        match = ERROR_PARAMETER.search(line) or (path.endswith(".h") and ERROR_MEMBER.match(line))
        if match:
            found.append(f"{path}:{number}: {match.group(1)}: the words of an error are `why`")
        elif path.endswith(".h") and FAILURE_MEMBER.match(line):
            found.append(f"{path}:{number}: {FAILURE_MEMBER.match(line).group(1)}: a result's "
                         "member is `ok` or `outcome` (its code a `fault`, its words `why`)")
    joined = "\n".join(lines)
    for match in ENUM.finditer(joined):
        end = joined.index("}", match.end())
        number = joined.count("\n", 0, match.start()) + 1
        for name in enumerators(joined[match.end():end]):
            if not name[0].islower():
                found.append(f"{path}:{number}: enumerator {name}: enumerators are lowerCamelCase")
    return found


def faults(tree):
    found = []
    for path in tree_files.source_files(tree, SOURCE_ENDINGS):
        if path in C_HEADERS:
            continue
        with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as source:
            found += faults_in(path, source.read())
    return found


def self_test():
    cases = [
        # (path, text, how many faults, why)
        ("viewer/a.cpp", "uint8_t a; size_t b;\n", 0, "bare integers are the dialect"),
        ("viewer/a.cpp", "std::uint8_t a;\n", 1, "std:: on an integer"),
        ("viewer/a.cpp", "std::size_t n = std::int16_t(3);\n", 2, "two on one line"),
        ("viewer/a.cpp", 'const char* s = "std::uint8_t"; // std::size_t\n', 0,
         "strings and comments are not read"),
        ("viewer/a.cpp", "namespace {\nint x;\n}\n", 0, "an anonymous namespace"),
        ("convert/a.cpp", "namespace convert {\n}\n", 1, "a front end has no namespace"),
        ("pictures/a.cpp", "namespace pictures {\n}\n", 0, "a reader library keeps its own"),
        ("hosts/web/a.cpp", "namespace pictures {\n}\n", 0, "and its names may be defined elsewhere"),
        ("readgif/table.cpp", "namespace readgif {\nnamespace lookup {\n}\n}\n", 0,
         "and may nest one inside it"),
        ("platform/platform.h", "namespace keys {\n}\n", 0, "the keys' constants"),
        ("tests/a.cpp", "namespace fs = std::filesystem;\n", 0, "an alias is no namespace"),
        ("ansi/a.h", "enum class Fault : uint8_t { none, tooLarge };\n", 0,
         "lowerCamelCase enumerators"),
        ("ansi/a.h", "enum class Outcome : int16_t {\n    Done, // ok\n    nameTaken = 3,\n};\n",
         1, "one UpperCamelCase enumerator over several lines"),
        ("ansi/a.cpp", "enum Key { Home, End };\n", 2, "a plain enum too"),
        ("ansi/a.h", "bool read(std::string& reason);\n", 1, "an error's words as `reason`"),
        ("ansi/a.h", "struct R {\n    std::string cause;\n};\n", 1, "or as `cause`"),
        ("ansi/a.h", "bool read(std::string& why);\n", 0, "`why` is the dialect"),
        ("ansi/a.cpp", "    std::string cause = words();\n", 0, "a local is the function's own"),
        ("hosts/a.h", "bool open(Machine& m, std::string& failure);\n", 1, "or as `failure`"),
        ("driver/a.cpp", "void stop(const std::string& failure) {\n", 1,
         "words handed in are `why` too"),
        ("convert/a.h", "struct P {\n    std::string error; // what is wrong\n};\n", 1,
         "a result's words as `error`"),
        ("ground/a.h", "class R {\n    const std::string& error() const { return problem; }\n"
         "    std::string problem;\n};\n", 2, "a reader's words as error() and `problem`"),
        ("ansi/a.h", "struct R {\n    std::string problem = \"\";\n};\n", 1,
         "a member with its first value"),
        ("tests/a.h", "    std::string errors; // standard error\n", 0,
         "what a program wrote to standard error is no error's words"),
        ("platform/a.h", "struct C {\n    FileReport error; // the first write failure\n};\n", 1,
         "a report of a failure kept as `error`"),
        ("platform/a.h", "struct C {\n    FileReport report;\n    int16_t errorCount = 0;\n};\n",
         0, "names that only begin with the word are the file's own"),
        ("ansi/a.cpp", "struct C {\n    FileReport error;\n};\n", 0,
         "members are read in headers, where other files use them"),
        ("ansi/a.h", "inline int f(int error) {\n    return error;\n}\n", 0,
         "a statement that names a variable declares no member"),
    ]
    failed = 0
    for path, text, expected, why in cases:
        got = faults_in(path, text)
        if len(got) != expected:
            failed += 1
            print(f"FAIL: {why}: expected {expected} faults, found {got}")
    with tempfile.TemporaryDirectory() as tree:
        tree_files.write_tree(tree, {"convert/a.h": "namespace convert {\nstd::size_t n;\n}\n"})
        if len(faults(tree)) != 2:
            failed += 1
            print("FAIL: a tree's files are read")
    print(f"{len(cases) + 1 - failed} of {len(cases) + 1} cases as expected")
    return 1 if failed else 0


def main():
    return tree_files.run(__doc__, faults, self_test, "line(s) leave the dialect of CONTRIBUTING.md",
                          "every C++ file keeps to the dialect")


if __name__ == "__main__":
    sys.exit(main())
