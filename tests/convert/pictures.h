// GIF pictures for the convert tests: a table of kinds (sizes, positions, interlace, tables),
// and the same pictures with what GIF89a files carry before and after their first image.
#pragma once

#include "convert/load.h"
#include "tests/support/gif_maker.h"

#include <cstdint>
#include <string>
#include <vector>

struct PictureCase {
    const char* name;
    const char* why;
    GifPicture gif;
};

// The keys, without a mouse, that take the interactive program from its prompt through opening
// `picture` (.GIF) to each view and its save (F4), and then end it.
std::string scriptFor(const std::vector<convert::View>& wanted, const std::string& picture = "CAT");
// The name of the n-th save of CAT.GIF: CAT.ANS, CAT.AN0, ...
std::string namedSave(int n);

// Pictures of every kind the interactive program accepts.
std::vector<PictureCase> pictureCases();

// A table of n colours spread over the colour space as a photograph's would be.
std::vector<Rgb> spreadColours(int n, std::uint32_t seed);

// The file with blocks inserted before its first image (graphic control with a transparent
// colour, comment, application, plain text), signed GIF89a.
std::vector<std::uint8_t> withExtensions(const std::vector<std::uint8_t>& gif, int transparent);
// The file with extensions and, after its first image, a second frame: the first image of
// `other`, a file of the same screen.
std::vector<std::uint8_t> withSecondFrame(const std::vector<std::uint8_t>& gif,
                                          const std::vector<std::uint8_t>& other);

// The logical screen of a picture as indices: the image at its place, index 0 elsewhere.
std::vector<std::uint8_t> screenIndices(const GifPicture& gif);
// The table the image uses (local, else global).
std::vector<Rgb> imageTable(const GifPicture& gif);

// PNG files written with libpng: 8-bit RGB, and a palette with 8-bit indices.
void writeRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb);
void writePalettePng(const std::string& path, int width, int height, const std::vector<Rgb>& table,
                     const std::vector<std::uint8_t>& indices);
