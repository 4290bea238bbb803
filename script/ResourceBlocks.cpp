#include "script/ResourceBlocks.h"

#include <functional>

#include "script/ScriptLoader.h"
#include "script/ScriptSinks.h"

// Each reader builds a fresh record, reads "key = value" lines up to "}",
// and hands the record to the loader's resource sink whatever happened on
// the way: a missing "{", a syntax error or the end of the file only cut the
// reading short. Values are lower case, since block lines are read
// lower-cased.

namespace {

using Tokens = std::vector<std::string>;

// Render targets larger than any texture a driver offers would only
// exhaust memory: a side above this is refused.
constexpr int kLargestRenderTarget = 16384;

const std::string& tokenAt(const Tokens& tokens, std::size_t i) {
  static const std::string kNone;
  return i < tokens.size() ? tokens[i] : kNone;
}

// Reads key lines up to "}" and hands each line's tokens to `entry`. A line
// without a key, "=" and a value is a syntax error and ends the reader; its
// remaining lines are then read as top-level lines. Returns true when the
// block was closed by "}" or by the end of the file.
bool readKeyLines(ScriptLoader& loader, const std::function<void(const Tokens&)>& entry) {
  Tokens tokens;
  while (loader.nextLine(tokens, true)) {
    if (ScriptLoader::closesBlock(tokens)) return true;
    if (tokens.size() < 3 || tokens[1] != "=") {
      loader.parseError("syntax error");
      return false;
    }
    entry(tokens);
    tokens.clear();
  }
  return true;
}

// A block without a name has nowhere to go: reported and passed over.
bool hasName(ScriptLoader& loader, const Tokens& header) {
  if (header.size() >= 2) return true;
  loader.parseError("syntax error");
  loader.skipBlock();
  return false;
}

// Sets `field` from a "true"/"false" value, or reports `message`.
void readFlag(ScriptLoader& loader, const std::string& value, bool& field, const char* message) {
  if (!ScriptLoader::parseBool(value, field)) loader.parseError(message);
}

// Sets `field` from one of two words, or reports `message`.
void readChoice(ScriptLoader& loader, const std::string& value, const char* yes, const char* no, bool& field,
                const char* message) {
  if (value == yes) {
    field = true;
  } else if (value == no) {
    field = false;
  } else {
    loader.parseError(message);
  }
}

void unknownSymbol(ScriptLoader& loader, const std::string& key) {
  loader.parseError("unknown symbol \"" + key + "\"");
}

// Three floats from tokens 2 to 4 as a colour; the field changes only when
// all three parse.
void readColour(ScriptLoader& loader, const Tokens& tokens, demomath::Vector3& colour, const char* message) {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  if (ScriptLoader::parseFloat(tokenAt(tokens, 2), r) && ScriptLoader::parseFloat(tokenAt(tokens, 3), g) &&
      ScriptLoader::parseFloat(tokenAt(tokens, 4), b)) {
    colour = demomath::Vector3(r, g, b);
  } else {
    loader.parseError(message);
  }
}

}  // namespace

void readTextureBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  TextureBlock settings;
  if (loader.openBlock("config must start with {")) {
    readKeyLines(loader, [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      const std::string& value = tokens[2];
      if (key == "upload") {
        readFlag(loader, value, settings.upload, "cannot parse texture upload");
      } else if (key == "retain") {
        readFlag(loader, value, settings.retain, "cannot parse texture retain");
      } else if (key == "filter") {
        readChoice(loader, value, "linear", "nearest", settings.filter, "cannot parse texture filter");
      } else if (key == "wrap") {
        readChoice(loader, value, "repeat", "clamp", settings.wrap, "cannot parse texture wrap mode");
      } else if (key == "mipmap") {
        readFlag(loader, value, settings.mipmap, "cannot parse texture mipmap ");
      } else {
        unknownSymbol(loader, key);
      }
    });
  }
  if (ResourceSink* sink = loader.sinks().resources) sink->setTextureSettings(header[1], settings);
}

// A render target is declared with its size, or with 0 x 0 when the block
// gave no usable one; the sink keeps the contents of a target whose size did
// not change.
void readRenderTargetBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  int width = 0;
  int height = 0;
  bool closed = false;
  if (loader.openBlock("Rendertarget must start with {")) {
    closed = readKeyLines(loader, [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      int number = 0;
      if (key == "width") {
        if (ScriptLoader::parseInt(tokens[2], number)) {
          width = number;
        } else {
          loader.parseError("cannot parse rendertarget width!");
        }
      } else if (key == "height") {
        if (ScriptLoader::parseInt(tokens[2], number)) {
          height = number;
        } else {
          loader.parseError("cannot parse rendertarget height!");
        }
      } else {
        unknownSymbol(loader, key);
      }
    });
  }

  bool sized = false;
  if (closed) {
    if (height < 1 || width < 1) {
      loader.parseError("rendertarget definition incomplete!");
    } else if (height > kLargestRenderTarget || width > kLargestRenderTarget) {
      loader.parseError("rendertarget too large!");
    } else {
      sized = true;
    }
  }
  if (!sized) width = height = 0;
  if (ResourceSink* sink = loader.sinks().resources) sink->declareRenderTarget(header[1], width, height);
}

void readMeshBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  MeshBlock settings;
  if (loader.openBlock("mesh must start with {")) {
    readKeyLines(loader, [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      const std::string& value = tokens[2];
      // retain and calculatenormals share the messages of the keys above them.
      if (key == "usevbo") {
        readFlag(loader, value, settings.usevbo, "cannot parse mesh vbo");
      } else if (key == "retain") {
        readFlag(loader, value, settings.retain, "cannot parse mesh vbo");
      } else if (key == "usefacenormals") {
        readFlag(loader, value, settings.usefacenormals, "cannot parse mesh facenormals");
      } else if (key == "calculatenormals") {
        readFlag(loader, value, settings.calculatenormals, "cannot parse mesh facenormals");
      } else if (key == "autotexture") {
        readFlag(loader, value, settings.autotexture, "cannot parse mesh autotexture");
      } else if (key == "texture") {
        settings.texture = value;
      } else {
        unknownSymbol(loader, key);
      }
    });
  }
  if (ResourceSink* sink = loader.sinks().resources) sink->setMeshSettings(header[1], settings);
}

void readMaterialBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  MaterialBlock material;
  if (loader.openBlock("material must start with {")) {
    readKeyLines(loader, [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      if (key == "diffuse") {
        readColour(loader, tokens, material.diffuse, "cannot parse material diffuse");
      } else if (key == "ambient") {
        readColour(loader, tokens, material.ambient, "cannot parse material ambient");
      } else if (key == "specular") {
        readColour(loader, tokens, material.specular, "cannot parse material specular");
      } else if (key == "shininess") {
        // A shininess that does not parse is ignored without a report.
        float shininess = 0.0f;
        if (ScriptLoader::parseFloat(tokens[2], shininess)) material.shininess = shininess;
      } else {
        unknownSymbol(loader, key);
      }
    });
  }
  if (ResourceSink* sink = loader.sinks().resources) sink->setMaterial(header[1], material);
}
