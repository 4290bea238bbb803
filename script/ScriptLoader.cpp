#include "script/ScriptLoader.h"

#include <locale>
#include <sstream>

#include "sync/DemoContext.h"
#include "sync/SyncManager.h"
#include "base/Files.h"
#include "script/Params.h"
#include "script/PoemBlocks.h"
#include "script/ProductionBlocks.h"
#include "script/ResourceBlocks.h"
#include "script/ScriptVocabulary.h"
#include "base/Log.h"

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void lowerInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Length of the run of digits starting at `at`.
size_t digitsAt(const std::string& s, size_t at) {
  size_t n = 0;
  while (at + n < s.size() && isDigit(s[at + n])) ++n;
  return n;
}

// Length of the longest prefix of `s` that is a decimal integer
// ([+-]digits), 0 when there is none.
size_t intPrefix(const std::string& s) {
  size_t at = 0;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  const size_t digits = digitsAt(s, at);
  return digits == 0 ? 0 : at + digits;
}

// Length of the longest prefix of `s` that is a decimal float
// ([+-]digits[.digits][e[+-]digits], digits on at least one side of the
// point), 0 when there is none. An exponent marker without digits after it
// is not part of the number.
size_t floatPrefix(const std::string& s) {
  size_t at = 0;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  const size_t whole = digitsAt(s, at);
  at += whole;
  size_t fraction = 0;
  if (at < s.size() && s[at] == '.') {
    fraction = digitsAt(s, at + 1);
    if (whole + fraction > 0) at += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    size_t e = at + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const size_t exponent = digitsAt(s, e);
    if (exponent > 0) at = e + exponent;
  }
  return at;
}

// Reads a complete decimal number with the stream rules, in the "C" locale
// whatever locale the process runs in (a desktop toolkit may have switched
// the decimal separator to a comma).
template <typename T>
bool streamRead(const std::string& text, T& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  if (in.fail()) return false;
  out = value;
  return true;
}

}  // namespace

// ---- numbers and tokens -------------------------------------------------

// The loader whose lines are being interpreted, so that a number read from
// a part of its token can be reported with the line it came from.
const ScriptLoader* ScriptLoader::interpreting_ = nullptr;

template <typename T>
void ScriptLoader::notePartialNumber(const std::string& token, size_t used, T value) {
  // The rule is kept (the valid prefix counts), but "2.22e5" read as the
  // integer 2 is almost never what was meant, so the log says so.
  if (used == token.size() || !interpreting_) return;
  logEntry("!! parse warning on line(", interpreting_->lastLineNumber_, ") : number ", token, " read as ", value);
}

bool ScriptLoader::parseFloat(const std::string& token, float& out) {
  const size_t n = floatPrefix(token);
  if (n == 0 || !streamRead(token.substr(0, n), out)) return false;
  notePartialNumber(token, n, out);
  return true;
}

bool ScriptLoader::parseInt(const std::string& token, int& out) {
  const size_t n = intPrefix(token);
  if (n == 0 || !streamRead(token.substr(0, n), out)) return false;
  notePartialNumber(token, n, out);
  return true;
}

bool ScriptLoader::parseBool(const std::string& token, bool& out) {
  if (token == "true") {
    out = true;
    return true;
  }
  if (token == "false") {
    out = false;
    return true;
  }
  return false;
}

bool ScriptLoader::parseBlendMode(const std::string& token, int& out) {
  static const struct {
    const char* name;
    int value;
  } kModes[] = {
      {"gl_zero", 0},
      {"gl_one", 1},
      {"gl_dst_color", 0x0306},
      {"gl_one_minus_dst_color", 0x0307},
      {"gl_src_alpha", 0x0302},
      {"gl_one_minus_src_alpha", 0x0303},
      {"gl_one_minus_src_color", 0x0301},
      {"gl_dst_alpha", 0x0304},
      {"gl_one_minus_dst_alpha", 0x0305},
      {"gl_src_alpha_saturate", 0x0308},
  };
  for (const auto& mode : kModes) {
    if (token == mode.name) {
      out = mode.value;
      return true;
    }
  }
  return false;
}

std::string ScriptLoader::joinFrom(const std::vector<std::string>& tokens, size_t first) {
  std::string text;
  for (size_t i = first; i < tokens.size(); ++i) {
    if (i > first) text += ' ';
    text += tokens[i];
  }
  return text;
}

void ScriptLoader::tokenize(const std::string& text, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
}

// ---- reading the file ---------------------------------------------------

bool ScriptLoader::readFile(const std::string& path) {
  // Only a regular file of sane size is read: a folder would read as an
  // empty script and wipe every parameter, a FIFO would never end and a
  // device could fill the memory.
  std::string content;
  std::string refusal;
  if (!files::readAll(path, content, files::kTextLimit, &refusal)) {
    logEntry("ScriptLoader::readFile() - cannot open file ", path, " for reading!", files::refusalNote(refusal));
    return false;
  }
  readText(content);
  return true;
}

