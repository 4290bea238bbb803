// The dialog's painted pictures: the right size, opaque where a picture
// must be, transparent round the icon's corners, and not a flat colour.

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(DialogArt, EmptySizeGivesAnEmptyPicture) {
  EXPECT_TRUE(platform::art::landscape(0, 10).rgba.empty());
  EXPECT_TRUE(platform::art::icon(0).rgba.empty());
}

}  // namespace
