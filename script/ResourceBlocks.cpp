#include "script/ResourceBlocks.h"

#include <functional>

#include "script/ScriptLoader.h"
#include "script/ScriptSinks.h"
#include "script/ScriptVocabulary.h"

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
// Keys that `block` does not have in the vocabulary are unknown symbols and
// never reach `entry`.
bool readKeyLines(ScriptLoader& loader, const char* block, const std::function<void(const Tokens&)>& entry) {
  Tokens tokens;
  while (loader.nextLine(tokens, true)) {
    if (ScriptLoader::closesBlock(tokens)) return true;
    if (tokens.size() < 3 || tokens[1] != "=") {
      loader.parseError("syntax error");
      return false;
    }
    if (script::findKey(block, tokens[0])) {
      entry(tokens);
    } else {
      loader.parseError("unknown symbol \"" + tokens[0] + "\"");
    }
    tokens.clear();
  }
  return true;
}

// The report of a block whose header is not followed by "{".
std::string openReport(const char* keyword) { return script::findBlock(keyword)->openReport; }

// The report for a bad value of a block's key.
std::string report(const char* block, const std::string& key) { return script::keyReport(block, key); }

// A block without a name has nowhere to go: reported and passed over.
bool hasName(ScriptLoader& loader, const Tokens& header) {
  if (header.size() >= 2) return true;
  loader.parseError("syntax error");
  loader.skipBlock();
  return false;
}

// Sets `field` from a "true"/"false" value, or reports `message`.
void readFlag(ScriptLoader& loader, const std::string& value, bool& field, const std::string& message) {
  if (!ScriptLoader::parseBool(value, field)) loader.parseError(message);
}

// Sets `field` from one of two words, or reports `message`.
void readChoice(ScriptLoader& loader, const std::string& value, const char* yes, const char* no, bool& field,
                const std::string& message) {
  if (value == yes) {
    field = true;
  } else if (value == no) {
    field = false;
  } else {
    loader.parseError(message);
  }
}

// Three floats from tokens 2 to 4 as a colour; the field changes only when
// all three parse.
void readColour(ScriptLoader& loader, const Tokens& tokens, demomath::Vector3& colour, const std::string& message) {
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
  if (loader.openBlock(openReport("texture"))) {
    readKeyLines(loader, "texture", [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      const std::string& value = tokens[2];
      const std::string bad = report("texture", key);
      if (key == "upload") {
        readFlag(loader, value, settings.upload, bad);
      } else if (key == "retain") {
        readFlag(loader, value, settings.retain, bad);
      } else if (key == "filter") {
        readChoice(loader, value, "linear", "nearest", settings.filter, bad);
      } else if (key == "wrap") {
        readChoice(loader, value, "repeat", "clamp", settings.wrap, bad);
      } else if (key == "mipmap") {
        readFlag(loader, value, settings.mipmap, bad);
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
  if (loader.openBlock(openReport("rendertarget"))) {
    closed = readKeyLines(loader, "rendertarget", [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      int number = 0;
      if (key == "width") {
        if (ScriptLoader::parseInt(tokens[2], number)) {
          width = number;
        } else {
          loader.parseError(report("rendertarget", key));
        }
      } else if (key == "height") {
        if (ScriptLoader::parseInt(tokens[2], number)) {
          height = number;
        } else {
          loader.parseError(report("rendertarget", key));
        }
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
  if (loader.openBlock(openReport("mesh"))) {
    readKeyLines(loader, "mesh", [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      const std::string& value = tokens[2];
      const std::string bad = report("mesh", key);
      // retain and calculatenormals share the messages of the keys above them.
      if (key == "usevbo") {
        readFlag(loader, value, settings.usevbo, bad);
      } else if (key == "retain") {
        readFlag(loader, value, settings.retain, bad);
      } else if (key == "usefacenormals") {
        readFlag(loader, value, settings.usefacenormals, bad);
      } else if (key == "calculatenormals") {
        readFlag(loader, value, settings.calculatenormals, bad);
      } else if (key == "autotexture") {
        readFlag(loader, value, settings.autotexture, bad);
      } else if (key == "texture") {
        settings.texture = value;
      }
    });
  }
  if (ResourceSink* sink = loader.sinks().resources) sink->setMeshSettings(header[1], settings);
}

void readMaterialBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  MaterialBlock material;
  if (loader.openBlock(openReport("material"))) {
    readKeyLines(loader, "material", [&](const Tokens& tokens) {
      const std::string& key = tokens[0];
      const std::string bad = report("material", key);
      if (key == "diffuse") {
        readColour(loader, tokens, material.diffuse, bad);
      } else if (key == "ambient") {
        readColour(loader, tokens, material.ambient, bad);
      } else if (key == "specular") {
        readColour(loader, tokens, material.specular, bad);
      } else if (key == "shininess") {
        // A shininess that does not parse is ignored without a report.
        float shininess = 0.0f;
        if (ScriptLoader::parseFloat(tokens[2], shininess)) material.shininess = shininess;
      }
    });
  }
  if (ResourceSink* sink = loader.sinks().resources) sink->setMaterial(header[1], material);
}
