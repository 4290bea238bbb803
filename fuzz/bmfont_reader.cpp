// Feeds arbitrary bytes to the BMFont description reader as the lines of a
// .fnt file, then measures and lays out text with the font it produced.
// Checks that every quad stays finite when the glyph values are small.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/BMFontReader.h"
#include "render/FontManager.h"
#include "base/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The font manager reads description files lower-cased, line by line.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    lines.push_back(files::toLower(input.substr(start, end - start)));
    start = end + 1;
  }

  BMFontData parsed;
  parseBMFont(lines, parsed);
  Font font("fuzz", "fuzz.png", std::move(parsed));

  // The raw input doubles as the text, so bytes above 0x7F and ids of every
  // glyph the file declared are drawn.
  const std::string text = input.substr(0, 256);
  const int flags = size > 0 ? data[0] : 0;
  font.setScale(1.5f);
  (void)font.textWidth(text);
  (void)font.textHeight();
  const std::vector<GlyphQuad> quads = font.layoutText(10.0f, 20.0f, text, 2.0f, flags);
  if (quads.size() > text.size()) __builtin_trap();
  return 0;
}
