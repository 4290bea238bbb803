/*
 * Keeps every picture by name in three maps that share that key: decoded Images, their upload
 * settings, and the GL textures made from them. Images come from the graphics folder or arrive as
 * render targets. uploadTextures turns each one into a texture, using default settings when none
 * were stored, and reloadImage later refills a single texture in place. Each Texture records the
 * sampling its upload chose and the sampling its GL object has now, so bindTexture issues only the
 * parameter calls that differ. A single process-wide instance holds all of this, and
 * bindTextureFBO can only succeed after startFBOManager has run.
 */
#include "render/TextureManager.h"

#include <vector>

#include "render/RenderStats.h"
#include "render/FBOManager.h"
#include "render/GL.h"
#include "base/Files.h"
#include "render/LoadingBar.h"
#include "base/Log.h"

// Every unit's bound-name slot holds this after startFBOManager; clear leaves the slots as empty
// strings instead.
const char* const TextureManager::kNoTexture = "no texture";
// Joined directly with each listed name, so names are paths relative to this folder.
const char* const TextureManager::kGraphicsFolder = "data\\graphics\\";

namespace {

// Square sides that take the direct upload path (and have a frame buffer,
// except 2048, which is mipmapped like every other size).
bool directUploadSize(const Image& image) {
  // Only squares qualify: 256x256 goes up directly, while 256x128 and 2048x2048 take the mipmapped
  // path in fillTexture unless they are flat.
  if (image.width != image.height) return false;
  switch (image.width) {
    case 32: case 64: case 128: case 256: case 512: case 1024: return true;
    default: return false;
  }
}

// What resetTextureUnits leaves on a bound texture.
constexpr Sampling kResetSampling{GL_LINEAR, GL_LINEAR, GL_REPEAT};

// Sets the parameters of the texture bound to GL_TEXTURE_2D of the active
// unit where `wanted` differs from what it has (`now`), and records them.
void applySampling(const Sampling& wanted, Sampling& now) {
  // Each parameter is set only when it changes. After resetTextureUnits (linear/linear/repeat),
  // rebinding a mipmapped, clamped texture sets the min filter and both wrap directions, but not
  // the mag filter.
  if (now.minFilter != wanted.minFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
  }
  if (now.magFilter != wanted.magFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
  }
  if (now.wrap != wanted.wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wanted.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wanted.wrap);
  }
  now = wanted;
}

// Fills the texture object with the image's pixels (`data`) and gives it
// its own sampling: square sides 32..1024 go up as they are with the
// settings' filter, everything else (and a forced mipmap) gets mipmaps.
// Leaves the texture bound to GL_TEXTURE_2D of the active unit.
void fillTexture(Texture& texture, const Image& image, const unsigned char* data) {
  const TextureSettings& settings = texture.settings;
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  const GLint wrap = settings.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // A forced mipmap overrides both the size rule and flat; flat lets any size, such as a 1280x720
  // target, skip mipmaps and use the settings' filter.
  if ((directUploadSize(image) || settings.flat) && !settings.mipmap) {
    const GLint filter = settings.filter ? GL_LINEAR : GL_NEAREST;
    texture.own = Sampling{filter, filter, wrap};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Internal format 4 is the legacy component count and gives four channels for the RGBA bytes.
    // Only level 0 is defined here, so the min filter must not be a mipmap one.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
  } else {
    texture.own = Sampling{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, wrap};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Builds every mipmap level, which the mipmapped min filter needs, and scales sizes that are
    // not powers of two.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, image.width, image.height, GL_RGBA,
                      GL_UNSIGNED_BYTE, data);
  }
  texture.now = texture.own;
}

}  // namespace

TextureManager& TextureManager::instance() {
  // A function-local static is built on the first call and lives until exit; the private
  // constructor makes it the only instance.
  static TextureManager manager;
  return manager;
}

TextureManager::TextureManager() = default;
TextureManager::~TextureManager() = default;

void TextureManager::clear() {
  // Restores the default limit so that a test's setPictureBudgetLimit does not carry into the next
  // test.
  budgetLimit_ = kPictureBudgetBytes;
  images_.clear();
  textures_.clear();
  settings_.clear();
  for (std::string& name : boundTextureNames_) name.clear();
  // With the FBO manager gone, bindTextureFBO only logs until startFBOManager runs again.
  fbo_.reset();
}

void TextureManager::startFBOManager() {
  logEntry("starting up FBO manager");
  fbo_ = std::make_unique<FBOManager>();
  fbo_->init();
  for (std::string& name : boundTextureNames_) name = kNoTexture;
}

