// Pictures and render targets share one memory budget, and a picture file
// cut short is reported instead of being filled up with grey.

#include <gtest/gtest.h>

#include <string>

#include "GraphicsTestSupport.h"
#include "render/Image.h"
#include "render/TextureManager.h"
#include "base/Files.h"
#include "platform/ImageDecoder.h"

namespace {

const unsigned long long kMB = 1024 * 1024;

std::string fixtureJpeg() {
  std::string bytes;
  EXPECT_TRUE(files::readAll(std::string(LH_SOURCE_DIR) + "/tests/graphics/fixtures/quadrants.jpg", bytes));
  return bytes;
}

// The fixture JPEG up to a few bytes into its scan, with the frame header
// declaring 16384 x 4096: a file of about 160 bytes that claims a picture of
// 256 MB.
std::string jpegHeaderClaiming16384x4096() {
  std::string jpeg = fixtureJpeg();
  const size_t frame = jpeg.find("\xFF\xC0");
  const size_t scan = jpeg.find("\xFF\xDA");
  EXPECT_NE(frame, std::string::npos);
  EXPECT_NE(scan, std::string::npos);
  jpeg[frame + 5] = '\x10';  // height 0x1000
  jpeg[frame + 6] = '\x00';
  jpeg[frame + 7] = '\x40';  // width 0x4000
  jpeg[frame + 8] = '\x00';
  const size_t scanHeader = (static_cast<unsigned char>(jpeg[scan + 2]) << 8) | static_cast<unsigned char>(jpeg[scan + 3]);
  return jpeg.substr(0, scan + 2 + scanHeader + 4);
}

TEST(PictureCutShort, IsRefusedWithTheSizeItDeclared) {
  const std::string png = encodePng(16, 16, solidPixels(16, 16, {9, 9, 9, 9}));
  const std::string jpeg = fixtureJpeg();
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // "" for a complete file
  } cases[] = {
      {"complete png", png, ""},
      {"complete jpeg", jpeg, ""},
      {"jpeg cut in its scan", jpeg.substr(0, jpeg.size() * 2 / 3), "the file ends before its 32x32 picture does"},
      {"jpeg without its end marker", jpeg.substr(0, jpeg.size() - 2), "the file ends before its 32x32 picture does"},
      {"jpeg header claiming 16384x4096", jpegHeaderClaiming16384x4096(),
       "the file ends before its 16384x4096 picture does"},
      {"png without its end chunk", png.substr(0, png.size() - 12), "the file ends before its 16x16 picture does"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    std::string reason;
    const bool complete = *c.reason == '\0';
    EXPECT_EQ(decodeImageData(c.bytes, ImageVariant::Jpeg, image, reason), complete) << reason;
    if (!complete) {
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
      EXPECT_FALSE(image.hasPixels());
    }
  }
}

TEST(PictureCutShort, LoadingOneLogsTheFailureAndWhy) {
  TempWorkFolder dir{"lh-gfx"};
  const std::string jpeg = fixtureJpeg();
  dir.write("data/graphics/cut.jpg", jpeg.substr(0, jpeg.size() - 40));
  CapturedLog log{kLogTime};
  Image image;
  EXPECT_FALSE(loadImageFile("data\\graphics\\cut.jpg", ImageVariant::Jpeg, image));
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"loading image data\\graphics\\cut.jpg failed!",
                                                     "  the file ends before its 32x32 picture does (cut short)"}));
}

class PictureBudgetTest : public GLTest {};

TEST_F(PictureBudgetTest, PicturesAndRenderTargetsBeyondTheBudgetAreLeftOutWithALine) {
  TextureManager& textures = TextureManager::instance();
  textures.setPictureBudgetLimit(5 * kMB / 2);
  // The script's render target comes first: 1 MB.
  textures.setImage("target", textures.blankRenderTarget("target", 512, 512));
  // 1 MB fits, the next 1 MB does not, a later 0.25 MB still does.
  dir.write("data/graphics/a.png", encodePng(512, 512, solidPixels(512, 512, {1, 2, 3, 4})));
  dir.write("data/graphics/b.png", encodePng(512, 512, solidPixels(512, 512, {1, 2, 3, 4})));
  dir.write("data/graphics/c.png", encodePng(256, 256, solidPixels(256, 256, {1, 2, 3, 4})));

  CapturedLog log{kLogTime};
  textures.loadImages();
  EXPECT_NE(textures.getImage("a.png"), nullptr);
  EXPECT_EQ(textures.getImage("b.png"), nullptr);
  EXPECT_NE(textures.getImage("c.png"), nullptr);
  EXPECT_TRUE(log.hasEntry("loading image data\\graphics\\b.png failed!")) << log.text();
  EXPECT_TRUE(log.hasEntry("  a 512x512 picture needs 1.0 MB, but only 0.5 of the 2.5 MB picture budget are left"))
      << log.text();

  // A render target of 4 MB is left out as a 0 x 0 image.
  const Image big = textures.blankRenderTarget("big", 1024, 1024);
  EXPECT_EQ(big.width, 0);
  EXPECT_FALSE(big.hasPixels());
  EXPECT_TRUE(log.hasEntry("render target big left out: a 1024x1024 picture needs 4.0 MB, but only 0.2 of the "
                           "2.5 MB picture budget are left"))
      << log.text();

  // Released pixels still count: the texture holds as much.
  textures.getImage("a.png")->releasePixels();
  EXPECT_EQ(textures.pictureBudget().used, 2 * kMB + kMB / 4);

  // Remaking a target at its own size does not count it twice.
  const Image again = textures.blankRenderTarget("target", 512, 512);
  EXPECT_EQ(again.width, 512);
  EXPECT_TRUE(again.hasPixels());
}

}  // namespace
