/*
 * One shared manager made on first use; its starting, loading, uploading and dumping calls are all
 * empty here.
 */
#include "graphics/TextureManager.h"

TextureManager& TextureManager::instance() {
  static TextureManager manager;
  return manager;
}

void TextureManager::startFBOManager() {}
void TextureManager::loadImages() {}
void TextureManager::uploadTextures() {}
void TextureManager::dumpUnusedImages() {}
