#pragma once
// SceneContext: everything a scene may use, handed to it by the production
// that plays it. A scene reads nothing else: no store, manager or clock is
// looked up from inside a scene.
//
//   params    its own parameters, already bound to its namespace
//   sync      the sync readings, each at a time the scene passes (the
//             frame's time)
//   textures, shaders, fonts
//             the resource tables the scene binds from
//   post      the post-processing chain its draw runs its effects through
//
// The production builds one context per scene when the scene is
// registered; the tables behind it live as long as the program.

#include "script/ParamView.h"
#include "sync/SyncView.h"

class TextureManager;
class ShaderManager;
class FontManager;
class PostProcess;

namespace render {

struct SceneContext {
  script::ParamView params;
  democore::SyncView sync;
  TextureManager& textures;
  ShaderManager& shaders;
  FontManager& fonts;
  PostProcess& post;
};

}  // namespace render
