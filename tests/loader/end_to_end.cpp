/*
 * Drives the whole program with scripted keys and compares the screen it dumps with facts obtained
 * apart from it. A GIF file is read here for its sizes and colour table, by a Python script for
 * its pixel indices, and through the decoder alone for the text cells its messages cover. The
 * expectations then hold the dump against these: index for index when the picture fits the screen,
 * as averaged colours when it had to shrink. Cells under a message are left out of both pixel
 * comparisons.
 */
#include "tests/loader/end_to_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::array<uint8_t, 3> colourOf(const GifFacts& facts, int index) {
    return index < facts.tableEntries ? facts.table[size_t(index)] : std::array<uint8_t, 3>{};
}

// The first table entry nearest to the colour.
std::array<uint8_t, 3> nearestTableColour(const GifFacts& facts, const double rgb[3]) {
    // 1e18 is above the largest possible squared distance, 3 x 255 x 255 = 195075, so the first
    // entry is taken at once; the strict comparison then keeps the earlier of two equally near
    // entries.
    double best = 1e18;
    std::array<uint8_t, 3> chosen{};
    for (const auto& entry : facts.table) {
        double d = 0;
        for (int c = 0; c < 3; ++c)
            d += (rgb[c] - entry[size_t(c)]) * (rgb[c] - entry[size_t(c)]);
        if (d < best) {
            best = d;
            chosen = entry;
        }
    }
    return chosen;
}

} // namespace

ScreenDump loadPicture(const TempDir& dir, const std::string& name) {
    fs::path dumpPath = dir.out / "overview.bin";
    // A dump left by an earlier run in the same directory would otherwise pass for this one if the
    // program never reached the dump step.
    fs::remove(dumpPath);
    HeadlessRun run = runHeadless(dir, "key Enter\ntext " + name + "\nkey Enter\ndump " +
                                           dumpPath.string() + "\nkey Esc\nkey Enter\n");
    EXPECT_EQ(run.status, 0) << name << ": " << run.errors;
    ScreenDump dump = readScreenDump(dumpPath);
    EXPECT_EQ(dump.mode, colourScreenMode)
        << name << " did not reach the overview; the end screen:\n"
        << run.endScreen;
    return dump;
}

void expectPictureError(const TempDir& dir, const std::string& name) {
    HeadlessRun run = runHeadless(dir, "key Enter\ntext " + name + "\nkey Enter\n");
    EXPECT_EQ(run.status, 0) << name << ": " << run.errors;
    std::vector<std::string> rows = screenRows(run.endScreen);
    // Leaves the function on a wrong row count, since the loop below goes by row: the message
    // belongs on the second row and the other 24 must be empty.
    ASSERT_EQ(rows.size(), 25u) << name << ": " << run.endScreen;
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], r == 1 ? "SYSTEM ERROR.....ERROR READING GIF" : "")
            << name << ", row " << r + 1;
    ASSERT_NE(run.endDump.mode, 0) << name << ": no dump of the end screen";
    EXPECT_EQ(run.endDump.mode, textScreenMode) << name << ": the program ended in text mode";
}

GifFacts gifFacts(const fs::path& file) {
    std::vector<uint8_t> bytes = readBytes(file);
    // Room for the longest header, 13 + 768 + 10 + 768 = 1559 bytes, lets the reads below run
    // without bounds checks; bytes missing from a short file read as 0.
    bytes.resize(std::max<size_t>(bytes.size(), 13 + 768 + 10 + 768), 0);
    auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    GifFacts facts;
    facts.screenWidth = word(6);
    facts.screenHeight = word(8);
    facts.aspectByte = bytes[12];
    uint8_t screenFlags = bytes[10];
    size_t tableAt = 13;
    int entries = (screenFlags & 0x80) ? 2 << (screenFlags & 7) : 0;
    // The size field counts even without a global table: flags 0x05 give no entries but a last
    // index of 63.
    facts.lastIndex = (2 << (screenFlags & 7)) - 1;
    // The image descriptor is taken to follow the table directly, as the header check demands.
    // With flags 0x80 there are 2 entries, so it starts at 13 + 6 = 19, its flags are at 28 and a
    // local table at 29.
    size_t image = 13 + size_t(3 * entries);
    uint8_t imageFlags = bytes[image + 9];
    if (imageFlags & 0x80) {
        tableAt = image + 10;
        entries = 2 << (imageFlags & 7);
        facts.lastIndex = entries - 1;
    }
    facts.tableEntries = entries;
    for (int i = 0; i < entries; ++i) {
        size_t at = tableAt + size_t(3 * i);
        facts.table.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
    }
    return facts;
}

