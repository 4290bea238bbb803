/*
 * Turns parsed BMFont glyphs into drawn text. glyphOf looks up a character's glyph, and textWidth
 * and layoutText walk the string, adding each glyph's advance plus its kerning with the next
 * character. drawText binds the font's texture and draws the quads from layoutText as textured GL
 * quads, optionally in window pixels.
 */
#include "render/FontManager.h"

#include "render/GL.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"

Font::Font(std::string name, std::string textureName, BMFontData data)
    : base_(data.base),
      name_(std::move(name)),
      textureName_(std::move(textureName)),
      glyphs_(std::move(data.glyphs)) {}

const Glyph* Font::glyphOf(char c) const {
  // The char goes through signed char, so a byte above 127 becomes a negative id: 0xE9 looks up
  // -23, not 233.
  const auto it = glyphs_.find(static_cast<int>(static_cast<signed char>(c)));
  return it == glyphs_.end() ? nullptr : &it->second;
}

// Advance and kerning are added as floats: values come straight from the
// file and may be anything a 32-bit int holds.
float Font::textWidth(const std::string& text) const {
  float width = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = glyphOf(text[i]);
    // Characters without a glyph add nothing to the width.
    if (!glyph) continue;
    float advance = static_cast<float>(glyph->xadvance);
    // Kerning is looked up on the current glyph for the next character, and the last character
    // gets none. Example: for "AV", width = (advance of A + kerning A→V + advance of V) × scale.
    if (i + 1 < text.size()) advance += static_cast<float>(glyph->kerningWith(static_cast<signed char>(text[i + 1])));
    width += advance;
  }
  return width * scale_;
}

float Font::textHeight() const { return scale_ * static_cast<float>(base_); }

std::vector<GlyphQuad> Font::layoutText(float x, float y, const std::string& text, float size,
                                        int flags) const {
  // The alignment shifts use textWidth and textHeight, which scale by scale_ alone, while the
  // glyph positions below are scaled by scale_ × size.
  const float width = textWidth(text);
  const float height = textHeight();
  if (flags & TEXT_RIGHT) x -= width;
  if (flags & TEXT_HCENTER) x -= width * 0.5f;
  if (flags & TEXT_BOTTOM) y -= height;
  if (flags & TEXT_VCENTER) y -= height * 0.5f;

  const float s = scale_ * size;
  std::vector<GlyphQuad> quads;
  quads.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = glyphOf(text[i]);
    if (!glyph) continue;
    GlyphQuad quad;
    quad.x0 = x + static_cast<float>(glyph->xoffset) * s;
    quad.y0 = y + static_cast<float>(glyph->yoffset) * s;
    quad.x1 = x + (static_cast<float>(glyph->xoffset) + static_cast<float>(glyph->width)) * s;
    quad.y1 = y + (static_cast<float>(glyph->yoffset) + static_cast<float>(glyph->height)) * s;
    quad.u0 = glyph->uMin;
    quad.v0 = glyph->vMin;
    quad.u1 = glyph->uMax;
    quad.v1 = glyph->vMax;
    quads.push_back(quad);
    float advance = static_cast<float>(glyph->xadvance);
    if (i + 1 < text.size()) advance += static_cast<float>(glyph->kerningWith(static_cast<signed char>(text[i + 1])));
    x += advance * s;
  }
  return quads;
}

void Font::drawText(float x, float y, const std::string& text, float size, int flags, bool pixelSpace) {
  // Depth testing is left disabled on return; depth writes are turned off only while the quads are
  // drawn.
  glDisable(GL_DEPTH_TEST);
  if (pixelSpace) {
    render::orthoWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  glDepthMask(GL_FALSE);
  TextureManager& textures = TextureManager::instance();
  textures.resetTextureUnits();
  textures.bindTexture(textureName_, GL_TEXTURE0);

  const std::vector<GlyphQuad> quads = layoutText(x, y, text, size, flags);
  glBegin(GL_QUADS);
  for (const GlyphQuad& q : quads) {
    glTexCoord2f(q.u0, q.v0);
    glVertex2f(q.x0, q.y0);
    glTexCoord2f(q.u1, q.v0);
    glVertex2f(q.x1, q.y0);
    glTexCoord2f(q.u1, q.v1);
    glVertex2f(q.x1, q.y1);
    glTexCoord2f(q.u0, q.v1);
    glVertex2f(q.x0, q.y1);
  }
  glEnd();

  glDepthMask(GL_TRUE);
  if (pixelSpace) {
    render::perspective();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // GL_TEXTURE_2D is disabled on return, whatever its state before the call.
  glDisable(GL_TEXTURE_2D);
}
