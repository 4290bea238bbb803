/*
 * One shared manager made on first use; its loading, deleting and dumping calls do nothing here.
 */
#include "graphics/ShaderManager.h"

ShaderManager& ShaderManager::instance() {
  static ShaderManager manager;
  return manager;
}

void ShaderManager::loadShaders() {}
void ShaderManager::deleteAllShaders() {}
void ShaderManager::dumpUnusedShaders() {}
