/*
 * Builds PNG files byte by byte. encode() puts a filter byte before each row and wraps the rows in
 * stored deflate blocks with an Adler-32 trailer. chunk() frames the header, data and end chunks
 * with big-endian lengths and CRC-32 checksums. pngWithHeader() skips the pixel step, so its data
 * chunk holds whatever bytes it is given.
 */
#include "PngWriter.h"

#include <algorithm>

namespace {

const std::string kSignature = "\x89PNG\r\n\x1a\n";
constexpr char kRgba = 6;
constexpr char kRgb = 2;

uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char byte : data) {
    crc ^= byte;
    // This is bitwise CRC-32 as PNG uses it. The mask is all ones only when the low bit is set, so
    // the polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// The checksum covers the type and data but not the length written before them.
void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

std::string zlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  // The do-while lets empty input still yield one final block of length 0. 70000 bytes give a
  // 65535-byte block, then a final one of 4465 bytes.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xff);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xff);
    out += static_cast<char>((~n >> 8) & 0xff);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // This is the Adler-32 of the uncompressed bytes, stored big-endian with the b sum in the high
  // half.
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

std::string ihdr(uint32_t width, uint32_t height, char colourType) {
  std::string data;
  put32(data, width);
  put32(data, height);
  data += '\x08';  // bit depth
  data += colourType;
  data += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  return data;
}

std::string encode(int width, int height, const std::vector<unsigned char>& pixels, int channels, char colourType) {
  std::string raw;
  const size_t row = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type none
    // Each row starts at y * width * channels, so pixels must hold width * height * channels
    // bytes. A 2x1 RGBA image gives 9 raw bytes.
    raw.append(reinterpret_cast<const char*>(pixels.data()) + y * row, row);
  }
  std::string png = kSignature;
  chunk(png, "IHDR", ihdr(static_cast<uint32_t>(width), static_cast<uint32_t>(height), colourType));
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace

std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba) {
  return encode(width, height, rgba, 4, kRgba);
}

std::string encodeRgbPng(int width, int height, const std::vector<unsigned char>& rgbTopFirst) {
  return encode(width, height, rgbTopFirst, 3, kRgb);
}

std::string pngWithHeader(uint32_t width, uint32_t height, const std::string& idat) {
  std::string png = kSignature;
  chunk(png, "IHDR", ihdr(width, height, kRgba));
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}
