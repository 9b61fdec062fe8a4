/*
 * Runs the picture reader into memory and fetches Pillow's pixels for the same files, so tests can
 * compare the two. readFile hands a Collector to the reader; the collector checks that begin comes
 * once and rows arrive in order while it builds up the pixels. pillowReadings runs one Python
 * script over a list of files and loads what it leaves in a temporary directory.
 */
#include "tests/pictures/reading.h"

#include <gtest/gtest.h>

fs::path pngSuitePath(const std::string& name) {
    return fs::path(TG_TESTDATA_ROOT) / "png" / name;
}

fs::path otherPicturePath(const std::string& name) {
    return fs::path(TG_TESTDATA_ROOT) / "other" / name;
}

bool Collector::begin(const pictures::PictureInfo& info) {
    EXPECT_FALSE(began) << "begin called twice";
    began = true;
    picture.info = info;
    picture.rgb.reserve(size_t(info.width) * size_t(info.height) * 3);
    // With stopAfter 0 the reading is declined here, before any row, so rows stays 0.
    return stopAfter != 0;
}

bool Collector::row(int y, const uint8_t* pixels) {
    EXPECT_TRUE(began);
    EXPECT_EQ(y, picture.rows) << "rows out of order";
    const pictures::PictureInfo& info = picture.info;
    for (int x = 0; x < info.width; ++x) {
        if (info.colourCount > 0) {
            EXPECT_LT(pixels[x], info.colourCount);
            picture.indices.push_back(pixels[x]);
            const pictures::Colour& c = info.colours[pixels[x]];
            picture.rgb.insert(picture.rgb.end(), {c.red, c.green, c.blue});
        } else {
            picture.rgb.insert(picture.rgb.end(), pixels + 3 * x, pixels + 3 * x + 3);
        }
    }
    ++picture.rows;
    // The row just stored is already counted: with stopAfter 1, row 0 is kept and then false ends
    // the reading.
    return stopAfter < 0 || picture.rows < stopAfter;
}

Reading readFile(const fs::path& path, pictures::Size wanted) {
    Collector collector;
    collector.wanted = wanted;
    Reading reading;
    reading.fault = pictures::readPicture(path.c_str(), collector);
    reading.picture = std::move(collector.picture);
    return reading;
}

std::vector<PillowReading> pillowReadings(const std::vector<fs::path>& files) {
    TempDir dir;
    std::vector<std::string> command = {"/usr/bin/python3", PILLOW_PIXELS_SCRIPT, dir.out.string()};
    for (const fs::path& file : files) {
        command.push_back(file.string());
    }
    ProgramResult result = runProgramIn(dir.work, command);
    EXPECT_EQ(result.status, 0) << result.errors;
    std::vector<PillowReading> readings(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // Outputs are found by file name alone, so the files of one call need distinct names.
        fs::path out = dir.out / files[i].filename();
        std::vector<uint8_t> data = fs::exists(out) ? readBytes(out) : std::vector<uint8_t>{};
        // Too short for the width and height words: the entry stays with read false, and later
        // readings keep their places.
        if (data.size() < 8) {
            continue;
        }
        PillowReading& reading = readings[i];
        auto word = [&](size_t at) {
            // Lowest byte first: 32 1 0 0 gives 32 + 256 = 288.
            return int(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24);
        };
        reading.read = true;
        reading.width = word(0);
        reading.height = word(4);
        reading.rgb.assign(data.begin() + 8, data.end());
        if (fs::exists(out.string() + ".idx")) {
            reading.indices = readBytes(out.string() + ".idx");
            reading.palette = readBytes(out.string() + ".pal");
        }
    }
    return readings;
}

PillowReading pillowReading(const fs::path& file) {
    return pillowReadings({file})[0];
}
