// make_colour_table OUTPUT: writes the C++ source of builtColourMatch, the candidate of every
// 6-bit colour as the library's own matching finds it from the base palette's candidates.
#include "library/colour_table.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_colour_table OUTPUT\n");
        return 2;
    }
    static EveryColourMatch table;
    matchEveryColour(table);
    for (int32_t v = 0; v < colourNumbers; ++v) {
        if (table[size_t(v)] < 0) {
            std::fprintf(stderr, "make_colour_table: colour %d matches no candidate\n", int(v));
            return 1;
        }
    }
    // Written beside and renamed, so that a build stopped part way leaves no half table.
    std::string part = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) {
        std::perror(part.c_str());
        return 1;
    }
    std::fprintf(out, "// Made by make_colour_table when the library was built.\n"
                      "#include \"library/colour_table.h\"\n\n"
                      "const EveryColourMatch builtColourMatch = {{\n");
    for (int32_t v = 0; v < colourNumbers; ++v)
        std::fprintf(out, "%d,%s", int(table[size_t(v)]), v % 32 == 31 ? "\n" : "");
    std::fprintf(out, "}};\n");
    if (std::fclose(out) != 0 || std::rename(part.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
