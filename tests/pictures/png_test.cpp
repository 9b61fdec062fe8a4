// The PNG reader on PngSuite against Pillow, on PngSuite's damaged files, and on pictures made
// here that claim sizes no sane picture has.
#include <algorithm>
#include <cstring>
#include <map>
#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/pictures/reading.h"

namespace {

using pictures::Fault;

std::vector<std::string> pngSuiteFiles(bool damaged) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pngSuitePath(""))) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && (name[0] == 'x') == damaged) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every picture of the suite, whatever its depth and transparency, against Pillow's reading
// under the same rules; palette pictures keep their own table and indices.
TEST(PngSuite, EveryPictureGivesPillowsPixels) {
    std::vector<fs::path> files;
    for (const std::string& name : pngSuiteFiles(false)) {
        files.push_back(pngSuitePath(name));
    }
    ASSERT_GE(files.size(), 150u);
    std::vector<PillowReading> pillow = pillowReadings(files);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        Reading ours = readFile(files[i]);
        ASSERT_EQ(ours.fault, Fault::none) << pictures::faultText(ours.fault);
        ASSERT_TRUE(pillow[i].read);
        const Picture& picture = ours.picture;
        ASSERT_EQ(picture.info.width, pillow[i].width);
        ASSERT_EQ(picture.info.height, pillow[i].height);
        EXPECT_EQ(picture.rows, pillow[i].height);
        EXPECT_EQ(picture.info.fileWidth, pillow[i].width);
        EXPECT_EQ(picture.info.format, pictures::Format::png);
        EXPECT_EQ(differingPixels(picture.rgb, pillow[i].rgb, 0), 0);
        std::vector<uint8_t> bytes = readBytes(files[i]);
        ASSERT_GT(bytes.size(), 25u);
        if (bytes[25] != 3) {
            EXPECT_EQ(picture.info.colourCount, 0);
            continue;
        }
        // Colour type 3: the file's own table and indices (a tRNS chunk darkens entries).
        ASSERT_GT(picture.info.colourCount, 0);
        EXPECT_EQ(picture.indices, pillow[i].indices);
        bool transparent = files[i].filename().string()[0] == 't';
        for (int k = 0; k < picture.info.colourCount && !transparent; ++k) {
            const pictures::Colour& c = picture.info.colours[k];
            ASSERT_LT(size_t(3 * k + 2), pillow[i].palette.size());
            EXPECT_EQ(c.red, pillow[i].palette[3 * k]) << "entry " << k;
            EXPECT_EQ(c.green, pillow[i].palette[3 * k + 1]) << "entry " << k;
            EXPECT_EQ(c.blue, pillow[i].palette[3 * k + 2]) << "entry " << k;
        }
    }
}

// PngSuite's damaged files, each with the fault it must give.
const std::map<std::string, Fault> damagedFiles = {
    {"xc1n0g08.png", Fault::damaged},    // colour type 1
    {"xc9n2c08.png", Fault::damaged},    // colour type 9
    {"xcrn0g04.png", Fault::notPicture}, // signature with its LF turned CR LF
    {"xcsn0g01.png", Fault::damaged},    // wrong IDAT checksum
    {"xd0n2c08.png", Fault::damaged},    // bit depth 0
    {"xd3n2c08.png", Fault::damaged},    // bit depth 3
    {"xd9n2c08.png", Fault::damaged},    // bit depth 99
    {"xdtn0g01.png", Fault::damaged},    // no IDAT chunk
    {"xhdn0g08.png", Fault::damaged},    // wrong IHDR checksum
    {"xlfn0g04.png", Fault::notPicture}, // signature with its CR LF turned LF
    {"xs1n0g01.png", Fault::notPicture}, // signature byte 1 wrong
    {"xs2n0g01.png", Fault::notPicture}, // signature byte 2 wrong
    {"xs4n0g01.png", Fault::notPicture}, // signature byte 4 wrong
    {"xs7n0g01.png", Fault::notPicture}, // signature byte 7 wrong
};

