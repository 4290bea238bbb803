// iconbake: writes the program's menu icons into a folder.
//
//   iconbake --out DIR
//
// DIR/32x32/lumenhaven.png is the window icon of the configuration dialog;
// DIR/256x256/lumenhaven.png is the same 32-pixel design painted larger.
// The folders follow the icon theme's layout, so an install copies them as
// they are. Two runs write identical files.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Png.h"
#include "platform/DialogArt.h"

namespace {

constexpr int kDesignSize = 32;

bool save(const platform::art::Picture& picture, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / "lumenhaven.png").string();
  std::string error;
  if (ec || !imagekit::writePng(path, picture.width, picture.height, 4, picture.rgba, &error)) {
    std::fprintf(stderr, "iconbake: %s\n", ec ? (folder.string() + ": " + ec.message()).c_str() : error.c_str());
    return false;
  }
  std::printf("iconbake: %s (%dx%d)\n", path.c_str(), picture.width, picture.height);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "usage: iconbake --out DIR\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: iconbake --out DIR\n");
    return 2;
  }
  const std::filesystem::path folder(out);
  const bool ok = save(platform::art::icon(kDesignSize), folder / "32x32") &&
                  save(platform::art::icon(256, kDesignSize), folder / "256x256");
  return ok ? 0 : 1;
}
