// Decoding image files into RGBA bytes: no OpenGL needed.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "render/Image.h"
#include "base/Files.h"
#include "platform/ImageDecoder.h"

namespace {

// The path is absolute, built from LH_SOURCE_DIR, so the fixture is found even after a test moves
// into a temporary working folder.
const std::string kJpegFixture = std::string(LH_SOURCE_DIR) + "/tests/graphics/fixtures/quadrants.jpg";

// A failed read marks the test as failed but still returns, so the caller carries on with whatever
// bytes it got.
std::string fixtureJpeg() {
  std::string bytes;
  EXPECT_TRUE(files::readAll(kJpegFixture, bytes));
  return bytes;
}

// The byte offset of pixel (x, y), rows top first, is (y × width + x) × 4; for (27, 4) in a
// 32-wide image that is (4 × 32 + 27) × 4 = 620.
Rgba pixelAt(const Image& image, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(ImageDecode, PngKeepsEveryByteTopRowFirst) {
  // Values above 127 and partial alpha: a conversion through signed bytes
  // or a flipped row order would show here.
  const std::vector<unsigned char> pixels = {
      255, 0,   0,   255, 0,   200, 0,   128,  // top row
      0,   0,   255, 0,   201, 202, 203, 204,  // bottom row
  };
  Image image;
  std::string reason;
  // encodePng builds the file in memory, so the decoder is checked against bytes known in advance.
  ASSERT_TRUE(decodeImageData(encodePng(2, 2, pixels), ImageVariant::Png, image, reason)) << reason;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, pixels);
}

TEST(ImageDecode, JpegVariantKeepsColoursAndSetsEveryAlphaTo255) {
  // The same PNG read with the JPEG variant loses its alpha: that is what a
  // ".jpg" name selects.
  const std::vector<unsigned char> pixels = quadrantPixels(4, 4, {10, 20, 30, 0}, {200, 210, 220, 7},
                                                           {1, 2, 3, 128}, {250, 251, 252, 255});
  Image image;
  std::string reason;
  ASSERT_TRUE(decodeImageData(encodePng(4, 4, pixels), ImageVariant::Jpeg, image, reason));
  ASSERT_EQ(image.pixels.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Every fourth byte (index 3, 7, 11 and so on) is alpha and must read 255, while the colour
    // bytes must be unchanged.
    EXPECT_EQ(image.pixels[i], i % 4 == 3 ? 255 : pixels[i]) << "byte " << i;
  }
}

TEST(ImageDecode, JpegFileGivesItsQuadrantColoursWithOpaqueAlpha) {
  Image image;
  std::string reason;
  ASSERT_TRUE(decodeImageData(fixtureJpeg(), ImageVariant::Jpeg, image, reason)) << reason;
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 32);
  // The sample points sit well inside each 16 × 16 quadrant, away from the edges where JPEG
  // compression blurs colours, and a tolerance of 6 covers its loss.
  EXPECT_TRUE(near(pixelAt(image, 4, 4), {200, 30, 30, 255}, 6));     // top left
  EXPECT_TRUE(near(pixelAt(image, 27, 4), {30, 30, 200, 255}, 6));    // top right
  EXPECT_TRUE(near(pixelAt(image, 4, 27), {30, 200, 30, 255}, 6));    // bottom left
  EXPECT_TRUE(near(pixelAt(image, 27, 27), {240, 240, 240, 255}, 6)); // bottom right
  for (size_t i = 3; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i], 255);
}

TEST(ImageHeader, ReadsFormatAndSizeOrRefuses) {
  const std::string jpeg = fixtureJpeg();
  // A header only reports the size it claims, so a 100000 × 70000 PNG header is accepted here even
  // though decoding refuses such sizes; a width of 0x80000000, one past the largest signed 32-bit
  // int, is refused.
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    platform::ImageFormat format;
    int width;
    int height;
  } cases[] = {
      {"png", encodePng(3, 5, solidPixels(3, 5, {1, 2, 3, 4})), true, platform::ImageFormat::Png, 3, 5},
      {"jpeg", jpeg, true, platform::ImageFormat::Jpeg, 32, 32},
      {"png claiming a huge size", pngWithHeader(100000, 70000, "x"), true, platform::ImageFormat::Png,
       100000, 70000},
      {"empty", "", false, platform::ImageFormat::Unknown, 0, 0},
      {"text", "hello, this is not a picture at all", false, platform::ImageFormat::Unknown, 0, 0},
      {"png signature only", encodePng(1, 1, {0, 0, 0, 0}).substr(0, 8), false,
       platform::ImageFormat::Unknown, 0, 0},
      {"png cut inside IHDR", encodePng(1, 1, {0, 0, 0, 0}).substr(0, 20), false,
       platform::ImageFormat::Unknown, 0, 0},
      {"jpeg start only", jpeg.substr(0, 2), false, platform::ImageFormat::Unknown, 0, 0},
      {"jpeg cut before its frame header", jpeg.substr(0, 12), false, platform::ImageFormat::Unknown, 0, 0},
      {"png width above 2^31", pngWithHeader(0x80000000u, 1, "x"), false, platform::ImageFormat::Unknown,
       0, 0},
  };
  for (const Case& c : cases) {
    platform::ImageHeader header;
    // On refusal the header must still read Unknown and 0 × 0.
    EXPECT_EQ(platform::readImageHeader(c.bytes, header), c.ok) << c.what;
    EXPECT_EQ(header.format, c.format) << c.what;
    EXPECT_EQ(header.width, c.width) << c.what;
    EXPECT_EQ(header.height, c.height) << c.what;
  }
}