TEST(PngDamaged, EveryDamagedFileIsRefused) {
    std::vector<std::string> files = pngSuiteFiles(true);
    EXPECT_EQ(files.size(), damagedFiles.size());
    for (const std::string& name : files) {
        Reading reading = readFile(pngSuitePath(name));
        auto expected = damagedFiles.find(name);
        ASSERT_NE(expected, damagedFiles.end()) << name << " is not in the table";
        EXPECT_EQ(reading.fault, expected->second) << name;
    }
}

// A file cut anywhere is refused, never read as a whole picture.
TEST(PngDamaged, ACutFileIsRefused) {
    for (const char* name : {"basn2c08.png", "basi3p08.png", "basn0g01.png"}) {
        std::vector<uint8_t> bytes = readBytes(pngSuitePath(name));
        for (size_t length :
             {size_t(8), size_t(20), size_t(40), bytes.size() / 2, bytes.size() - 13}) {
            Collector collector;
            Fault fault = pictures::readPictureMemory(bytes.data(), length, collector);
            EXPECT_EQ(fault, Fault::damaged) << name << " cut to " << length;
        }
    }
}

// A PNG file from its chunks: the signature, IHDR, then the IDAT of the given raw rows (each
// row with its filter byte) and IEND.
void putChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.push_back(uint8_t(length >> shift));
    }
    size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    uint32_t crc = uint32_t(crc32(0, file.data() + start, uInt(file.size() - start)));
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.push_back(uint8_t(crc >> shift));
    }
}

std::vector<uint8_t> makePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t type,
                             uint8_t interlace, const std::vector<uint8_t>& rawRows,
                             const std::vector<uint8_t>& palette = {}) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(uint8_t(value >> shift));
        }
    }
    header.insert(header.end(), {depth, type, 0, 0, interlace});
    putChunk(file, "IHDR", header);
    if (!palette.empty()) {
        putChunk(file, "PLTE", palette);
    }
    uLongf packedSize = compressBound(uLong(rawRows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rawRows.data(), uLong(rawRows.size()), 9);
    packed.resize(packedSize);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    return file;
}

struct SizeCase {
    uint32_t width, height;
    uint8_t interlace;
    Fault fault;
    const char* why;
};

// The claimed size decides before any pixel is decoded or any image buffer allocated: the
// IDAT here holds a single row, so a reader that believed the size would fail as damaged.
TEST(PngLimits, SizesBeyondTheLimitsAreRefused) {
    const SizeCase cases[] = {
        {100000, 100000, 0, Fault::tooLarge, "wider than any reader takes"},
        {65536, 1, 0, Fault::tooLarge, "one column past the widest"},
        {60000, 60000, 0, Fault::tooLarge, "more pixels than a streamed picture may have"},
        {16384, 16385, 0, Fault::tooLarge, "one row past the streamed pixel limit"},
        {8192, 4097, 1, Fault::tooLarge, "interlaced, held whole: past the whole limit"},
        {16384, 16384, 0, Fault::damaged, "just within the limit: decoded, then found cut"},
    };
    for (const SizeCase& c : cases) {
        std::vector<uint8_t> oneRow(c.width + 1, 0);
        std::vector<uint8_t> file = makePng(c.width, c.height, 8, 0, c.interlace, oneRow);
        Collector collector;
        Fault fault = pictures::readPictureMemory(file.data(), file.size(), collector);
        EXPECT_EQ(fault, c.fault) << c.why;
        if (c.fault == Fault::tooLarge) {
            EXPECT_FALSE(collector.began) << c.why;
        }
    }
}

struct RowBytesCase {
    uint32_t side;
    uint8_t depth, type;
    Fault fault;
    const char* why;
};

