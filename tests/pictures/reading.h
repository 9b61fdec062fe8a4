// Reading pictures in process for the tests, and Pillow's reading of the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/pictures.h"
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

// Pixels that differ by more than tolerance in some channel.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance);
