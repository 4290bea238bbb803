// PostProcess's render targets: the stack, the capture, and the targets
// made past the declared ones (see PostProcess.h).
#include <string>
#include <vector>

#include "base/Log.h"
#include "render/FBOManager.h"
#include "render/GL.h"
#include "render/Image.h"
#include "render/PostProcess.h"
#include "render/RenderStats.h"
#include "render/TextureManager.h"

namespace {

const char* const kStackEmpty = "stack empty - trying to do too many postprocessing effects!";

bool isMipmapFilter(int filter) {
  return filter == GL_LINEAR_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST ||
         filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_NEAREST_MIPMAP_NEAREST;
}

// The first stack target's side, or 0 when it is missing, not uploaded or
// not square (a made target copies it).
int firstTargetSide(TextureManager& textures) {
  const std::string first = PostProcess::targetName(0);
  const Image* image = textures.getImage(first);
  if (!image || image->width < 1 || image->width != image->height) return 0;
  if (!textures.getTexture(first)) return 0;
  return image->width;
}

}  // namespace

std::string PostProcess::targetName(int index) {
  if (index < 0) return "";
  if (index == 0) return "postprocess_1024";
  return "postprocess_1024_" + std::to_string(index + 1);
}

std::vector<std::string> PostProcess::allTargetNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kDeclaredTargets; ++i) names.push_back(targetName(i));
  for (const char* glow : {"postprocess_512", "postprocess_256", "postprocess_128", "postprocess_128_2"})
    names.push_back(glow);
  return names;
}

int PostProcess::stackSizeFor(int width, int height, int largest) {
  const int side = width > height ? width : height;
  // Powers of two only: a frame buffer exists for those alone.
  int size = 32;
  while (size < side && size <= largest / 2) size *= 2;
  return size;
}

int PostProcess::scaledTargetSize(int declaredSize, int stackSize) {
  const long long size = static_cast<long long>(declaredSize) * stackSize / 1024;
  return size < 32 ? 32 : static_cast<int>(size);
}

int PostProcess::madeTargetSide(int index) const {
  auto found = made_.find(index);
  return found == made_.end() ? 0 : found->second.side;
}

// ---- stack and capture -----------------------------------------------------

void PostProcess::pushRenderTarget() {
  const int index = static_cast<int>(stack_.size());
  if (index >= kDeclaredTargets && !reserveMadeTarget(index)) {
    logEntry("PostProcess rendertarget stack size too high (", stack_.size(), ")!");
    stack_.push_back(0);
    return;
  }
  stack_.push_back(index);
}

void PostProcess::beginCapture() {
  if (stack_.empty()) {
    logEntry("Trying to do postprocessing without valid render targets!");
    return;
  }
  bindTargetAndClear(stack_.back());
}

void PostProcess::popRenderTarget() { popFor(NextPass::Unknown); }

// A clear of a whole 1024 x 1024 target is a pass of its own in a software
// renderer: an effect that draws over every pixel with blending and depth
// testing off needs none, and nothing after the capture reads depth.
void PostProcess::popFor(NextPass next) {
  if (stack_.empty()) {
    logEntry(kStackEmpty);
    return;
  }
  stack_.pop_back();
  if (stack_.empty()) {
    textures_.unbindFBO();
    return;
  }
  if (next == NextPass::Unknown) {
    bindTargetAndClear(stack_.back());
    return;
  }
  bindTargetFBO(stack_.back());
  if (next == NextPass::AddsOnto) glClear(GL_COLOR_BUFFER_BIT);
}

bool PostProcess::topSource(int& index) {
  if (stack_.empty()) {
    logEntry(kStackEmpty);
    return false;
  }
  index = stack_.back();
  return true;
}

// ---- binding a target --------------------------------------------------------

void PostProcess::bindTargetFBO(int index) {
  TextureManager& textures = textures_;
  if (index < kDeclaredTargets) {
    textures.bindTextureFBO(targetName(index));
    return;
  }
  const unsigned int texture = madeTexture(index);
  FBOManager* fbo = textures.fboManager();
  if (texture == 0 || !fbo || !fbo->bindTextureFBOOfSize(made_[index].side, texture)) {
    logEntry("Trying to bind texture ", targetName(index), " to a FBO but there is no suitable FBO available!");
  }
}

void PostProcess::bindTargetAndClear(int index) {
  bindTargetFBO(index);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PostProcess::bindTargetTexture(int index, unsigned int unit) {
  if (index < kDeclaredTargets) {
    textures_.bindTexture(targetName(index), unit);
    return;
  }
  const unsigned int texture = madeTexture(index);
  if (texture == 0) return;  // madeTexture has logged it
  const MadeTarget& target = made_[index];
  glActiveTexture(unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Every bind: resetTextureUnits may have turned the texture to its
  // linear/repeat sampling, and it keeps no record of a texture it does not
  // manage.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, target.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, target.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, target.wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, target.wrap);
  ++RenderStats::instance().texturesBound;
}

// ---- targets past the declared ones --------------------------------------------

bool PostProcess::reserveMadeTarget(int index) {
  const int side = firstTargetSide(textures_);
  if (side == 0) return false;
  MadeTarget& target = made_[index];
  if (target.reserved == side) return true;
  // Counted with every picture and every other made target; its own
  // earlier size is about to be replaced.
  PictureBudget budget = textures_.pictureBudget();
  for (const auto& [other, made] : made_) {
    if (other != index) budget.used += PictureBudget::bytesFor(made.reserved, made.reserved);
  }
  if (!budget.allows(side, side)) {
    logEntry("render target ", targetName(index), " left out: ", budget.refusal(side, side));
    if (target.glName == 0) made_.erase(index);
    return false;
  }
  target.reserved = side;
  return true;
}

unsigned int PostProcess::madeTexture(int index) {
  auto found = made_.find(index);
  const int side = firstTargetSide(textures_);
  if (found == made_.end() || side == 0) {
    logEntry("trying to bind texture ", targetName(index), " that does not exist!");
    return 0;
  }
  MadeTarget& target = found->second;
  // The first target's sampling, read again each time like its size (a
  // bind sets it).
  const Texture* first = textures_.getTexture(targetName(0));
  // Only level 0 of a made target is ever drawn into: a mipmapped first
  // target's minification reads as its magnification here.
  target.magFilter = first->own.magFilter;
  target.minFilter = isMipmapFilter(first->own.minFilter) ? first->own.magFilter : first->own.minFilter;
  target.wrap = first->own.wrap;
  if (target.glName != 0 && target.side == side) return target.glName;

  target.side = side;
  target.reserved = side;
  // Made between the passes of an effect: whatever the active unit has
  // bound stays bound there.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (target.glName == 0) glGenTextures(1, &target.glName);
  glBindTexture(GL_TEXTURE_2D, target.glName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, target.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, target.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, target.wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, target.wrap);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return target.glName;
}