TEST(ImageDecode, BadDataIsRefusedWithAReasonAndAnEmptyImage) {
  const std::string png = encodePng(16, 16, solidPixels(16, 16, {9, 9, 9, 9}));
  const std::string jpeg = fixtureJpeg();
  // Sizes are refused per side (kMaxImageSide + 1) and in total (16384 × 16384 = 268435456
  // pixels); every case is decoded with the Png variant, the GIF bytes included.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"garbage", std::string(300, '\x5a')},
      {"zero-sized png", pngWithHeader(0, 0, "")},
      {"zero-width png", pngWithHeader(0, 16, "")},
      {"huge png", pngWithHeader(100000, 100000, std::string(64, '\0'))},
      {"one side over the limit", pngWithHeader(platform::kMaxImageSide + 1, 1, std::string(64, '\0'))},
      {"too many pixels in total", pngWithHeader(16384, 16384, std::string(64, '\0'))},
      {"png cut in its image data", png.substr(0, png.size() / 2)},
      {"png without image data", png.substr(0, 33)},
      {"png with corrupt image data", pngWithHeader(16, 16, std::string(200, '\x33'))},
      {"jpeg cut after its header", jpeg.substr(0, 40)},
      {"gif under a png name", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
  };
  for (const Case& c : cases) {
    Image image;
    image.width = 5;  // must be reset on failure
    std::string reason;
    EXPECT_FALSE(decodeImageData(c.bytes, ImageVariant::Png, image, reason)) << c.what;
    // Every refusal must give a reason and leave width 0 and no pixels.
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_FALSE(image.hasPixels()) << c.what;
  }
}

TEST(ImageFile, UnreadableOrUndecodableFileLogsTheLoadFailure) {
  TempWorkFolder dir{"lh-gfx"};
  // broken.png exists but fails to decode, and missing.png is never written, so it fails to read.
  dir.write("data/graphics/broken.png", "not a png");
  struct Case {
    const char* path;
  } cases[] = {{"data\\graphics\\broken.png"}, {"data\\graphics\\missing.png"}};
  for (const Case& c : cases) {
    CapturedLog log{kLogTime};
    Image image;
    EXPECT_FALSE(loadImageFile(c.path, ImageVariant::Png, image)) << c.path;
    const std::vector<std::string> entries = log.entries();
    // Each failure logs two entries; only the first, the load failure line, is checked.
    ASSERT_EQ(entries.size(), 2u) << log.text();
    EXPECT_EQ(entries[0], std::string("loading image ") + c.path + " failed!");
  }
}

TEST(ImageFile, FindsTheFileWhateverTheCaseOfItsName) {
  TempWorkFolder dir{"lh-gfx"};
  // The file on disk is Photo.PNG but is asked for as photo.png, so the lookup must ignore the
  // case of the name.
  dir.write("data/graphics/Photo.PNG", encodePng(2, 1, solidPixels(2, 1, {1, 2, 3, 4})));
  Image image;
  ASSERT_TRUE(loadImageFile("data\\graphics\\photo.png", ImageVariant::Png, image));
  EXPECT_EQ(image.pixels, solidPixels(2, 1, {1, 2, 3, 4}));
}

TEST(ImageBlank, IsAllZeroAndEmptyBelowOnePixel) {
  // blank(4, 2) holds 4 × 2 × 4 = 32 zero bytes.
  const Image target = Image::blank(4, 2);
  EXPECT_EQ(target.width, 4);
  EXPECT_EQ(target.height, 2);
  EXPECT_EQ(target.pixels, std::vector<unsigned char>(32, 0));
  // A side of zero or below gives an empty 0 × 0 image.
  for (auto size : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 5}}) {
    const Image none = Image::blank(size.first, size.second);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_FALSE(none.hasPixels());
  }
}

TEST(ImageRelease, FreesThePixelsButKeepsTheSize) {
  Image image = Image::blank(8, 8);
  // releasePixels must free the storage, leaving capacity 0 rather than only clearing it, while
  // width and height stay 8.
  image.releasePixels();
  EXPECT_FALSE(image.hasPixels());
  EXPECT_EQ(image.pixels.capacity(), 0u);
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 8);
}

}  // namespace
