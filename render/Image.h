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

// The memory all pictures and render targets may take together. Each counts
// width x height x 4 bytes for as long as it is held, in memory or as a
// texture on the graphics card (mipmaps and the driver's copies come on top).
// The shipped data takes about 23 MB (6 MB of pictures, 17 MB of render
// targets); 512 MB leaves room for twenty times that, or one 8192 x 8192
// picture, while a typo such as a 16384 x 16384 render target (1 GB) or a
// few small files declaring huge sizes cannot take the machine's memory.
constexpr unsigned long long kPictureBudgetBytes = 512ull << 20;

struct PictureBudget {
  unsigned long long limit = kPictureBudgetBytes;
  unsigned long long used = 0;

  static unsigned long long bytesFor(int width, int height);
  bool allows(int width, int height) const;
  // Why a picture of that size does not fit, for the log: "a 16384x16384
  // picture needs 1024.0 MB, but only 494.6 of the 512.0 MB picture budget
  // are left".
  std::string refusal(int width, int height) const;
};

// The two ways a file becomes RGBA: JPEG keeps three colour bytes and gets
// alpha 255 everywhere, PNG keeps its four bytes as they are.
enum class ImageVariant { Jpeg, Png };

// Turns the contents of an image file into an Image. On failure returns
// false and sets `reason` (a short text for the log); `out` is left empty.
// A file whose header declares a size beyond `budget` is refused before it
// is decoded.
bool decodeImageData(const std::string& bytes, ImageVariant variant, Image& out,
                     std::string& reason, const PictureBudget& budget = PictureBudget{~0ull, 0});

// Reads and decodes an image file by engine path ("data\graphics\x.png").
// A file that cannot be read or decoded logs "loading image <path> failed!"
// and returns false.
bool loadImageFile(const std::string& path, ImageVariant variant, Image& out,
                   const PictureBudget& budget = PictureBudget{~0ull, 0});
