// Reading pictures in process for the tests, and Pillow's reading of the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include <gtest/gtest.h>

#include "tests/support/colour_tolerance.h"
#include "tests/support/support.h"

// The pictures made by others: PngSuite and the JPEG, BMP and PNG samples.
fs::path pngSuitePath(const std::string& name);
fs::path otherPicturePath(const std::string& name);

// What a reader handed on.
struct Picture {
    pictures::PictureInfo info;
    std::vector<uint8_t> rgb;     // every pixel, through the table for indexed rows
    std::vector<uint8_t> indices; // indexed rows only
    int rows = 0;                 // rows received
};

// Collects a whole picture; stops after stopAfter rows when that is not negative, and asks
// for `wanted` as the smallest size.
class Collector : public pictures::RowSink {
  public:
    Picture picture;
    pictures::Size wanted;
    int stopAfter = -1;
    bool began = false;

    pictures::Size wantedSize(pictures::Size) override { return wanted; }
    bool begin(const pictures::PictureInfo& info) override;
    bool row(int y, const uint8_t* pixels) override;
};

struct Reading {
    pictures::Fault fault = pictures::Fault::none;
    Picture picture;
};
Reading readFile(const fs::path& path, pictures::Size wanted = {});

// Pillow's pixels under the readers' rules (16 bits to 8, transparency onto black); read false
// when Pillow cannot read the file.
struct PillowReading {
    bool read = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> indices; // for pictures Pillow reads as a palette
    std::vector<uint8_t> palette;
};
PillowReading pillowReading(const fs::path& file);
// The same for many files in one run of Pillow, in their order.
std::vector<PillowReading> pillowReadings(const std::vector<fs::path>& files);

// A test suite whose pictures are made once for all its tests, in a directory of its own:
// Pillow's variants of one photograph (make_pictures.py), then ImageMagick's convert run with
// each list of arguments.
template <typename Suite> class MadeOnce : public testing::Test {
  protected:
    static void makePictures(const std::vector<std::vector<std::string>>& converts) {
        dir = new TempDir;
        fs::path source = otherPicturePath("vgl_5674_0098.png");
        ProgramResult made = runProgramIn(
            dir->work, {"/usr/bin/python3", MAKE_PICTURES_SCRIPT, source.string(), "."});
        ASSERT_EQ(made.status, 0) << made.errors;
        for (std::vector<std::string> convert : converts) {
            convert.insert(convert.begin(), "/usr/bin/convert");
            ProgramResult result = runProgramIn(dir->work, convert);
            ASSERT_EQ(result.status, 0) << result.errors;
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static fs::path made(const std::string& name) { return dir->work / name; }
    static inline TempDir* dir = nullptr;
};
