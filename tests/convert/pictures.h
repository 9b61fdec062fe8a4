// GIF pictures for the convert tests: a table of kinds (sizes, positions, interlace, tables),
// and the same pictures with what GIF89a files carry before and after their first image.
#pragma once

#include "library/load.h"
#include "tests/support/gif_maker.h"
#include "tests/support/support.h"

#include <cstdint>
#include <string>
#include <vector>

struct PictureCase {
    const char* name;
    const char* why;
    GifPicture gif;
};

// The file the interactive program saves, from a fresh start, for `view` of the picture
// `stem`.GIF in dir.work (the keys that reach the view are worked out without knowledge of
// where the program stops the pointer or moves the preview's centre); the file is taken away
// again, so that the next save gets the same name.
std::string savedFor(const TempDir& dir, const std::string& stem, const View& view);

// Pictures of every kind the interactive program accepts.
std::vector<PictureCase> pictureCases();

// A table of n colours spread over the colour space as a photograph's would be.
std::vector<Rgb> spreadColours(int n, uint32_t seed);

// The file with blocks inserted before its first image (graphic control with a transparent
// colour, comment, application, plain text), signed GIF89a.
std::vector<uint8_t> withExtensions(const std::vector<uint8_t>& gif, int transparent);
// The file with extensions and, after its first image, a second frame: the first image of
// `other`, a file of the same screen.
std::vector<uint8_t> withSecondFrame(const std::vector<uint8_t>& gif,
                                     const std::vector<uint8_t>& other);

// The logical screen of a picture as indices: the image at its place, index 0 elsewhere.
std::vector<uint8_t> screenIndices(const GifPicture& gif);
// The table the image uses (local, else global).
std::vector<Rgb> imageTable(const GifPicture& gif);

// PNG files written with libpng: 8-bit RGB, and a palette with 8-bit indices.
void writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
void writePalettePng(const std::string& path, int width, int height, const std::vector<Rgb>& table,
                     const std::vector<uint8_t>& indices);
