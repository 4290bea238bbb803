#pragma once
// Writing PNG files for the data generators. The output depends only on the
// pixels: no time stamp or text chunk is written, and the compression
// settings are fixed, so the same pixels always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace imagekit {

// Writes width x height pixels of `channels` 8-bit samples each (3 = RGB,
// 4 = RGBA), rows top first. Returns false and fills `error` when the file
// cannot be written or the pixel count does not match the size.
bool writePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels, std::string* error);

// Reads an 8-bit RGB or RGBA PNG back (used by checks of the generators).
// Pixels come out as RGBA, rows top first; RGB files get alpha 255.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string* error);

}  // namespace imagekit
