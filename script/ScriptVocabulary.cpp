/*
 * Describes the script language in two static tables, one row per block keyword and one per key a
 * block reads, and answers lookups into them. The loader's dispatch calls findBlock to learn
 * whether a keyword is a block, which production type may use it and what to report when the type
 * does not match. The namespace reader calls findKey and keyReport to check a type word and fetch
 * its parse-error text. Lookups scan the tables linearly and compare whole strings, so matches are
 * case-sensitive.
 */
#include "script/ScriptVocabulary.h"

namespace script {

// Built on the first call as a function-local static and kept for the life of the program, so the
// pointers findBlock hands out into it stay valid after the call returns.
const std::vector<BlockInfo>& scriptBlocks() {
  // Only rows whose production type is not kAnyProduction carry a non-empty refusal text, which is
  // the one dispatch reports before skipping a block of the wrong type; kAnyProduction rows are
  // never refused, so their empty text is never shown.
  static const std::vector<BlockInfo> kBlocks = {
      {"namespace", "namespace NAME", kAnyProduction, "namespace must start with {", ""},
      {"democonfig", "democonfig", kDemoProduction, "config must start with {",
       "demo config not supported in this prod type"},
      {"timeline", "timeline", kDemoProduction, "timeline must start with {", "timeline not supported in this prod type"},
      {"bpm", "bpm NAME", kDemoProduction, "BPM must start with {", "beat not supported in this prod type"},
      {"trigger", "trigger NAME", kDemoProduction, "triggers must start with {",
       "triggers not supported in this prod type"},
      {"event", "event NAME", kDemoProduction, "Event must start with {", "events not supported in this prod type"},
      {"texture", "texture NAME", kAnyProduction, "config must start with {", ""},
      {"rendertarget", "rendertarget NAME", kAnyProduction, "Rendertarget must start with {", ""},
      {"mesh", "mesh NAME", kAnyProduction, "mesh must start with {", ""},
      {"material", "material NAME", kAnyProduction, "material must start with {", ""},
      {"songinfo", "songinfo", kPoemDiskProduction, "songinfo must start with {",
       "poems are not supported in this prod type"},
      {"poem", "poem", kPoemDiskProduction, "poem must start with {", "poems are not supported in this prod type"},
  };
  return kBlocks;
}

// Rows are keyed by the pair of block and key, so a key word shared by two blocks, such as "time"
// in trigger and event, is two separate rows.
const std::vector<KeyInfo>& scriptKeys() {
  // The last string is the report for a value that cannot be read; it is empty where the key has
  // no such failure, as for "string", whose value is the rest of the line.
  static const std::vector<KeyInfo> kKeys = {
      // namespace: "TYPE NAME = VALUE"; the key is the type word, the default
      // what a scene reads for a parameter the script does not declare.
      {"namespace", "float", "a number", "0", "cannot parse float"},
      {"namespace", "int", "a whole number", "0", "cannot parse int"},
      {"namespace", "bool", "true / false", "true", "cannot parse bool"},
      {"namespace", "blendmode", "a blend factor name: gl_zero, gl_one, gl_src_alpha, ...", "0 (gl_zero)",
       "cannot parse blendmode"},
      {"namespace", "vector3", "three numbers: x y z", "0 0 0", "cannot parse vector3"},
      {"namespace", "range", "two numbers: min max", "0 0", "cannot parse range"},
      {"namespace", "color3", "three numbers: r g b", "0 0 0", "cannot parse color3"},
      {"namespace", "color4", "four numbers: r g b a", "0 0 0 0", "cannot parse color4"},
      {"namespace", "string", "the rest of the line, in lower case, words joined by one space", "empty", ""},

      {"democonfig", "sound", "true / false", "true", "cannot parse sound"},
      {"democonfig", "developermode", "true / false", "true", "cannot parse developermode"},
      {"democonfig", "song", "a plain file name in audio/", "none: no music", "song name is not a plain file name: {value}"},
      {"democonfig", "endtime", "whole ms", "0: the demo ends at once (100 after a bad value)",
       "cannot parse endtime number"},
      {"democonfig", "jumptime", "whole ms", "0 (100 after a bad value)", "cannot parse jumptime number"},

      // timeline: one entry a line, "SCENE START END PRIORITY"; a bad number
      // reads as 0 and the entry is still added.
      {"timeline", "scene", "a scene name of the scene table", "none", ""},
      {"timeline", "start", "whole ms", "0", "cannot parse timeline entry start time"},
      {"timeline", "end", "whole ms", "0", "cannot parse timeline entry end time"},
      {"timeline", "priority", "a whole number: higher draws later", "0", "cannot parse timeline entry priority"},

      {"bpm", "bpm", "a number: beats a minute", "0", "cannot parse BPM value!"},
      {"bpm", "offset", "whole ms", "0", "cannot parse BPM offset!"},
      {"bpm", "beatsperbar", "a whole number", "0: read as 4", "cannot parse beats per bar!"},

      // trigger: one trigger a line, "TIME LENGTH [POWER]"; a bad number
      // reads as 0 and the trigger is still added.
      {"trigger", "time", "whole ms", "0", "cannot parse trigger time!"},
      {"trigger", "length", "whole ms", "0", "cannot parse trigger length!"},
      {"trigger", "power", "a number, only on a line of exactly three words", "1", "cannot parse trigger power"},

      {"event", "time", "whole ms", "0", "cannot parse event time!"},
      {"event", "length", "whole ms", "0", "cannot parse event value!"},

      {"texture", "upload", "true / false", "true", "cannot parse texture upload"},
      {"texture", "retain", "true / false", "false", "cannot parse texture retain"},
      {"texture", "filter", "linear / nearest", "linear", "cannot parse texture filter"},
      {"texture", "wrap", "repeat / clamp", "repeat", "cannot parse texture wrap mode"},
      {"texture", "mipmap", "true / false", "false", "cannot parse texture mipmap "},

      {"rendertarget", "width", "whole pixels, 1 to 16384", "0: the target stays empty",
       "cannot parse rendertarget width!"},
      {"rendertarget", "height", "whole pixels, 1 to 16384", "0: the target stays empty",
       "cannot parse rendertarget height!"},

      {"mesh", "usevbo", "true / false", "true", "cannot parse mesh vbo"},
      {"mesh", "retain", "true / false", "false", "cannot parse mesh vbo"},
      {"mesh", "usefacenormals", "true / false", "false", "cannot parse mesh facenormals"},
      {"mesh", "calculatenormals", "true / false", "false", "cannot parse mesh facenormals"},
      {"mesh", "autotexture", "true / false", "false", "cannot parse mesh autotexture"},
      {"mesh", "texture", "a texture name", "empty", ""},

      {"material", "diffuse", "three numbers: r g b", "1 1 1", "cannot parse material diffuse"},
      {"material", "ambient", "three numbers: r g b", "1 1 1", "cannot parse material ambient"},
      {"material", "specular", "three numbers: r g b", "0 0 0", "cannot parse material specular"},
      {"material", "shininess", "a number (one that cannot be read is passed over)", "1", ""},

      // songinfo and poem keep the case of their lines: "KEY ANYTHING VALUE".
      {"songinfo", "filename", "a file name in audio/", "empty", ""},
      {"songinfo", "composer", "one word", "empty", ""},
      {"songinfo", "title", "the rest of the line", "empty", ""},

      {"poem", "filename", "a file name in poems/", "empty", ""},
      {"poem", "title", "the rest of the line", "empty", ""},
      {"poem", "word z", "word WORD z NUMBER", "0", "cannot parse word z"},
      {"poem", "word alpha", "word WORD alpha NUMBER", "1", "cannot parse word alpha"},
      {"poem", "word color", "word WORD color R G B", "1 1 1", "cannot parse word color {component}"},
  };
  return kKeys;
}

// Returns the first row whose keyword equals the token exactly, or null. Dispatch treats null as
// an unknown block, and top-level tokens keep their case, so "Mesh" is not found.
const BlockInfo* findBlock(const std::string& keyword) {
  for (const BlockInfo& block : scriptBlocks()) {
    if (keyword == block.keyword) return &block;
  }
  return nullptr;
}

// Both strings must match exactly. A null result is how readNamespaceEntry tells an unknown type
// word, reported as "unknown symbol", from a known one.
const KeyInfo* findKey(const std::string& block, const std::string& key) {
  for (const KeyInfo& info : scriptKeys()) {
    if (block == info.block && key == info.key) return &info;
  }
  return nullptr;
}

// Yields "" both for an unknown pair and for a known key with an empty report, so a caller that
// must tell these apart checks findKey first.
std::string keyReport(const std::string& block, const std::string& key) {
  const KeyInfo* info = findKey(block, key);
  return info ? info->report : "";
}

// Replaces the first '{' and the first '}' after it, together with the text between them, with the
// value. Example: "cannot parse word color {component}" with "g" gives "cannot parse word color
// g".
std::string formatReport(const std::string& report, const std::string& value) {
  const size_t open = report.find('{');
  const size_t close = open == std::string::npos ? std::string::npos : report.find('}', open);
  // With no '{', or no '}' after it, the report is returned unchanged, as for "namespace must
  // start with {".
  if (close == std::string::npos) return report;
  return report.substr(0, open) + value + report.substr(close + 1);
}

}  // namespace script