void TextureManager::loadImages() {
  std::vector<std::string> names;
  listDirectory(kGraphicsFolder, names, true);
  // Two steps per listed entry: one is advanced below for each image file, and one for each image
  // in uploadTextures.
  render::LoadingBar::instance().addSteps(2 * static_cast<int>(names.size()));
  for (const std::string& name : names) {
    // The extension is the last three characters, compared case-sensitively. "logo.png" gives
    // "png"; "a.jpeg" gives "peg" and is logged as a non-image; names shorter than three
    // characters give an empty string.
    const std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
    if (extension == "jpg" || extension == "png") {
      Image image;
      const ImageVariant variant = extension == "jpg" ? ImageVariant::Jpeg : ImageVariant::Png;
      // The budget leaves out any image already stored under this name; a failed decode stores
      // nothing but still advances the bar.
      if (loadImageFile(kGraphicsFolder + name, variant, image, pictureBudget(name))) setImage(name, std::move(image));
      render::LoadingBar::instance().advance(1);
    } else {
      logEntry("non-image file ", name, " found in graphics directory!");
    }
    render::LoadingBar::instance().draw();
  }
}

void TextureManager::uploadTextures() {
  logEntry("uploading textures to OpenGL");
  // Gives the no-texture name a default record, so getTextureSettings finds one for it.
  settings_[kNoTexture] = TextureSettings();
  glEnable(GL_TEXTURE_2D);

  int count = 0;
  long long bytes = 0;
  for (auto& [name, image] : images_) {
    auto found = settings_.find(name);
    // An image without stored settings gets a default record inserted, so reloadImage later sees
    // the same defaults.
    if (found == settings_.end()) found = settings_.emplace(name, TextureSettings()).first;
    const TextureSettings settings = found->second;

    // A 0x0 image, as blankRenderTarget returns when over budget, gets no texture and is only
    // logged.
    if (settings.upload && (image.width < 1 || image.height < 1)) {
      logEntry("cannot upload texture ", name, " of size ", image.width, "x", image.height);
    } else if (settings.upload) {
      auto old = textures_.find(name);
      // Running the upload again replaces an earlier texture of the same name, deleting its GL
      // object first.
      if (old != textures_.end()) glDeleteTextures(1, &old->second.glName);

      // Pixels are gone only when an earlier upload released them; the
      // texture then starts blank rather than reading freed memory.
      std::vector<unsigned char> blank;
      const unsigned char* data = image.pixels.data();
      if (!image.hasPixels()) {
        blank.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
        data = blank.data();
      }

      Texture texture;
      texture.settings = settings;
      glGenTextures(1, &texture.glName);
      fillTexture(texture, image, data);
      textures_[name] = texture;
      ++count;
      // Counts four bytes per pixel of level 0 and ignores mipmaps; one 512x512 texture adds
      // 1048576 bytes, which is logged as 1048k.
      bytes += static_cast<long long>(image.width) * image.height * 4;
    }

    // Pixels are dropped unless retained, even when upload is off. The image then keeps only its
    // size, which pictureBudget still counts.
    if (!settings.retain) image.releasePixels();
    render::LoadingBar::instance().advance(1);
    render::LoadingBar::instance().draw();
  }
  logEntry("uploaded ", count, " textures, total video memory usage: ", bytes / 1000, "k");
}

bool TextureManager::reloadImage(const std::string& name) {
  const std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
  if (extension != "jpg" && extension != "png") return false;
  Image image;
  const ImageVariant variant = extension == "jpg" ? ImageVariant::Jpeg : ImageVariant::Png;
  // Failing here returns before any map is touched.
  if (!loadImageFile(kGraphicsFolder + name, variant, image, pictureBudget(name))) return false;

  auto found = settings_.find(name);
  if (found == settings_.end()) found = settings_.emplace(name, TextureSettings()).first;
  // This reference into a std::map stays valid across the emplace on textures_ below.
  const TextureSettings& settings = found->second;
  auto texture = textures_.find(name);
  bool retain = settings.retain;
  // An existing texture is refilled even if the settings no longer ask for an upload; a new image
  // gets a texture only when upload is on.
  if (texture != textures_.end() || settings.upload) {
    // Whatever the active unit had bound stays bound there: a reload comes
    // between frames and must not change what the next draw sees.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    if (texture == textures_.end()) {
      Texture fresh;
      fresh.settings = settings;
      glGenTextures(1, &fresh.glName);
      texture = textures_.emplace(name, fresh).first;
    }
    // The same texture name, so materials and fonts holding it see the
    // new picture; its size and upload path may change with the file.
    fillTexture(texture->second, image, image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // For an existing texture, the settings copied at its upload decide retention, not any
    // settings stored since.
    retain = texture->second.settings.retain;
  }
  if (!retain) image.releasePixels();
  // Replaces the stored image, so pictureBudget now counts the new size.
  images_[name] = std::move(image);
  return true;
}

