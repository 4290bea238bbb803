/*
 * Owns fonts by name in one shared instance. addFont reads a description file and parses it into a
 * Font, and getFont hands out a pointer that the manager keeps owning.
 */
#include "render/FontManager.h"

#include "base/Files.h"
#include "base/Log.h"

FontManager& FontManager::instance() {
  static FontManager manager;
  return manager;
}

void FontManager::clearFonts() { fonts_.clear(); }

void FontManager::addFont(const std::string& name, const std::string& descriptionPath,
                          const std::string& textureName) {
  logEntry("adding font = ", name, " description file = ", descriptionPath, " texture name = ",
           textureName);
  std::vector<std::string> lines;
  // When the read fails nothing is replaced, so a font already stored under this name stays.
  if (!readLines(descriptionPath, lines, true)) {
    logEntry("cannot open font description ", descriptionPath);
    return;
  }
  BMFontData data;
  parseBMFont(lines, data);
  // Adding under an existing name destroys the old Font, so pointers to it from getFont no longer
  // hold.
  fonts_[name] = std::make_unique<Font>(name, textureName, std::move(data));
}

Font* FontManager::getFont(const std::string& name) {
  const auto it = fonts_.find(name);
  if (it == fonts_.end()) {
    logEntry("Cannot find font ", name, "!");
    return nullptr;
  }
  return it->second.get();
}
