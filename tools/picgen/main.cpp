// picgen: writes the production's generated pictures into a folder.
//
//   picgen --fonts DIR --out DIR
//
// DIR of --fonts holds DejaVuSans.ttf and DejaVuSerif.ttf. Every picture is
// drawn from code with fixed seeds, so two runs write identical files.

#include <cstdio>
#include <exception>
#include <string>

#include "Pictures.h"
#include "Png.h"

namespace {

bool save(const imagekit::Canvas& canvas, const std::string& path, bool withAlpha) {
  std::string error;
  const bool ok = withAlpha
                      ? imagekit::writePng(path, canvas.width(), canvas.height(), 4, canvas.toRgba8(), &error)
                      : imagekit::writePng(path, canvas.width(), canvas.height(), 3, canvas.toRgb8(), &error);
  if (!ok) {
    std::fprintf(stderr, "picgen: %s\n", error.c_str());
    return false;
  }
  std::printf("picgen: %s (%dx%d)\n", path.c_str(), canvas.width(), canvas.height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontDir, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fonts" && i + 1 < argc) {
      fontDir = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "picgen: unknown or incomplete option %s\nusage: picgen --fonts DIR --out DIR\n",
                   arg.c_str());
      return 2;
    }
  }
  if (fontDir.empty() || out.empty()) {
    std::fprintf(stderr, "usage: picgen --fonts DIR --out DIR\n");
    return 2;
  }
  const picgen::FontFiles fonts{fontDir + "/DejaVuSans.ttf", fontDir + "/DejaVuSerif.ttf"};
  try {
    bool ok = true;
    ok &= save(picgen::groupLogo(fonts), out + "/kvxlogo.png", false);
    ok &= save(picgen::title(fonts), out + "/title.png", false);
    ok &= save(picgen::credit(fonts, "CODE", "vesikko"), out + "/credits1.png", false);
    ok &= save(picgen::credit(fonts, "MUSIC", "lumo"), out + "/credits2.png", false);
    ok &= save(picgen::credit(fonts, "PICTURES AND VERSES", "halla"), out + "/credits3.png", false);
    // Three noise tiles of different grain: the colour split and the noise
    // pass pick one of them at random every frame.
    ok &= save(picgen::noise(256, 1, 64, 1, 62), out + "/noise1.png", false);
    ok &= save(picgen::noise(256, 2, 32, 1, 74), out + "/noise2.png", false);
    ok &= save(picgen::noise(256, 3, 128, 2, 58), out + "/noise3.png", false);
    ok &= save(picgen::drop(64), out + "/drop1.png", true);
    ok &= save(picgen::groundGrid(512), out + "/groundgrid.png", false);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picgen: %s\n", e.what());
    return 1;
  }
}