PillowFrame pillowFrame(const fs::path& file, const TempDir& scratch) {
    fs::path out = scratch.out / "pillow.bin";
    ProgramResult r = runProgramIn(
        scratch.out,
        {"/usr/bin/python3", fs::path(TG_SOURCE_DIR) / "tests/readgif/pillow_frame.py", file, out});
    PillowFrame frame;
    frame.status = r.status;
    // Status 4 is a valid answer that leaves the indices empty; a status other than these three
    // means the script itself failed.
    EXPECT_TRUE(r.status == 0 || r.status == 3 || r.status == 4) << r.errors;
    if (r.status == 0 || r.status == 3)
        frame.indices = readBytes(out);
    return frame;
}

MessageArea decoderMessageArea(const fs::path& file, const TempDir& scratch) {
    ProgramResult r = runProgramIn(scratch.out, {buildPath("readgif").string(), file.string()});
    MessageArea area;
    int row = 0, column = 0;
    bool pendingWrap = false; // a line that filled its row moves on only with its next character
    auto cover = [&](int r, int c) {
        for (int y = 8 * r; y < 8 * r + 8 && y < screenHeight; ++y) {
            for (int x = 8 * c; x < 8 * c + 8; ++x)
                area.covered[size_t(y) * screenWidth + size_t(x)] = true;
        }
    };
    std::string errors = r.errors;
    if (!errors.empty() && errors.back() != '\n')
        errors += '\n';
    for (char ch : errors) {
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            ++row, column = 0, pendingWrap = false;
            continue;
        }
        // A line of exactly 40 characters and its newline take one row, since the newline clears
        // the pending wrap; a 41st character instead goes to column 0 of the next row.
        if (pendingWrap)
            ++row, column = 0, pendingWrap = false;
        cover(row, column);
        area.any = true;
        if (column == 39)
            pendingWrap = true;
        else
            ++column;
    }
    return area;
}

void expectMessageShown(const ScreenDump& dump, const MessageArea& message) {
    constexpr uint8_t textColour = 15;
    int glyphPixels = 0, foreign = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (!message.has(x, y))
                continue;
            glyphPixels += dump.pixel(x, y) == textColour;
            foreign += dump.pixel(x, y) != textColour && dump.pixel(x, y) != 0;
        }
    }
    EXPECT_EQ(foreign, 0) << "the decoder's message cells hold other colours";
    if (message.any) {
        EXPECT_GT(glyphPixels, 0) << "the decoder's message is not on the captured screen";
    }
}

void expectPictureColours(const ScreenDump& dump, const GifFacts& facts) {
    for (int i = 0; i <= facts.lastIndex; ++i) {
        std::array<uint8_t, 3> colour = colourOf(facts, i);
        for (uint8_t& level : colour)
            level = uint8_t(level >> 2);
        EXPECT_EQ(dump.registers[size_t(i)], colour) << "register " << i;
    }
}

