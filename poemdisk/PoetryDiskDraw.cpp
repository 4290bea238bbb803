// Drawing of the poem disk's screens: the intro, the list of poems, the poem
// itself (its view draws it) and the credits.

#include <string>

#include "render/FontManager.h"
#include "render/GL.h"
#include "poemdisk/PoetryDisk.h"

namespace poemdisk {

namespace {

// At twice the font's size the two lines stand only 40 pixels apart: the
// first line has no descenders, so they do not touch.
const char* const kIntroLines[] = {
    "the lumenhaven crew",
    "night verses",
};

const char* const kCreditLines[] = {
    "programming and poem selection: the lumenhaven crew",
    "artwork: the lumenhaven crew",
    "music: the lumenhaven synthesizer",
    "audio engine: OpenAL Soft and libsndfile",
};

constexpr int kTextFlags = TEXT_LEFT | TEXT_TOP;

// Draws with the font "debugfont" at a scale, in white at the alpha,
// restoring the font's scale afterwards (the debug text shares the font).
template <typename DrawLines>
void withTextFont(FontManager* fonts, float scale, float alpha, DrawLines drawLines) {
  Font* font = fonts ? fonts->getFont("debugfont") : nullptr;
  if (!font) return;
  const float oldScale = font->getScale();
  font->setScale(scale);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  drawLines(*font);
  font->setScale(oldScale);
}

}  // namespace

void PoetryDisk::draw(const democore::Frame&) {
  switch (screen_) {
    case kIntro: drawIntro(); break;
    case kList: drawList(); break;
    case kPoem:
      if (currentPoem_ && fonts_ && textures_) currentPoem_->view.draw(*fonts_, *textures_);
      break;
    case kCredits: drawCredits(); break;
    default: break;
  }
}

void PoetryDisk::drawIntro() {
  withTextFont(fonts_, 2.0f, fadeIn_ * fadeOut_, [](Font& font) {
    font.drawText(150.0f, 200.0f, kIntroLines[0], 1.0f, kTextFlags, true);
    font.drawText(150.0f, 240.0f, kIntroLines[1], 1.0f, kTextFlags, true);
  });
}

void PoetryDisk::drawList() {
  withTextFont(fonts_, 1.0f, fadeIn_ * fadeOut_, [this](Font& font) {
    float y = 200.0f;
    for (size_t i = 0; i < poems_.size(); ++i) {
      const std::string line = std::to_string(i + 1) + ". " + poems_[i]->poem.title;
      font.drawText(100.0f, y, line, 1.0f, kTextFlags, true);
      y += font.textHeight();
    }
  });
}

void PoetryDisk::drawCredits() {
  withTextFont(fonts_, 1.0f, fadeIn_ * fadeOut_, [](Font& font) {
    float y = 200.0f;
    for (const char* line : kCreditLines) {
      font.drawText(150.0f, y, line, 1.0f, kTextFlags, true);
      y += 40.0f;
    }
  });
}

}  // namespace poemdisk
