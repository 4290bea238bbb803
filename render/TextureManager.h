#pragma once
// TextureManager: every picture of the production. Decodes the PNG and JPEG
// files of data\graphics\ into Images, holds the render targets the script
// declares (blank Images in the same store), uploads them as OpenGL textures
// with the per-name TextureSettings of the script, binds textures by name to
// texture units, and lets callers render into a texture (bindTextureFBO).
//
// Steps of use, in the entry point's order: the script stores settings and
// render targets (setTextureSettings, setImage); startFBOManager;
// loadImages; uploadTextures; then bindTexture / bindTextureFBO / unbindFBO
// every frame; dumpUnusedImages at shutdown.
//
// What it does NOT do: delete textures while running, or accept render
// targets of other sizes than 32..2048 squares (apart from the
// post-processing targets a capture sizes for its output, which may reach
// 4096). Only reloadImage (a saved picture, in developer mode) replaces a
// texture's picture.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "render/Image.h"

class FBOManager;

// How one image becomes a texture. A fresh record holds the defaults.
struct TextureSettings {
  bool upload = true;   // create an OpenGL texture for the image
  bool retain = false;  // keep the pixels in memory after the upload
  bool filter = true;   // linear (true) or nearest (false) filtering
  bool wrap = true;     // repeat (true) or clamp to edge (false)
  bool mipmap = false;  // force the mipmapped upload path
  // Never mipmapped, whatever the size: a render target sized for the
  // output, of which only level 0 is ever drawn into.
  bool flat = false;
};

// The sampling parameters of one GL texture object, as OpenGL enumerators
// (GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, ...). Both wrap
// directions always agree.
struct Sampling {
  int minFilter = 0;
  int magFilter = 0;
  int wrap = 0;
};

struct Texture {
  TextureSettings settings;       // copied at upload
  unsigned int glName = ~0u;      // all bits set until the texture exists
  bool used = false;              // set by bindTexture
  // The sampling the upload gave the texture (a mipmapped texture minifies
  // through its mipmaps); every bind gives it back.
  Sampling own;
  // The sampling the GL texture object has now. resetTextureUnits turns a
  // bound texture to linear/repeat, so the next bind must know to set its
  // own sampling again.
  Sampling now;
};

class TextureManager {
 public:
  static TextureManager& instance();

  // Name held by every texture unit after startFBOManager.
  static const char* const kNoTexture;  // "no texture"
  static constexpr int kUnitCount = 8;
  // The folder the pictures are read from, as the engine writes paths.
  static const char* const kGraphicsFolder;  // "data\graphics\"

  // Creates the FBO manager (needs a current GL context and GLEW).
  void startFBOManager();
  // Decodes every image file of data\graphics\.
  void loadImages();
  // Creates the OpenGL textures of all images.
  void uploadTextures();
  // Decodes data\graphics\<name> again and puts the picture into the
  // texture of that name, keeping its GL texture name and its settings (a
  // picture new since the start gets a texture with its script settings or
  // the defaults). False, with everything as it was, when the name is not
  // a png or jpg or the file cannot be read or decoded (logged).
  bool reloadImage(const std::string& name);

  // Binds a texture by name to a unit, given as GL_TEXTURE0 + n (n in 0..7).
  void bindTexture(const std::string& name, unsigned int unit);
  // Units 7..0: linear filtering, repeat wrapping, GL_TEXTURE_2D disabled;
  // unit 0 is left active. The next bindTexture of a texture that was bound
  // there gives it its own sampling back.
  void resetTextureUnits();
  // Renders into the named texture until unbindFBO. It must be a square of
  // side 32, 64, ..., 2048; the viewport becomes the whole texture.
  void bindTextureFBO(const std::string& name);
  // Back to the window's frame buffer and the window's viewport.
  void unbindFBO();

  // The image of that name, or null. No log.
  Image* getImage(const std::string& name);
  // Stores an image (a render target) under a name, replacing any earlier one.
  void setImage(const std::string& name, Image image);
  // A blank render target of that size to be stored under the name, or a
  // 0 x 0 image (and a log line) when it would take the images over their
  // memory budget. An image already stored under the name is about to be
  // replaced, so its size does not count.
  Image blankRenderTarget(const std::string& name, int width, int height);
  // What the images hold now against the budget, leaving out the image of
  // the name given (the one about to be replaced).
  PictureBudget pictureBudget(const std::string& replacing = std::string()) const;
  // The budget's limit (tests; kPictureBudgetBytes otherwise).
  void setPictureBudgetLimit(unsigned long long bytes) { budgetLimit_ = bytes; }
  // Stores upload settings under a name; they take effect in uploadTextures.
  void setTextureSettings(const std::string& name, const TextureSettings& settings);
  const TextureSettings* getTextureSettings(const std::string& name) const;
  // The uploaded texture of that name, or null.
  const Texture* getTexture(const std::string& name) const;
  // Name last bound to unit n (0..7) through bindTexture.
  const std::string& boundTextureName(int unit) const;

  // Logs the textures that were never bound.
  void dumpUnusedImages();

  FBOManager* fboManager() { return fbo_.get(); }

  // Forgets images, textures, settings and the FBO manager without GL calls
  // (tests start from a clean manager; GL objects die with their context).
  void clear();

 private:
  TextureManager();
  ~TextureManager();

  std::map<std::string, Image> images_;
  std::map<std::string, Texture> textures_;
  std::map<std::string, TextureSettings> settings_;
  std::array<std::string, kUnitCount> boundTextureNames_;
  std::unique_ptr<FBOManager> fbo_;
  unsigned long long budgetLimit_ = kPictureBudgetBytes;
};
