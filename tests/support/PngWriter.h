#pragma once
// Writes small PNG files for tests: 8-bit RGBA or RGB pixels in stored
// (uncompressed) deflate blocks, which every decoder must read, and a file
// whose header claims any size, for testing how readers treat bad images.
// Also the pixel types the tests compare.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgba = std::array<unsigned char, 4>;
using Rgb = std::array<int, 3>;

// A valid 8-bit RGBA PNG file of rows top first.
std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba);
// A valid 8-bit RGB PNG file of rows top first.
std::string encodeRgbPng(int width, int height, const std::vector<unsigned char>& rgbTopFirst);
// A PNG whose RGBA header claims any size, followed by `idat` as image data.
std::string pngWithHeader(uint32_t width, uint32_t height, const std::string& idat);
