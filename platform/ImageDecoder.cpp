/*
 * Checks PNG and JPEG data before DevIL sees it, then decodes the data into tightly packed 8-bit
 * RGB or RGBA rows. readImageHeader picks the format from the leading signature and reads the size
 * from the IHDR chunk or the first start-of-frame segment. imageDataComplete then walks the same
 * structures to make sure the file reaches the end of its picture data. decodeImage runs both
 * checks and the size limits before loading the bytes into a temporary DevIL image. Afterwards it
 * always unbinds and deletes that image and drains DevIL's error stack.
 */
#include "platform/ImageDecoder.h"

#include <IL/il.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Reads four bytes at `at` as a big-endian value, so the caller must ensure at + 4 <= b.size().
// Each char is cast to unsigned char first, so bytes above 0x7F are not sign-extended.
uint32_t bigEndian32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// Two-byte form: the bytes 0x12 0x34 give 0x1234. It needs at + 2 <= b.size().
uint32_t bigEndian16(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1]));
}

bool readPngHeader(const std::string& b, ImageHeader& out) {
  // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = bigEndian32(b, 16);
  const uint32_t h = bigEndian32(b, 20);
  // Sizes beyond the int range are refused so the casts below stay non-negative. A zero size
  // passes here and is refused later by decodeImage.
  if (w > 0x7fffffffu || h > 0x7fffffffu) return false;
  out.format = ImageFormat::Png;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return true;
}

bool readJpegHeader(const std::string& b, ImageHeader& out) {
  // Walk the marker segments after SOI until a start-of-frame marker.
  size_t at = 2;
  // `at` points at the next marker, and the loop needs both of its bytes to be present.
  while (at + 1 < b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
    const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before a frame
    // The segment length counts its own two bytes but not the marker, so `at += length` lands on
    // the next marker. A length under 2 would not move past the segment and is refused.
    if (at + 2 > b.size()) return false;
    const uint32_t length = bigEndian16(b, at);
    if (length < 2) return false;
    // In the JPEG standard, 0xC4, 0xC8 and 0xCC lie inside C0–CF without being frame headers, so
    // they are skipped like any other segment.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                              marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // length (2), precision (1), height (2), width (2)
      if (at + 7 > b.size()) return false;
      out.format = ImageFormat::Jpeg;
      out.height = static_cast<int>(bigEndian16(b, at + 3));
      out.width = static_cast<int>(bigEndian16(b, at + 5));
      return true;
    }
    at += length;
  }
  return false;
}

bool pngChunksComplete(const std::string& b) {
  // Each chunk: length (4), type (4), data (length), CRC (4).
  size_t at = 8;
  while (at + 8 <= b.size()) {
    // Example: the IHDR chunk at 8 with length 13 gives next = 8 + 12 + 13 = 33. The sum is taken
    // in 64 bits, so a length near 4 GB cannot wrap below the file size.
    const uint64_t length = bigEndian32(b, at);
    const bool end = std::memcmp(b.data() + at + 4, "IEND", 4) == 0;
    const uint64_t next = at + 12 + length;
    // The IEND chunk must itself fit with its CRC, so this test comes before the IEND test.
    if (next > b.size()) return false;
    if (end) return true;
    at = static_cast<size_t>(next);
  }
  return false;
}

bool jpegScanComplete(const std::string& b) {
  // Find the first start-of-scan segment; inside entropy-coded data a 0xFF
  // is always followed by 0x00 or a restart marker, so the first FF D9
  // after it is the end of the image.
  size_t at = 2;
  while (at + 3 < b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
    const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) return false;
    const size_t length = bigEndian16(b, at);
    // A segment whose length runs past the end of the data means the file was cut short.
    if (length < 2 || at + length > b.size()) return false;
    // The search starts after the scan header, so bytes inside that header are not taken for the
    // end marker.
    if (marker == 0xDA) return b.find("\xFF\xD9", at + length) != std::string::npos;
    at += length;
  }
  return false;
}

