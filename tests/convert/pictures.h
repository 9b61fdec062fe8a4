// GIF pictures for the convert tests: a table of kinds (sizes, positions, interlace, tables),
// and the same pictures with what GIF89a files carry before and after their first image.
#pragma once

#include "tests/support/gif_maker.h"

#include <cstdint>
#include <string>
#include <vector>

struct PictureCase {
    const char* name;
    const char* why;
    GifSpec spec;
};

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
