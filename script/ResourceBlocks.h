#pragma once
// Readers of the resource blocks (texture, rendertarget, mesh, material).
// The top-level dispatch calls one of these with the header tokens (case
// kept) once the loader has handed out the header line; each reads its block
// through the loader's line cursor and hands what it declares to the
// loader's resource sink.

#include <string>
#include <vector>

class ScriptLoader;

void readTextureBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readRenderTargetBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readMeshBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readMaterialBlock(ScriptLoader& loader, const std::vector<std::string>& header);
