// Build-time tool: turns PSF1 console fonts with Unicode tables into code page 437 bitmap
// tables in C++.
#include "ground/cp437.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;
    std::map<char16_t, int> glyphOf;
};

bool load(const char* path, Font& font) {
    gzFile in = gzopen(path, "rb");
    if (!in)
        return false;
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    gzclose(in);
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04)
        return false;
    int count = (data[2] & 1) ? 512 : 256;
    font.height = data[3];
    size_t glyphBytes = size_t(count) * font.height;
    if (data.size() < 4 + glyphBytes)
        return false;
    font.glyphs.assign(data.begin() + 4, data.begin() + 4 + glyphBytes);
    if (!(data[2] & 2)) {
        for (int c = 0; c < 256; ++c)
            font.glyphOf[cp437Unicode[c]] = c; // no table: assume 437 order
        return true;
    }
    size_t at = 4 + glyphBytes;
    int glyph = 0;
    bool inSequence = false;
    while (at + 1 < data.size() && glyph < count) {
        char16_t u = char16_t(data[at] | data[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) {
            ++glyph;
            inSequence = false;
        } else if (u == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence && !font.glyphOf.count(u)) {
            font.glyphOf[u] = glyph;
        }
    }
    return true;
}

// Each character from the first font that has it, so that gaps in one font are filled by the
// next; the first font decides every character it has.
void emit(FILE* out, const char* name, int height, const std::vector<Font>& fonts) {
    std::fprintf(out, "const std::array<uint8_t, 256 * %d> %s = {\n", height, name);
    int missing = 0;
    for (int c = 0; c < 256; ++c) {
        const Font* source = nullptr;
        int glyph = 0;
        bool blankByDefinition = c == 0 || c == 32 || c == 255;
        for (const Font& font : fonts) {
            auto found = font.glyphOf.find(cp437Unicode[c]);
            if (blankByDefinition || found == font.glyphOf.end())
                continue;
            source = &font;
            glyph = found->second;
            break;
        }
        if (!source && !blankByDefinition)
            ++missing;
        std::fprintf(out, "   ");
        for (int r = 0; r < height; ++r) {
            int byte = source ? source->glyphs[size_t(glyph) * height + r] : 0;
            std::fprintf(out, " 0x%02X,", byte);
        }
        std::fprintf(out, " // %d\n", c);
    }
    std::fprintf(out, "};\n");
    if (missing)
        std::fprintf(stderr, "psf2font: %s: %d characters drawn blank\n", name, missing);
}

} // namespace

// psf2font OUTPUT.cpp --8 FONT.psf.gz... --16 FONT.psf.gz...
int main(int argc, char** argv) {
    std::vector<Font> small, large;
    std::vector<Font>* into = nullptr;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--8" || a == "--16") {
            into = a == "--8" ? &small : &large;
            continue;
        }
        Font font;
        int height = into == &small ? 8 : 16;
        if (!into || !load(argv[i], font) || font.height != height) {
            std::fprintf(stderr, "psf2font: cannot read %s as an 8 x %d font\n", argv[i], height);
            return 1;
        }
        into->push_back(std::move(font));
    }
    if (argc < 2 || small.empty() || large.empty()) {
        std::fprintf(stderr, "usage: psf2font OUTPUT.cpp --8 FONT.psf.gz... --16 FONT.psf.gz...\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    std::fprintf(out, "// Generated at build time from the console fonts; do not edit.\n"
                      "#include \"ground/font.h\"\n\n");
    emit(out, "font8x8", 8, small);
    emit(out, "font8x16", 16, large);
    return std::fclose(out) == 0 ? 0 : 1;
}
