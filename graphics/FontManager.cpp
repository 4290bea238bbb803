/*
 * Keeps named fonts in one process-wide manager whose map owns every Font. addFont ignores its
 * description and texture arguments and stores a fresh Font, replacing any earlier one of that
 * name. Drawing and width measuring do nothing here.
 */
#include "graphics/FontManager.h"

#include "shell/logic/Log.h"

void Font::drawText(float, float, const std::string&, float, int, bool) {}
float Font::textWidth(const std::string&) const { return 0.0f; }
// Height scales with setScale: a base of 20 at scale 0.5 gives 10.
float Font::textHeight() const { return scale_ * static_cast<float>(base_); }

FontManager& FontManager::instance() {
  static FontManager manager;
  return manager;
}

void FontManager::clearFonts() { fonts_.clear(); }

void FontManager::addFont(const std::string& name, const std::string&, const std::string&) {
  fonts_[name] = std::make_unique<Font>();
}

Font* FontManager::getFont(const std::string& name) {
  const auto it = fonts_.find(name);
  if (it == fonts_.end()) {
    // An unknown name is logged on every lookup and gives null.
    logEntry("Cannot find font ", name, "!");
    return nullptr;
  }
  return it->second.get();
}
