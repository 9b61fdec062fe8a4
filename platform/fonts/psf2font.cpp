// Build-time tool: turns PSF1 console fonts with Unicode tables into code page 437 bitmap
// tables in C++.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode character that each byte of code page 437 shows.
constexpr std::array<char16_t, 256> cp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
            font.glyphOf[cp437[c]] = c; // no table: assume 437 order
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
            auto found = font.glyphOf.find(cp437[c]);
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
                      "#include \"platform/fonts/font.h\"\n\n");
    emit(out, "font8x8", 8, small);
    emit(out, "font8x16", 16, large);
    return std::fclose(out) == 0 ? 0 : 1;
}
