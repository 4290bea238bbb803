#pragma once
// TextureManager: images of data\graphics\, decoded to CPU memory and
// uploaded as OpenGL textures, bound by name.

class TextureManager {
 public:
  static TextureManager& instance();
  void startFBOManager();
  void loadImages();
  void uploadTextures();
  void dumpUnusedImages();
};