void ScriptLoader::readText(const std::string& text) {
  lines_.clear();
  errors_.clear();
  int counter = 0;
  bool inComment = false;
  int commentStart = 0;
  bool commentHidLines = false;
  // A UTF-8 byte-order mark is no part of the first line.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Text mode: a carriage return before the line feed is not part of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++counter;

    if (line.empty()) continue;
    // Block comments are recognised only by a line's first two characters:
    // "/*" opens, "*/" closes, and the rest of either line is ignored.
    if (line.size() >= 2 && line[0] == '/' && line[1] == '*') {
      if (!inComment) {
        commentStart = counter;
        commentHidLines = false;
      }
      inComment = true;
      continue;
    }
    if (line.size() >= 2 && line[0] == '*' && line[1] == '/') {
      inComment = false;
      continue;
    }
    if (inComment) {
      commentHidLines = true;
      continue;
    }
    if (line[0] == ';' || line[0] == '#') continue;

    // ';' and tabs are removed, not replaced: two words joined only by a
    // tab become one token.
    std::string kept;
    kept.reserve(line.size());
    for (char c : line) {
      if (c != ';' && c != '\t') kept += c;
    }
    if (!kept.empty()) lines_.push_back({counter, std::move(kept)});
  }
  // Everything after a comment that is never closed was dropped; without
  // this line the log would only say "Parsing done!".
  if (inComment && commentHidLines) {
    logEntry("!! parse error on line(", commentStart, ") : comment is never closed, the rest of the file is ignored");
    errors_.push_back("comment is never closed");
  }
  lineCount_ = static_cast<int>(lines_.size());
  lineIndex_ = 0;
}

// ---- the line cursor ----------------------------------------------------

bool ScriptLoader::nextLine(std::vector<std::string>& tokens, bool lowerCase) {
  if (lineIndex_ >= lineCount_) return false;
  ScriptLine& line = lines_[static_cast<size_t>(lineIndex_)];
  if (lowerCase) lowerInPlace(line.text);
  tokenize(line.text, tokens);
  lastLineNumber_ = line.lineNumber;
  ++lineIndex_;
  return true;
}

void ScriptLoader::parseError(const std::string& message) {
  logEntry("!! parse error on line(", lastLineNumber_, ") : ", message);
  errors_.push_back(message);
}

void ScriptLoader::skipBlock() {
  std::vector<std::string> tokens;
  while (nextLine(tokens, true)) {
    if (closesBlock(tokens)) return;
    tokens.clear();
  }
}

bool ScriptLoader::openBlock(const std::string& message) {
  std::vector<std::string> tokens;
  if (!nextLine(tokens, true) || tokens.empty() || tokens[0] != "{") {
    parseError(message);
    return false;
  }
  return true;
}

// ---- loading and dispatch -----------------------------------------------

bool ScriptLoader::load(const std::string& path, democore::DemoContext* production) {
  production_ = production;
  logEntry("loading script ", path);
  if (readFile(path)) {
    interpret(production);
  } else {
    logEntry("cannot open script file ", path, " for reading!");
  }
  logEntry("Parsing done!");
  return true;
}

void ScriptLoader::loadText(const std::string& path, const std::string& text, democore::DemoContext* production) {
  production_ = production;
  logEntry("loading script ", path);
  readText(text);
  interpret(production);
  logEntry("Parsing done!");
}

void ScriptLoader::interpret(democore::DemoContext* production) {
  production_ = production;
  struct Interpreting {
    explicit Interpreting(const ScriptLoader* loader) : previous(interpreting_) { interpreting_ = loader; }
    ~Interpreting() { interpreting_ = previous; }
    const ScriptLoader* previous;
  } interpreting(this);
  lineIndex_ = 0;
  democore::SyncManager::instance().clear();
  Params::instance().clear();
  // Top-level lines keep their case: block keywords are case-sensitive.
  std::vector<std::string> tokens;
  while (nextLine(tokens, false)) {
    dispatch(tokens);
    tokens.clear();
  }
}

