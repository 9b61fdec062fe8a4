/*
 * Splits a raw dump into mode, pixels and colour registers. The parser reports bad input only
 * through mode 0; the file reader turns that into a test failure, and the colour reader adds its
 * own check on top.
 */
#include "tests/support/screen_dump.h"

#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

// 1 + 64,000 + 768 = 64,769 bytes.
constexpr size_t colourDumpSize = 1 + dumpWidth * dumpHeight + 3 * 256;

} // namespace

ScreenDump screenDumpOf(const std::vector<uint8_t>& bytes) {
    ScreenDump dump;
    if (bytes.empty())
        return dump;
    // Other modes keep just their number; the bytes after it are neither checked nor stored.
    if (bytes[0] != colourScreenMode) {
        dump.mode = bytes[0];
        return dump;
    }
    if (bytes.size() != colourDumpSize)
        return dump;
    dump.mode = bytes[0];
    auto pixels = bytes.begin() + 1;
    dump.frame.assign(pixels, pixels + dumpWidth * dumpHeight);
    // Registers follow the pixels: the green of register 2 is byte 1 + 64,000 + 6 + 1 = 64,008.
    for (size_t i = 0; i < dump.registers.size(); ++i) {
        for (size_t c = 0; c < 3; ++c)
            dump.registers[i][c] = bytes[1 + dumpWidth * dumpHeight + 3 * i + c];
    }
    return dump;
}

ScreenDump readScreenDump(const fs::path& path) {
    if (!fs::exists(path)) {
        ADD_FAILURE() << "no screen dump " << path;
        return {};
    }
    std::vector<uint8_t> bytes = readBytes(path);
    ScreenDump dump = screenDumpOf(bytes);
    if (dump.mode == 0)
        ADD_FAILURE() << path << " is not a whole screen dump: " << bytes.size() << " bytes";
    return dump;
}

ScreenDump readColourDump(const fs::path& path) {
    ScreenDump dump = readScreenDump(path);
    if (dump.colourScreen())
        return dump;
    ADD_FAILURE() << path << " is not a dump of the 256-colour screen (mode " << int(dump.mode)
                  << ")";
    return {};
}
