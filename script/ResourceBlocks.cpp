#include "script/ResourceBlocks.h"

#include "script/ScriptLoader.h"

// Hand-over point: the resource blocks feed the texture and mesh managers,
// which the graphics side builds. Until their readers replace these bodies
// the blocks are passed over whole, so the lines inside them are not taken
// for top-level blocks.

void readTextureBlock(ScriptLoader& loader, const std::vector<std::string>&) { loader.skipBlock(); }

void readRenderTargetBlock(ScriptLoader& loader, const std::vector<std::string>&) {
  loader.skipBlock();
}

void readMeshBlock(ScriptLoader& loader, const std::vector<std::string>&) { loader.skipBlock(); }

void readMaterialBlock(ScriptLoader& loader, const std::vector<std::string>&) { loader.skipBlock(); }