void ScriptLoader::dispatch(const std::vector<std::string>& tokens) {
  if (tokens.empty()) {
    parseError("syntax error");
    return;
  }
  const int type = production_ ? production_->prodType : 0;
  // The keywords, the production types that take them and their reports are
  // the vocabulary's; this table only says who reads each block.
  using Reader = void (*)(ScriptLoader&, const std::vector<std::string>&);
  static const struct {
    const char* keyword;
    Reader reader;
  } kReaders[] = {
      {"democonfig", readDemoConfigBlock}, {"timeline", readTimelineBlock},
      {"bpm", readBpmBlock},               {"trigger", readTriggerBlock},
      {"event", readEventBlock},           {"poem", readPoemBlock},
      {"songinfo", readSongInfoBlock},     {"texture", readTextureBlock},
      {"mesh", readMeshBlock},             {"material", readMaterialBlock},
      {"rendertarget", readRenderTargetBlock},
  };

  const std::string& keyword = tokens[0];
  if (const script::BlockInfo* block = script::findBlock(keyword)) {
    if (block->prodType != script::kAnyProduction && type != block->prodType) {
      parseError(block->refusal);
      skipBlock();
      return;
    }
    if (keyword == "namespace") {
      readNamespace(tokens);
      return;
    }
    for (const auto& entry : kReaders) {
      if (keyword == entry.keyword) {
        entry.reader(*this, tokens);
        return;
      }
    }
  }
  // Nothing is skipped: the lines of an unknown block are read as top-level
  // lines and report themselves.
  parseError("unknown block = " + keyword);
}

// ---- namespace block ----------------------------------------------------

void ScriptLoader::readNamespace(const std::vector<std::string>& header) {
  if (header.size() != 2) {
    parseError("namespace declaration must have exactly 2 tokens");
    skipBlock();
    return;
  }
  namespaceName_ = header[1];
  lowerInPlace(namespaceName_);
  if (!openBlock(script::findBlock("namespace")->openReport)) return;

  std::vector<std::string> tokens;
  while (nextLine(tokens, true)) {
    if (closesBlock(tokens)) return;
    readNamespaceEntry(tokens);
    tokens.clear();
  }
}

void ScriptLoader::readNamespaceEntry(const std::vector<std::string>& tokens) {
  // type name = value... A line too short to hold a name and "=" is only a
  // syntax error; a longer one without "=" is reported and still read.
  if (tokens.size() < 3) {
    parseError("syntax error");
    return;
  }
  if (tokens[2] != "=") parseError("syntax error");
  // The type words and their reports are the vocabulary's "namespace" keys.
  const std::string& type = tokens[0];
  if (!script::findKey("namespace", type)) {
    parseError("unknown symbol \"" + type + "\"");
    return;
  }
  const std::string report = script::keyReport("namespace", type);
  const std::string& name = tokens[1];
  Params& params = Params::instance();

  // A missing value token is a value that cannot be parsed.
  const auto token = [&tokens](size_t i) -> const std::string& {
    static const std::string kNone;
    return i < tokens.size() ? tokens[i] : kNone;
  };
  const auto floats = [&](size_t count, float* out) {
    for (size_t i = 0; i < count; ++i) {
      if (!parseFloat(token(3 + i), out[i])) return false;
    }
    return true;
  };
  // Numbers are parsed first and reported before the namespace check.
  const auto haveNamespace = [this] {
    if (!namespaceName_.empty()) return true;
    parseError("trying to add parameter to an empty namespace!");
    return false;
  };

  if (type == "float") {
    float v;
    if (!floats(1, &v)) return parseError(report);
    if (haveNamespace()) params.addFloat(namespaceName_, name, v);
  } else if (type == "int") {
    int v;
    if (!parseInt(token(3), v)) return parseError(report);
    if (haveNamespace()) params.addInt(namespaceName_, name, v);
  } else if (type == "vector3") {
    float v[3];
    if (!floats(3, v)) return parseError(report);
    if (haveNamespace()) params.addVector3(namespaceName_, name, demomath::Vector3(v[0], v[1], v[2]));
  } else if (type == "range") {
    float v[2];
    if (!floats(2, v)) return parseError(report);
    if (haveNamespace()) params.addRange(namespaceName_, name, demomath::Range(v[0], v[1]));
  } else if (type == "color3") {
    float v[3];
    if (!floats(3, v)) return parseError(report);
    if (haveNamespace()) params.addColor3(namespaceName_, name, demomath::Color3(v[0], v[1], v[2]));
  } else if (type == "color4") {
    float v[4];
    if (!floats(4, v)) return parseError(report);
    if (haveNamespace()) params.addColor4(namespaceName_, name, demomath::Color4(v[0], v[1], v[2], v[3]));
  } else if (type == "bool") {
    if (!haveNamespace()) return;
    bool v;
    if (!parseBool(token(3), v)) return parseError(report);
    params.addBool(namespaceName_, name, v);
  } else if (type == "blendmode") {
    if (!haveNamespace()) return;
    int v;
    if (!parseBlendMode(token(3), v)) return parseError(report);
    params.addBlendMode(namespaceName_, name, v);
  } else if (type == "string") {
    if (!haveNamespace()) return;
    params.addString(namespaceName_, name, joinFrom(tokens, 3));
  }
}
