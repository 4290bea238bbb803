#include "render/BMFontReader.h"

#include <sstream>

#include "base/Files.h"
#include "base/Log.h"

int parseNumberToken(const std::string& token) {
  const std::size_t equals = token.find('=');
  const std::string number = equals == std::string::npos ? token : token.substr(equals + 1);
  std::istringstream in(number);
  int value = 0;
  if (!(in >> value)) {
    logEntry("FontManager::parseNumberToken() - cannot parse token ", token);
    return -1;
  }
  return value;
}

namespace {

// Tokens each kind of line must have, the keyword included.
constexpr std::size_t kCommonTokens = 5;
constexpr std::size_t kCharTokens = 11;
constexpr std::size_t kKerningTokens = 4;
constexpr std::size_t kCountTokens = 2;

// A line cut short would make the reader take values that are not there;
// it is reported and passed over as a whole.
bool hasTokens(const std::vector<std::string>& tokens, std::size_t needed, const std::string& line) {
  if (tokens.size() >= needed) return true;
  logEntry("  font line has too few values: ", line);
  return false;
}

}  // namespace

void parseBMFont(const std::vector<std::string>& lines, BMFontData& font) {
  // Texture size for the texture coordinates, until a "common" line says otherwise.
  int scaleW = 256;
  int scaleH = 256;
  std::vector<std::string> tokens;
  for (const std::string& line : lines) {
    tokens.clear();
    splitTokens(line, tokens);
    if (tokens.empty()) continue;
    const std::string& kind = tokens[0];

    if (kind == "chars") {
      if (!hasTokens(tokens, kCountTokens, line)) continue;
      logEntry("  font has ", parseNumberToken(tokens[1]), " chars\n");
    } else if (kind == "common") {
      if (!hasTokens(tokens, kCommonTokens, line)) continue;
      font.base = parseNumberToken(tokens[2]);
      scaleW = parseNumberToken(tokens[3]);
      scaleH = parseNumberToken(tokens[4]);
      logEntry("  font dimensions: ", scaleW, "x", scaleH);
    } else if (kind == "kernings") {
      if (!hasTokens(tokens, kCountTokens, line)) continue;
      logEntry("  font has ", parseNumberToken(tokens[1]), " kerning pairs\n");
    } else if (kind == "kerning") {
      if (!hasTokens(tokens, kKerningTokens, line)) continue;
      const int first = parseNumberToken(tokens[1]);
      const int second = parseNumberToken(tokens[2]);
      const int amount = parseNumberToken(tokens[3]);
      // Pairs are kept by their first glyph; one not read yet has nowhere to go.
      const auto glyph = font.glyphs.find(first);
      if (glyph != font.glyphs.end()) glyph->second.kerning[second] = amount;
    } else if (kind == "char") {
      if (!hasTokens(tokens, kCharTokens, line)) continue;
      Glyph glyph;
      glyph.id = parseNumberToken(tokens[1]);
      glyph.x = parseNumberToken(tokens[2]);
      glyph.y = parseNumberToken(tokens[3]);
      glyph.width = parseNumberToken(tokens[4]);
      glyph.height = parseNumberToken(tokens[5]);
      glyph.xoffset = parseNumberToken(tokens[6]);
      glyph.yoffset = parseNumberToken(tokens[7]);
      glyph.xadvance = parseNumberToken(tokens[8]);
      glyph.page = parseNumberToken(tokens[9]);
      glyph.chnl = parseNumberToken(tokens[10]);
      const float w = static_cast<float>(scaleW);
      const float h = static_cast<float>(scaleH);
      glyph.uMin = static_cast<float>(glyph.x) / w;
      glyph.vMin = static_cast<float>(glyph.y) / h;
      glyph.uMax = glyph.uMin + static_cast<float>(glyph.width) / w;
      glyph.vMax = glyph.vMin + static_cast<float>(glyph.height) / h;
      font.glyphs[glyph.id] = std::move(glyph);
    }
    // "info", "page" and anything else carry nothing the engine uses.
  }
}