void TextureManager::bindTexture(const std::string& name, unsigned int unit) {
  // Units arrive as enumerators: GL_TEXTURE0 + 3 gives 3, while a bare 3 gives a negative value
  // and is refused.
  const long long u = static_cast<long long>(unit) - GL_TEXTURE0;
  if (u < 0 || u >= kUnitCount) {
    logEntry("trying to bind texture ", name, " to an invalid texture unit << ", u, "!");
    return;
  }
  auto found = textures_.find(name);
  if (found == textures_.end()) {
    logEntry("trying to bind texture ", name, " that does not exist!");
    return;
  }
  Texture& texture = found->second;

  glActiveTexture(unit);
  // Texturing is enabled per unit in the fixed pipeline, and resetTextureUnits disables it on
  // every unit.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture.glName);
  // dumpUnusedImages reads this to list the textures that were never bound.
  texture.used = true;

  // Parameters belong to the texture object; only those that differ from
  // the texture's own sampling (after a resetTextureUnits) are set again.
  applySampling(texture.own, texture.now);

  boundTextureNames_[static_cast<size_t>(u)] = name;
  ++RenderStats::instance().texturesBound;
}

void TextureManager::resetTextureUnits() {
  // Runs from the last unit down, so unit 0 is the active one on return.
  for (int u = kUnitCount - 1; u >= 0; --u) {
    glActiveTexture(GL_TEXTURE0 + u);
    // These parameters land on whatever texture the unit has bound, so that texture's recorded
    // state is updated below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kResetSampling.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kResetSampling.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kResetSampling.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kResetSampling.wrap);
    GLint boundName = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundName);
    // Name 0 is the default texture, which no Texture holds, so the search is skipped.
    if (boundName != 0) {
      // A linear search, because textures are keyed by name rather than by GL name.
      for (auto& entry : textures_) {
        if (entry.second.glName == static_cast<GLuint>(boundName)) entry.second.now = kResetSampling;
      }
    }
    glDisable(GL_TEXTURE_2D);
  }
}

void TextureManager::bindTextureFBO(const std::string& name) {
  auto image = images_.find(name);
  if (image == images_.end()) {
    logEntry("TextureManager::bindTextureFBO - can't find image ", name);
    return;
  }
  auto texture = textures_.find(name);
  if (texture == textures_.end()) {
    logEntry("TextureManager::bindTextureFBO - can't find texture ", name);
    return;
  }
  const Image& target = image->second;
  // The short-circuit order asks the FBO manager only for a square image and only once it exists;
  // the side picks the FBO, so 512x512 needs the 512 one.
  const bool fits = target.width == target.height && fbo_ &&
                    fbo_->bindTextureFBOOfSize(target.width, texture->second.glName);
  if (!fits) {
    logEntry("Trying to bind texture ", name,
             " to a FBO but there is no suitable FBO available!");
  }
}

void TextureManager::unbindFBO() {
  if (fbo_) fbo_->unbindFBO();
}

Image* TextureManager::getImage(const std::string& name) {
  auto found = images_.find(name);
  return found == images_.end() ? nullptr : &found->second;
}

void TextureManager::setImage(const std::string& name, Image image) {
  images_[name] = std::move(image);
}

Image TextureManager::blankRenderTarget(const std::string& name, int width, int height) {
  const PictureBudget budget = pictureBudget(name);
  // A refused target comes back as a default Image, which uploadTextures later skips as 0x0.
  if (!budget.allows(width, height)) {
    logEntry("render target ", name, " left out: ", budget.refusal(width, height));
    return Image();
  }
  return Image::blank(width, height);
}

PictureBudget TextureManager::pictureBudget(const std::string& replacing) const {
  PictureBudget budget;
  budget.limit = budgetLimit_;
  // Released pixels still count: the texture made of them holds as much.
  for (const auto& [name, image] : images_) {
    // Leaving out the replaced image means a resized target is judged by its new size alone:
    // replacing a 1024 square with a 2048 one counts only the 2048.
    if (name != replacing) budget.used += PictureBudget::bytesFor(image.width, image.height);
  }
  return budget;
}

void TextureManager::setTextureSettings(const std::string& name, const TextureSettings& settings) {
  settings_[name] = settings;
}

const TextureSettings* TextureManager::getTextureSettings(const std::string& name) const {
  auto found = settings_.find(name);
  return found == settings_.end() ? nullptr : &found->second;
}

const Texture* TextureManager::getTexture(const std::string& name) const {
  auto found = textures_.find(name);
  return found == textures_.end() ? nullptr : &found->second;
}

const std::string& TextureManager::boundTextureName(int unit) const {
  static const std::string none;
  // Units out of range get a shared empty string.
  if (unit < 0 || unit >= kUnitCount) return none;
  return boundTextureNames_[static_cast<size_t>(unit)];
}

void TextureManager::dumpUnusedImages() {
  logEntry("");
  logEntry("TextureManager::dumpUnusedImages()");
  logEntry("-------------------");
  // Only bindTexture sets used; rendering into a texture through bindTextureFBO does not count.
  for (const auto& [name, texture] : textures_) {
    if (!texture.used) logEntry("  unused texture: ", name);
  }
  logEntry("");
}
