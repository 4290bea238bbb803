#pragma once
// Image: a picture in CPU memory — width, height and RGBA bytes, 8 bits per
// channel, top row first. Decoded from a PNG or JPEG file, or created blank
// as a render target. No GL here: TextureManager uploads images as textures.

#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  // width × height × 4 bytes; empty once released (or for a 0 × 0 image).
  std::vector<unsigned char> pixels;

  // A render target: all bytes zero. Sizes below 1 give a 0 × 0 image.
  static Image blank(int width, int height);

  bool hasPixels() const { return !pixels.empty(); }
  void releasePixels();
};

// The two ways a file becomes RGBA: JPEG keeps three colour bytes and gets
// alpha 255 everywhere, PNG keeps its four bytes as they are.
enum class ImageVariant { Jpeg, Png };

// Turns the contents of an image file into an Image. On failure returns
// false and sets `reason` (a short text for the log); `out` is left empty.
bool decodeImageData(const std::string& bytes, ImageVariant variant, Image& out,
                     std::string& reason);

// Reads and decodes an image file by engine path ("data\graphics\x.png").
// A file that cannot be read or decoded logs "loading image <path> failed!"
// and returns false.
bool loadImageFile(const std::string& path, ImageVariant variant, Image& out);
