// Small GIF files put together byte by byte, for the header reader's cases.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes word(unsigned value) {
    return {uint8_t(value & 0xFF), uint8_t(value >> 8 & 0xFF)};
}

// The signature and the logical screen descriptor: 13 bytes.
inline Bytes screenDescriptor(unsigned width, unsigned height, uint8_t flags, uint8_t aspect = 0) {
    return Bytes{'G', 'I', 'F', '8', '7', 'a'} + word(width) + word(height) +
           Bytes{flags, 0, aspect};
}

// The image separator and descriptor: 10 bytes.
inline Bytes imageDescriptor(unsigned width, unsigned height, uint8_t flags, unsigned left = 0,
                             unsigned top = 0) {
    return Bytes{44} + word(left) + word(top) + word(width) + word(height) + Bytes{flags};
}

// A colour table of `entries` triples, entry i being (i + shift, 2i + shift, 3i + shift) with
// each value kept to a byte, so tables of different shifts differ in every entry.
inline Bytes rampTable(int entries, int shift = 0) {
    Bytes table;
    for (int i = 0; i < entries; ++i) {
        for (int k = 1; k <= 3; ++k)
            table.push_back(uint8_t((k * i + shift) & 0xFF));
    }
    return table;
}

inline Bytes triples(std::initializer_list<std::initializer_list<uint8_t>> entries) {
    Bytes table;
    for (auto entry : entries)
        table.insert(table.end(), entry.begin(), entry.end());
    return table;
}

// Image data of one pixel of index 0 (LZW code size 2: clear, 0, end), and the trailer.
inline Bytes onePixelData() {
    return {2, 2, 0x44, 0x01, 0, 0x3B};
}

// Extension blocks as encoders write them before the image.
inline Bytes graphicControl() {
    return {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
}
inline Bytes comment() {
    return {0x21, 0xFE, 3, 'h', 'i', '!', 0};
}
inline Bytes loopExtension() {
    return Bytes{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'} +
           Bytes{3, 1, 0, 0, 0};
}