// Runs ilInit and sets the origin only once, so every later load returns the top row first.
void initDevIL() {
  static bool done = false;
  if (done) return;
  ilInit();
  // Rows come top row first whatever the file's own order.
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
  done = true;
}

void clearDevILErrors() {
  // ilGetError removes one error per call; at most 64 are drained, so errors from earlier calls
  // are not reported for this decode.
  for (int i = 0; i < 64 && ilGetError() != IL_NO_ERROR; ++i) {
  }
}

}  // namespace

bool readImageHeader(const std::string& bytes, ImageHeader& out) {
  // Resets `out`, so a false result leaves the format Unknown and the size zero.
  out = ImageHeader();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A JPEG is recognised by its leading start-of-image bytes FF D8, with at least three bytes
  // present.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return readPngHeader(bytes, out);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8) {
    return readJpegHeader(bytes, out);
  }
  return false;
}

bool imageDataComplete(const std::string& bytes, const ImageHeader& header) {
  if (header.format == ImageFormat::Png) return pngChunksComplete(bytes);
  if (header.format == ImageFormat::Jpeg) return jpegScanComplete(bytes);
  return false;
}

bool decodeImage(const std::string& bytes, int channels, DecodedPixels& out, std::string& error) {
  out = DecodedPixels();
  if (channels != 3 && channels != 4) {
    error = "unsupported channel count";
    return false;
  }
  ImageHeader header;
  if (!readImageHeader(bytes, header)) {
    error = "not a PNG or JPEG file";
    return false;
  }
  if (header.width < 1 || header.height < 1) {
    error = "image has no pixels";
    return false;
  }
  // Example: 16384 × 4096 is exactly 1 << 26 pixels and passes; 16384 × 4097 is within the side
  // limit but refused by the pixel count. The product is taken in long long so it cannot overflow
  // int.
  if (header.width > kMaxImageSide || header.height > kMaxImageSide ||
      static_cast<long long>(header.width) * header.height > kMaxImagePixels) {
    error = "image is too large";
    return false;
  }
  if (!imageDataComplete(bytes, header)) {
    error = "the file ends before its " + std::to_string(header.width) + "x" + std::to_string(header.height) +
            " picture does (cut short)";
    return false;
  }
  // ilLoadL takes the length as a 32-bit ILuint, so longer data could not be passed whole.
  if (bytes.size() > 0xffffffffu) {
    error = "file is too large";
    return false;
  }

  initDevIL();
  clearDevILErrors();
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  const ILenum type = header.format == ImageFormat::Png ? IL_PNG : IL_JPG;
  // The type comes from the checked header instead of being guessed by DevIL.
  bool ok = ilLoadL(type, bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE;
  if (!ok) error = "the decoder could not read it";
  int width = 0;
  int height = 0;
  if (ok) {
    width = ilGetInteger(IL_IMAGE_WIDTH);
    height = ilGetInteger(IL_IMAGE_HEIGHT);
    // The decoder must agree with the header that was checked.
    if (width != header.width || height != header.height) {
      ok = false;
      error = "decoded size differs from the header";
    }
  }
  // Unsigned bytes: a conversion to signed bytes rescales the values.
  if (ok && ilConvertImage(channels == 4 ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE) != IL_TRUE) {
    ok = false;
    error = "the decoder could not convert it";
  }
  const ILubyte* data = ok ? ilGetData() : nullptr;
  // Rows have no padding: 640 × 480 RGB needs 921600 bytes. The decoder's data must hold at least
  // this many bytes before they are copied.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * channels;
  if (ok && (data == nullptr || ilGetInteger(IL_IMAGE_SIZE_OF_DATA) < static_cast<ILint>(size))) {
    ok = false;
    error = "the decoder returned too few pixels";
  }
  if (ok) {
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.pixels.assign(data, data + size);
  }
  // Every path after ilGenImages reaches here, so the temporary image is freed on success and
  // failure alike; `out` holds its own copy of the pixels.
  ilBindImage(0);
  ilDeleteImages(1, &id);
  clearDevILErrors();
  return ok;
}

}  // namespace platform