// Undoing the filters takes time by the rows' bytes, not their pixels: a small file whose
// rows are more bytes than the filter budget allows is refused before its first row. The IDAT
// holds one row, so a picture let through is decoded and then found cut.
TEST(PngLimits, RowsBeyondTheFilterBudgetAreRefused) {
    const RowBytesCase cases[] = {
        {16384, 8, 2, Fault::tooLarge, "8-bit RGB, 805 MB of rows: within the pixel limit"},
        {11000, 16, 6, Fault::tooLarge, "16-bit RGBA, 968 MB of rows"},
        {14500, 16, 0, Fault::tooLarge, "16-bit grey, 420 MB: just past the floor"},
        {13000, 16, 0, Fault::damaged, "16-bit grey, 338 MB: within the floor"},
        {16384, 8, 0, Fault::damaged, "8-bit grey, 268 MB: as many pixels as may stream"},
    };
    for (const RowBytesCase& c : cases) {
        int channels = c.type == 2 ? 3 : c.type == 6 ? 4 : 1;
        std::vector<uint8_t> oneRow(size_t(c.side) * channels * (c.depth / 8) + 1, 0);
        std::vector<uint8_t> file = makePng(c.side, c.side, c.depth, c.type, 0, oneRow);
        ASSERT_LT(file.size(), size_t(1) << 20) << c.why;
        Collector collector;
        EXPECT_EQ(pictures::readPictureMemory(file.data(), file.size(), collector), c.fault)
            << c.why;
        if (c.fault == Fault::tooLarge) {
            EXPECT_FALSE(collector.began) << c.why;
        }
    }
}

// A palette index past the end of the table is a damaged file, not a colour read from
// outside the table.
TEST(PngDamaged, AnIndexPastTheTableIsRefused) {
    std::vector<uint8_t> palette = {0, 0, 0, 255, 255, 255};
    std::vector<uint8_t> rows = {0, 0, 1, 2, 1};
    std::vector<uint8_t> file = makePng(4, 1, 8, 3, 0, rows, palette);
    Collector collector;
    EXPECT_EQ(pictures::readPictureMemory(file.data(), file.size(), collector), Fault::damaged);
    rows[3] = 1;
    file = makePng(4, 1, 8, 3, 0, rows, palette);
    Collector whole;
    EXPECT_EQ(pictures::readPictureMemory(file.data(), file.size(), whole), Fault::none);
    EXPECT_EQ(whole.picture.indices, (std::vector<uint8_t>{0, 1, 1, 1}));
    EXPECT_EQ(whole.picture.info.colourCount, 2);
}

// The deflate stream of `raw` as zlib writes it at a level and strategy.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw, int level, int strategy) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, MAX_WBITS, 8, strategy), Z_OK);
    std::vector<uint8_t> packed(deflateBound(&stream, uLong(raw.size())));
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = uInt(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// An 8-bit RGB PNG whose image is the given zlib stream, cut into IDATs of idatBytes each.
std::vector<uint8_t> rgbPng(uint32_t width, uint32_t height, const std::vector<uint8_t>& stream,
                            size_t idatBytes) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(uint8_t(value >> shift));
        }
    }
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(file, "IHDR", header);
    for (size_t at = 0; at < stream.size(); at += idatBytes) {
        size_t end = std::min(stream.size(), at + idatBytes);
        putChunk(file, "IDAT", std::vector<uint8_t>(stream.begin() + at, stream.begin() + end));
    }
    putChunk(file, "IEND", {});
    return file;
}

// Unfiltered RGB rows of a picture wider than the deflate window, with runs and repeats for
// matches near and far and noise between them.
constexpr uint32_t streamWidth = 300;
constexpr uint32_t streamHeight = 60;
std::vector<uint8_t> streamRows() {
    std::vector<uint8_t> raw;
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < streamHeight; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < streamWidth * 3; ++x) {
            noise = noise * 1103515245 + 12345;
            raw.push_back(uint8_t(y % 7 == 3    ? raw[raw.size() - streamWidth * 3 - 1]
                                  : x % 40 < 20 ? x / 6 + y * 3
                                                : noise >> 24));
        }
    }
    return raw;
}

// The pixels, with each row's filter byte taken out.
std::vector<uint8_t> pixelsOf(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> rgb;
    for (size_t row = 0; row < raw.size(); row += streamWidth * 3 + 1) {
        rgb.insert(rgb.end(), raw.begin() + row + 1, raw.begin() + row + 1 + streamWidth * 3);
    }
    return rgb;
}

struct StreamCase {
    int level, strategy;
    size_t idatBytes;
    const char* why;
};