void expectSameAsPillow(const ScreenDump& dump, const GifFacts& facts, const PillowFrame& frame,
                        const MessageArea& message) {
    ASSERT_EQ(dump.frame.size(), size_t(screenWidth * screenHeight));
    const int w = facts.screenWidth, h = facts.screenHeight;
    // The copy below writes w bytes into each 320-byte row, so a larger picture would run past the
    // end of the expected screen; the assertion leaves the function first.
    ASSERT_LE(w, screenWidth);
    ASSERT_LE(h, screenHeight);
    std::vector<uint8_t> expected(screenWidth * screenHeight, 0);
    if (frame.status != 4) {
        ASSERT_EQ(frame.indices.size(), size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(frame.indices.begin() + y * w, w, expected.begin() + y * screenWidth);
    }
    int wrongRows = 0, firstWrong = -1;
    for (int y = 0; y < screenHeight; ++y) {
        // A row is judged whole: for status 3 it must match in full or be all 0, and a half-drawn
        // row that differs counts as wrong.
        bool same = true, blank = true;
        for (int x = 0; x < screenWidth; ++x) {
            if (message.has(x, y))
                continue;
            same = same && dump.pixel(x, y) == expected[size_t(y) * screenWidth + size_t(x)];
            blank = blank && dump.pixel(x, y) == 0;
        }
        // A damaged file's rows that the decoder did not finish may stay blank.
        if (!same && !(frame.status == 3 && blank)) {
            if (wrongRows++ == 0)
                firstWrong = y;
        }
    }
    EXPECT_EQ(wrongRows, 0) << "rows differ from Pillow's, the first is row " << firstWrong;
}

void expectBroughtDown(const ScreenDump& dump, const GifFacts& facts, const PillowFrame& frame,
                       const MessageArea& message) {
    ASSERT_EQ(dump.frame.size(), size_t(screenWidth * screenHeight));
    // Each screen pixel shows 5/6 as wide as tall on a 4:3 display; a picture pixel is
    // (aspect byte + 15) / 64 as wide as tall, or square.
    const double w = facts.screenWidth, h = facts.screenHeight;
    const double pixelAspect = facts.aspectByte != 0 ? (facts.aspectByte + 15) / 64.0 : 1.0;
    // A height of 0 would divide by zero; the huge ratio makes the picture a flat strip instead.
    const double ratio = h > 0 ? w * pixelAspect / h : 1e9;
    // Fits the width first, then the height if the result is too tall. A 400 x 400 picture with
    // square pixels has ratio 1: 320 x 5 / 6 is 266.7 rows, above 200, so it becomes 200 rows by
    // 200 x 6 / 5 = 240 columns, and limitX is 241.
    double fitWidth = screenWidth, fitHeight = screenWidth * 5 / (6 * ratio);
    if (fitHeight > screenHeight) {
        fitHeight = screenHeight;
        fitWidth = screenHeight * 6 * ratio / 5;
    }
    // Rounding is the decoder's to choose: one pixel more either way is allowed.
    const int limitX = std::min(screenWidth, int(std::ceil(fitWidth)) + 1);
    const int limitY = std::min(screenHeight, int(std::ceil(fitHeight)) + 1);
    int drawnBeyond = 0, notInTable = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (message.has(x, y))
                continue;
            uint8_t p = dump.pixel(x, y);
            drawnBeyond += (x >= limitX || y >= limitY) && p != 0;
            // Index 0 stays allowed when there is no table, as it is also what the undrawn part of
            // the screen holds.
            notInTable += p >= std::max(1, facts.tableEntries);
        }
    }
    EXPECT_EQ(drawnBeyond, 0) << "drawn beyond " << limitX << " x " << limitY;
    EXPECT_EQ(notInTable, 0) << "indices beyond the table's " << facts.tableEntries;
    if (frame.status != 0 || facts.tableEntries == 0)
        return;

    // Pillow's picture brought down the plain way: the average of each area, then the nearest
    // table colour.
    const int tw = std::clamp(int(std::lround(fitWidth)), 1, screenWidth);
    const int th = std::clamp(int(std::lround(fitHeight)), 1, screenHeight);
    // 64 bits, because a count of 65535 x 65535 pixels does not fit in a 32-bit int.
    const int64_t sw = facts.screenWidth, sh = facts.screenHeight;
    ASSERT_EQ(frame.indices.size(), size_t(sw * sh));
    double difference = 0;
    int compared = 0;
    for (int ty = 0; ty < th; ++ty) {
        // The source rows that fall on screen row ty: 400 rows onto 200 give rows 6 and 7 for ty =
        // 3. At least one row is taken, so the area below cannot be 0 even where the picture is
        // stretched.
        int64_t y0 = ty * sh / th, y1 = std::max(y0 + 1, (ty + 1) * sh / th);
        for (int tx = 0; tx < tw; ++tx) {
            if (message.has(tx, ty))
                continue;
            int64_t x0 = tx * sw / tw, x1 = std::max(x0 + 1, (tx + 1) * sw / tw);
            double sum[3] = {0, 0, 0};
            for (int64_t y = y0; y < std::min(y1, sh); ++y) {
                for (int64_t x = x0; x < std::min(x1, sw); ++x) {
                    std::array<uint8_t, 3> c = colourOf(facts, frame.indices[size_t(y * sw + x)]);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += c[size_t(k)];
                }
            }
            double area = double((y1 - y0) * (x1 - x0));
            double average[3] = {sum[0] / area, sum[1] / area, sum[2] / area};
            // The average is snapped to the table first, because the screen can show table colours
            // only and the distance from the raw average would count as a difference.
            std::array<uint8_t, 3> expected = nearestTableColour(facts, average);
            std::array<uint8_t, 3> shown = colourOf(facts, dump.pixel(tx, ty));
            for (int k = 0; k < 3; ++k)
                difference += std::abs(int(expected[size_t(k)]) - int(shown[size_t(k)]));
            // Pixels under a message are not counted, so the mean is over compared pixels; the
            // divisor is kept from 0 in case the message covers them all.
            ++compared;
        }
    }
    // Bands and ties may fall a little differently; a misplaced or misshapen picture differs by
    // tens of levels.
    EXPECT_LT(difference / (3.0 * std::max(compared, 1)), 2.0)
        << "mean level difference from Pillow's, over " << tw << " x " << th;
}
