/*
 * Turns the script reader's blocks into engine state: resource blocks are copied field by field
 * into the texture and mesh managers' own settings types, and production blocks go to DemoSystem
 * or to a Demo. DemoSettingsSink resolves the production to a Demo once, at construction, so for
 * any other production the end time and timeline entries are dropped. EngineScriptSinks points its
 * base's two sink pointers at its own members.
 */
#include "app/EngineScriptSinks.h"

#include <utility>

#include "app/Demo.h"
#include "app/DemoSystem.h"
#include "render/Image.h"
#include "render/Material.h"
#include "render/MeshManager.h"
#include "render/TextureManager.h"

void ManagerResourceSink::setTextureSettings(const std::string& name, const TextureBlock& block) {
  TextureSettings settings;
  settings.upload = block.upload;
  settings.retain = block.retain;
  settings.filter = block.filter;
  settings.wrap = block.wrap;
  settings.mipmap = block.mipmap;
  TextureManager::instance().setTextureSettings(name, settings);
}

// A render target is a blank image in the texture manager, so reading the
// script again keeps what was rendered into a target whose size stayed.
void ManagerResourceSink::declareRenderTarget(const std::string& name, int width, int height) {
  TextureManager& textures = TextureManager::instance();
  Image* existing = textures.getImage(name);
  // A width or height below 1 never touches an existing image; only a new name gets an empty
  // Image. For example, 0 x 256 keeps an existing 512 x 512 target and its pixels.
  if (width < 1 || height < 1) {
    if (!existing) textures.setImage(name, Image());
    return;
  }
  // An unchanged size returns before blankRenderTarget, so what was rendered into the target
  // survives a reread of the script.
  if (existing && existing->width == width && existing->height == height) return;
  Image blank = textures.blankRenderTarget(name, width, height);
  // Assigning through the pointer from getImage replaces the stored image in place rather than
  // adding a second entry under the name.
  if (existing) {
    *existing = std::move(blank);
  } else {
    textures.setImage(name, std::move(blank));
  }
}

void ManagerResourceSink::setMeshSettings(const std::string& name, const MeshBlock& block) {
  MeshSettings settings;
  settings.usevbo = block.usevbo;
  settings.autotexture = block.autotexture;
  settings.usefacenormals = block.usefacenormals;
  settings.calculatenormals = block.calculatenormals;
  settings.retain = block.retain;
  settings.texture = block.texture;
  MeshManager::instance().setMeshSettings(name, settings);
}

void ManagerResourceSink::setMaterial(const std::string& name, const MaterialBlock& block) {
  Material material;
  material.setDiffuse(block.diffuse, 1.0f);
  material.setAmbient(block.ambient, 1.0f);
  material.setSpecular(block.specular, 1.0f);
  material.setShininess(block.shininess);
  MeshManager::instance().setMaterial(name, material);
}

DemoSettingsSink::DemoSettingsSink(DemoSystem& system, democore::DemoContext* production)
    : system_(system), demo_(dynamic_cast<democore::Demo*>(production)) {}

void DemoSettingsSink::setSoundOn(bool on) { system_.setSoundOn(on); }

void DemoSettingsSink::setDevMode(bool on) { system_.setDevMode(on); }

void DemoSettingsSink::setSongName(const std::string& name) { system_.setSongName(name); }

void DemoSettingsSink::setEndTime(int ms) {
  if (demo_) demo_->setEndTime(ms);
}

void DemoSettingsSink::setJumpTime(int ms) { system_.setJumpTime(ms); }

void DemoSettingsSink::addTimelineEntry(const std::string& sceneName, int start, int end, int priority) {
  if (demo_) demo_->addTimelineEntry(sceneName, start, end, priority);
}

EngineScriptSinks::EngineScriptSinks(DemoSystem& system, democore::DemoContext* production)
    : settings_(system, production) {
  // Both pointers refer to members of this object, so they are valid only while it lives.
  resources = &resources_;
  this->production = &settings_;
}

ResourceSink& engineResourceSink() {
  // A single function-local sink for the whole process, built on the first call.
  static ManagerResourceSink sink;
  return sink;
}
