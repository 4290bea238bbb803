// Feeds arbitrary bytes to the image reader as the contents of a PNG or JPEG
// file: the header check first, then the decoder behind it. What the reader
// promises the texture code: a decoded image has the size its header named,
// inside the limits, and exactly width x height x channels bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::ImageHeader header;
  const bool known = platform::readImageHeader(bytes, header);
  if (known && header.format == platform::ImageFormat::Unknown) __builtin_trap();
  // Large claims are refused before decoding (tested elsewhere); decoding
  // them here would only spend the fuzzer's time on allocating.
  if (known && static_cast<long long>(header.width) * header.height > (1LL << 20)) return 0;

  for (int channels : {3, 4}) {
    platform::DecodedPixels image;
    std::string error;
    const bool decoded = platform::decodeImage(bytes, channels, image, error);
    if (!decoded) {
      if (error.empty() || !image.pixels.empty()) __builtin_trap();
      continue;
    }
    if (!known || image.width != header.width || image.height != header.height) __builtin_trap();
    if (image.width < 1 || image.height < 1 || image.channels != channels) __builtin_trap();
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * channels) __builtin_trap();
  }
  return 0;
}
