// fontbake: bakes one BMFont (text description + glyph page PNG) from an
// outline font file.
//
//   fontbake --font FILE --size PIXELS --fnt OUT.fnt --png OUT.png
//            [--condense SCALE] [--halo MARGIN SIGMA STRENGTH] [--spacing PIXELS]
//
// The "page" line names the picture by its file name alone: the engine finds
// glyph pages among the pictures of the graphics folder.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BmFont.h"
#include "FontFace.h"
#include "Png.h"

namespace {

// Reports the problem and the usage line on stderr. main returns the resulting 2 for bad
// arguments, which keeps them apart from the 1 it returns for later failures.
int usage(const std::string& problem) {
  std::fprintf(stderr, "fontbake: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: fontbake --font FILE --size PIXELS --fnt OUT.fnt --png OUT.png "
               "[--condense SCALE] [--halo MARGIN SIGMA STRENGTH] [--spacing PIXELS]\n");
  return 2;
}

// Succeeds only if strtod consumed the whole text: "12" passes, while "12px" and "" fail.
bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// Only '/' is treated as a separator.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontPath, fntPath, pngPath;
  double size = 0, condense = 1.0, spacing = 2, haloMargin = 0, haloSigma = 0, haloStrength = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // need(count) checks that count more arguments follow the option; if they don't, the option
    // falls through to the unknown-option error.
    auto need = [&](int count) { return i + count < argc; };
    if (arg == "--font" && need(1)) {
      fontPath = argv[++i];
    } else if (arg == "--fnt" && need(1)) {
      fntPath = argv[++i];
    } else if (arg == "--png" && need(1)) {
      pngPath = argv[++i];
    } else if (arg == "--size" && need(1)) {
      if (!parseNumber(argv[++i], size)) return usage("bad size");
    } else if (arg == "--condense" && need(1)) {
      // The scale must lie in (0.2, 2.0]; 0.2 itself is rejected.
      if (!parseNumber(argv[++i], condense) || condense <= 0.2 || condense > 2.0) return usage("bad condense scale");
    } else if (arg == "--spacing" && need(1)) {
      if (!parseNumber(argv[++i], spacing) || spacing < 0) return usage("bad spacing");
    } else if (arg == "--halo" && need(3)) {
      // The three halo numbers are read in place and i skips past them afterwards. Margin and
      // sigma must not be negative.
      if (!parseNumber(argv[i + 1], haloMargin) || !parseNumber(argv[i + 2], haloSigma) ||
          !parseNumber(argv[i + 3], haloStrength) || haloMargin < 0 || haloSigma < 0) {
        return usage("bad halo");
      }
      i += 3;
    } else {
      return usage("unknown or incomplete option " + arg);
    }
  }
  // Required options and the size range are checked only after every argument has been read, since
  // options may come in any order; 4 and 256 are both allowed.
  if (fontPath.empty() || fntPath.empty() || pngPath.empty() || size < 4 || size > 256) {
    return usage("--font, --size (4..256), --fnt and --png are required");
  }

  imagekit::FontFace face;
  std::string error;
  // The cast truncates a fractional size: 12.7 opens the face at 12.
  if (!face.open(fontPath, static_cast<int>(size), static_cast<float>(condense), &error)) {
    std::fprintf(stderr, "fontbake: %s\n", error.c_str());
    return 1;
  }
  fontbake::BakeOptions options;
  // These casts truncate as well: a spacing of 2.9 becomes 2.
  options.spacing = static_cast<int>(spacing);
  options.haloMargin = static_cast<int>(haloMargin);
  options.haloSigma = static_cast<float>(haloSigma);
  options.haloStrength = static_cast<float>(haloStrength);
  // Only the file name goes into the page line.
  options.pageFile = baseName(pngPath);
  options.faceName = face.familyName();
  options.xScale = static_cast<float>(condense);

  fontbake::BakedFont font;
  if (!fontbake::bake(face, options, font, &error)) {
    std::fprintf(stderr, "fontbake: %s\n", error.c_str());
    return 1;
  }
  // Binary mode writes the newlines unchanged, and trunc replaces any earlier file.
  std::ofstream fnt(fntPath, std::ios::binary | std::ios::trunc);
  fnt << fontbake::describe(font, options);
  fnt.close();
  // Closing before the test makes a failed final flush count as a write error.
  if (!fnt) {
    std::fprintf(stderr, "fontbake: cannot write %s\n", fntPath.c_str());
    return 1;
  }
  // The page is written as a square four-channel image.
  if (!imagekit::writePng(pngPath, font.pageSize, font.pageSize, 4, fontbake::pagePixels(font), &error)) {
    std::fprintf(stderr, "fontbake: %s\n", error.c_str());
    return 1;
  }
  std::printf("fontbake: %s (%d glyphs, %d kerning pairs, %dx%d page)\n", fntPath.c_str(),
              static_cast<int>(font.glyphs.size()), static_cast<int>(font.kernings.size()), font.pageSize,
              font.pageSize);
  return 0;
}
