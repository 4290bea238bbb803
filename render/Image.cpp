/*
 * Turns image bytes into RGBA Images and keeps picture sizes within a memory budget. loadImageFile
 * reads a file and passes its bytes to decodeImageData, which checks the declared size against the
 * budget before decoding, then widens three-channel JPEG pixels to four; each failure carries a
 * reason that loadImageFile logs.
 */
#include "render/Image.h"

#include <cstdio>

#include "base/Files.h"
#include "platform/ImageDecoder.h"
#include "base/Log.h"

Image Image::blank(int width, int height) {
  Image image;
  if (width < 1 || height < 1) return image;
  image.width = width;
  image.height = height;
  // Widened before multiplying so that, for example, 32768 x 32768 x 4 = 4294967296 does not
  // overflow int.
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return image;
}

void Image::releasePixels() {
  // swap, not clear: the memory itself must go.
  std::vector<unsigned char>().swap(pixels);
}

unsigned long long PictureBudget::bytesFor(int width, int height) {
  if (width < 1 || height < 1) return 0;
  return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
}

bool PictureBudget::allows(int width, int height) const {
  // Clamped to zero so that used above limit leaves no room instead of wrapping the unsigned
  // subtraction.
  const unsigned long long left = used < limit ? limit - used : 0;
  return bytesFor(width, height) <= left;
}

std::string PictureBudget::refusal(int width, int height) const {
  const double mb = 1024.0 * 1024.0;
  const unsigned long long left = used < limit ? limit - used : 0;
  char text[160];
  std::snprintf(text, sizeof text, "a %dx%d picture needs %.1f MB, but only %.1f of the %.1f MB picture budget are left",
                width, height, bytesFor(width, height) / mb, left / mb, limit / mb);
  return text;
}

bool decodeImageData(const std::string& bytes, ImageVariant variant, Image& out,
                     std::string& reason, const PictureBudget& budget) {
  out = Image();
  platform::ImageHeader header;
  // A header that cannot be read skips the budget check and leaves the verdict to the decoder.
  if (platform::readImageHeader(bytes, header) && !budget.allows(header.width, header.height)) {
    reason = budget.refusal(header.width, header.height);
    return false;
  }
  // JPEG is decoded to three channels and widened below; PNG asks the decoder for four directly.
  const int channels = variant == ImageVariant::Jpeg ? 3 : 4;
  platform::DecodedPixels decoded;
  if (!platform::decodeImage(bytes, channels, decoded, reason)) return false;

  out.width = decoded.width;
  out.height = decoded.height;
  if (variant == ImageVariant::Png) {
    out.pixels = std::move(decoded.pixels);
    return true;
  }
  const size_t count = static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height);
  out.pixels.resize(count * 4);
  const unsigned char* from = decoded.pixels.data();
  unsigned char* to = out.pixels.data();
  // Each step copies one RGB texel and sets alpha to 255; from moves 3 bytes and to moves 4, so
  // two texels read 6 bytes and write 8.
  for (size_t i = 0; i < count; ++i, from += 3, to += 4) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = 255;
  }
  return true;
}

bool loadImageFile(const std::string& path, ImageVariant variant, Image& out,
                   const PictureBudget& budget) {
  std::string bytes;
  std::string reason;
  std::string refusal;
  if (!files::readAll(path, bytes, files::kImageLimit, &refusal)) {
    reason = "cannot read the file" + files::refusalNote(refusal);
  } else if (decodeImageData(bytes, variant, out, reason, budget)) {
    return true;
  }
  logEntry("loading image ", path, " failed!");
  logEntry("  ", reason);
  return false;
}
