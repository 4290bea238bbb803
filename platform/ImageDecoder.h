#pragma once
// The image decoder of the platform layer: PNG and JPEG file contents in,
// plain 8-bit pixel rows out (top row first). Only this file's .cpp sees
// DevIL. Nothing here knows about textures or the engine's Image record.
//
// The header is read and the size checked before any pixel memory is
// reserved, so a file that claims an absurd size is refused instead of
// being handed to the decoder.

#include <string>
#include <vector>

namespace platform {

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageHeader {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;
};

// Largest side and pixel count the decoder accepts (the latter keeps one
// RGBA image at 256 MB at most).
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 1LL << 26;

// Recognises PNG and JPEG by their signatures and reads the size from the
// header (PNG IHDR, JPEG start-of-frame). False when the data is neither or
// the header is cut short.
bool readImageHeader(const std::string& bytes, ImageHeader& out);

// True when the file goes on to the end of its picture data: a PNG whose
// chunks all lie within the file up to IEND, a JPEG with its end-of-image
// marker after the first scan. A file cut short fails this, and the decoder
// would otherwise fill the missing part with grey and call it a picture.
bool imageDataComplete(const std::string& bytes, const ImageHeader& header);

struct DecodedPixels {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 (RGB) or 4 (RGBA)
  std::vector<unsigned char> pixels;  // width × height × channels bytes
};

// Decodes PNG or JPEG data into `channels` (3 or 4) unsigned bytes per
// pixel. On failure returns false with a short reason and leaves `out` empty.
bool decodeImage(const std::string& bytes, int channels, DecodedPixels& out, std::string& error);

}  // namespace platform