// Whatever kind of deflate stream zlib writes, and however the IDATs cut it, the reader's
// inflate gives back the rows zlib was given.
TEST(PngInflate, EveryKindOfStreamGivesItsRows) {
    const StreamCase cases[] = {
        {0, Z_DEFAULT_STRATEGY, 1 << 20, "stored blocks"},
        {1, Z_FIXED, 1 << 20, "fixed codes"},
        {6, Z_HUFFMAN_ONLY, 1 << 20, "literals only"},
        {6, Z_RLE, 1 << 20, "matches one byte back only"},
        {9, Z_DEFAULT_STRATEGY, 1 << 20, "dynamic codes, matches across the window"},
        {9, Z_DEFAULT_STRATEGY, 1, "an IDAT a byte: the stream taken up again at every byte"},
        {9, Z_DEFAULT_STRATEGY, 997, "IDATs that end inside codes"},
        {0, Z_DEFAULT_STRATEGY, 5, "stored blocks cut across IDATs"},
    };
    std::vector<uint8_t> raw = streamRows();
    for (const StreamCase& c : cases) {
        std::vector<uint8_t> file =
            rgbPng(streamWidth, streamHeight, deflated(raw, c.level, c.strategy), c.idatBytes);
        Collector collector;
        ASSERT_EQ(pictures::readPictureMemory(file.data(), file.size(), collector), Fault::none)
            << c.why;
        EXPECT_EQ(collector.picture.rgb, pixelsOf(raw)) << c.why;
    }
}

struct DamageCase {
    size_t fromEnd; // the byte changed, counted back from the stream's end (1: its last)
    uint8_t mask;   // what it is xored with
    const char* why;
};

// A stream whose Adler-32 or deflate data is wrong is refused though every chunk's CRC is
// right: the reader checks the stream's own checksum, not only the chunks'.
TEST(PngInflate, ADamagedStreamIsRefused) {
    std::vector<uint8_t> raw = streamRows();
    std::vector<uint8_t> good = deflated(raw, 9, Z_DEFAULT_STRATEGY);
    const DamageCase cases[] = {
        {1, 0x01, "the Adler-32's last bit"},
        {4, 0x80, "the Adler-32's first bit"},
        {good.size() / 2, 0x10, "a bit inside the deflate data"},
        {good.size() - 1, 0x01, "the header's check"},
    };
    for (const DamageCase& c : cases) {
        for (size_t idatBytes : {size_t(1) << 20, size_t(64)}) {
            std::vector<uint8_t> stream = good;
            stream[stream.size() - c.fromEnd] ^= c.mask;
            std::vector<uint8_t> file = rgbPng(streamWidth, streamHeight, stream, idatBytes);
            Collector collector;
            EXPECT_EQ(pictures::readPictureMemory(file.data(), file.size(), collector),
                      Fault::damaged)
                << c.why << ", IDATs of " << idatBytes;
        }
    }
}

// The sink may stop at any row; the reading then ends without a fault.
TEST(PngSink, StopsWhenTheSinkSaysSo) {
    for (const char* name : {"basn2c08.png", "basi2c08.png"}) {
        for (int stopAfter : {0, 1, 5}) {
            Collector collector;
            collector.stopAfter = stopAfter;
            EXPECT_EQ(pictures::readPicture(pngSuitePath(name).c_str(), collector), Fault::none);
            EXPECT_EQ(collector.picture.rows, stopAfter) << name;
        }
    }
}

TEST(Pictures, FilesThatAreNoPictures) {
    TempDir dir;
    writeFile(dir.work / "notes.txt", std::string("just some text, not a picture\n"));
    writeFile(dir.work / "empty.png", std::string());
    EXPECT_EQ(readFile(dir.work / "notes.txt").fault, Fault::notPicture);
    EXPECT_EQ(readFile(dir.work / "empty.png").fault, Fault::notPicture);
    EXPECT_EQ(readFile(dir.work / "missing.png").fault, Fault::cannotOpen);
    EXPECT_EQ(readFile(dir.work).fault, Fault::cannotOpen);
}

} // namespace
