// The dialog's painted pictures: the right size, opaque where a picture
// must be, transparent round the icon's corners, and not a flat colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/DialogArt.h"

namespace {

using platform::art::Picture;

int alphaAt(const Picture& p, int x, int y) { return p.rgba[(static_cast<size_t>(y) * p.width + x) * 4 + 3]; }

TEST(DialogArt, PicturesHaveTheirSizeAndContent) {
  struct Case {
    const char* name;
    std::function<Picture()> paint;
    int width, height;
    bool opaque;
  } cases[] = {
      {"landscape", [] { return platform::art::landscape(248, 220); }, 248, 220, true},
      {"globe", [] { return platform::art::globe(98, 92); }, 98, 92, true},
      {"icon", [] { return platform::art::icon(32); }, 32, 32, false},
      {"menu icon", [] { return platform::art::icon(256, 32); }, 256, 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = c.paint();
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    ASSERT_EQ(p.rgba.size(), static_cast<size_t>(c.width) * c.height * 4);
    int darkest = 255, brightest = 0, transparent = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      const int level = std::max({p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]});
      darkest = std::min(darkest, level);
      brightest = std::max(brightest, level);
      if (p.rgba[i + 3] != 255) ++transparent;
    }
    EXPECT_LT(darkest, 40) << "a night picture has dark parts";
    EXPECT_GT(brightest, 200) << "and a glowing site";
    if (c.opaque) {
      EXPECT_EQ(transparent, 0);
    }
  }
}

TEST(DialogArt, IconHasRoundTransparentCornersAndAnOpaqueTile) {
  const Picture icon = platform::art::icon(32);
  for (const auto& corner : {std::pair<int, int>{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(alphaAt(icon, corner.first, corner.second), 0) << corner.first << "," << corner.second;
  EXPECT_EQ(alphaAt(icon, 16, 16), 255);
  EXPECT_EQ(alphaAt(icon, 16, 1), 255) << "the middle of an edge is inside the tile";
}

// The menu's large icon is the window icon's design painted larger: seen
// from as far as the small one (each 8 x 8 block averaged), it is the same
// picture, and its outline stays as sharp as the small icon's.
TEST(DialogArt, LargeIconIsTheSmallOnePaintedLarger) {
  const Picture small = platform::art::icon(32);
  const Picture large = platform::art::icon(256, 32);
  ASSERT_EQ(large.width, 256);
  double difference = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        double sum = 0;
        for (int j = 0; j < 8; ++j)
          for (int i = 0; i < 8; ++i) sum += large.rgba[((static_cast<size_t>(y) * 8 + j) * 256 + x * 8 + i) * 4 + channel];
        difference += std::abs(sum / 64 - small.rgba[(static_cast<size_t>(y) * 32 + x) * 4 + channel]);
      }
    }
  }
  EXPECT_LT(difference / (32 * 32 * 4), 12.0) << "mean difference per channel";

  // Along the middle row, from the left edge inwards: no more than two
  // pixels between transparent and opaque.
  int partial = 0;
  for (int x = 0; x < 32; ++x) {
    const int a = alphaAt(large, x, 128);
    if (a > 0 && a < 255) ++partial;
  }
  EXPECT_LE(partial, 2);
  for (const auto& corner : {std::pair<int, int>{0, 0}, {255, 0}, {0, 255}, {255, 255}})
    EXPECT_EQ(alphaAt(large, corner.first, corner.second), 0) << corner.first << "," << corner.second;
}

TEST(DialogArt, EmptySizeGivesAnEmptyPicture) {
  EXPECT_TRUE(platform::art::landscape(0, 10).rgba.empty());
  EXPECT_TRUE(platform::art::icon(0).rgba.empty());
  EXPECT_TRUE(platform::art::icon(0, 32).rgba.empty());
  EXPECT_TRUE(platform::art::icon(256, 0).rgba.empty());
}

}  // namespace
