// The generated pictures as the engine decodes them: tiles that the
// shaders repeat have no seam, pictures added onto the scene have dark
// edges (repeat filtering would otherwise pull light in from the opposite
// side), and the particle sprite fades out before its edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DataTestSupport.h"
#include "render/Image.h"
#include "support/TextFiles.h"

namespace {

Image load(const std::string& name) {
  Image image;
  std::string reason;
  const std::string bytes = readFile(datatest::dataDir() / "graphics" / name);
  EXPECT_TRUE(decodeImageData(bytes, ImageVariant::Png, image, reason)) << name << ": " << reason;
  return image;
}

int channel(const Image& image, int x, int y, int c) {
  return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + c];
}

// Mean absolute colour step between column x and column x + 1 (wrapping).
double columnStep(const Image& image, int x) {
  const int next = (x + 1) % image.width;
  double sum = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int c = 0; c < 3; ++c) sum += std::abs(channel(image, x, y, c) - channel(image, next, y, c));
  }
  return sum / (image.height * 3.0);
}

double rowStep(const Image& image, int y) {
  const int next = (y + 1) % image.height;
  double sum = 0;
  for (int x = 0; x < image.width; ++x) {
    for (int c = 0; c < 3; ++c) sum += std::abs(channel(image, x, y, c) - channel(image, x, next, c));
  }
  return sum / (image.width * 3.0);
}

TEST(PictureData, RepeatedTilesHaveNoSeam) {
  for (const char* name : {"noise1.png", "noise2.png", "noise3.png", "groundgrid.png"}) {
    const Image tile = load(name);
    ASSERT_GT(tile.width, 2) << name;
    double inside = 0;
    for (int x = 0; x < tile.width - 1; ++x) inside += columnStep(tile, x);
    inside /= tile.width - 1;
    double insideRows = 0;
    for (int y = 0; y < tile.height - 1; ++y) insideRows += rowStep(tile, y);
    insideRows /= tile.height - 1;
    // Across the wrap the step is no larger than a typical step inside.
    EXPECT_LE(columnStep(tile, tile.width - 1), inside * 2.0 + 1.0) << name;
    EXPECT_LE(rowStep(tile, tile.height - 1), insideRows * 2.0 + 1.0) << name;
  }
}

TEST(PictureData, NoiseTilesUseTheirRangeInEveryChannel) {
  // The colour split shifts each channel by its own noise value: a flat or
  // narrow channel would leave that colour unmoved.
  for (const char* name : {"noise1.png", "noise2.png", "noise3.png"}) {
    const Image tile = load(name);
    for (int c = 0; c < 3; ++c) {
      int low = 255, high = 0;
      for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
          low = std::min(low, channel(tile, x, y, c));
          high = std::max(high, channel(tile, x, y, c));
        }
      }
      EXPECT_GE(high - low, 160) << name << " channel " << c;
    }
  }
}

TEST(PictureData, OverlayPicturesAreDarkAtTheirEdges) {
  for (const char* name : {"kvxlogo.png", "title.png", "credits1.png", "credits2.png", "credits3.png"}) {
    const Image picture = load(name);
    int brightest = 0;
    for (int x = 0; x < picture.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        brightest = std::max({brightest, channel(picture, x, 0, c), channel(picture, x, picture.height - 1, c)});
      }
    }
    for (int y = 0; y < picture.height; ++y) {
      for (int c = 0; c < 3; ++c) {
        brightest = std::max({brightest, channel(picture, 0, y, c), channel(picture, picture.width - 1, y, c)});
      }
    }
    EXPECT_EQ(brightest, 0) << name;
  }
}

TEST(PictureData, ParticleSpriteIsBrightInTheMiddleAndGoneAtTheEdge) {
  const Image drop = load("drop1.png");
  ASSERT_EQ(drop.width, drop.height);
  const int n = drop.width;
  EXPECT_GE(channel(drop, n / 2, n / 2, 3), 230);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(channel(drop, i, 0, 3), 0);
    EXPECT_EQ(channel(drop, 0, i, 3), 0);
    EXPECT_EQ(channel(drop, i, n - 1, 3), 0);
    EXPECT_EQ(channel(drop, n - 1, i, 3), 0);
  }
}

}  // namespace
