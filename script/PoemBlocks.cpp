#include "script/PoemBlocks.h"

#include "sync/DemoContext.h"
#include "script/PoemRecords.h"
#include "script/ScriptLoader.h"
#include "script/ScriptVocabulary.h"
#include "base/Log.h"

namespace {

using Tokens = std::vector<std::string>;

PoemReceiver* receiverOf(ScriptLoader& loader) {
  return dynamic_cast<PoemReceiver*>(loader.production());
}

// "key anything value": the third token, or a syntax error when the line
// has none (the field keeps what it had).
bool thirdToken(ScriptLoader& loader, const Tokens& tokens, std::string& out) {
  if (tokens.size() < 3) {
    loader.parseError("syntax error");
    return false;
  }
  out = tokens[2];
  return true;
}

bool titleFrom(ScriptLoader& loader, const Tokens& tokens, std::string& out) {
  if (tokens.size() < 3) {
    loader.parseError("syntax error");
    return false;
  }
  out = ScriptLoader::joinFrom(tokens, 2);
  return true;
}

// "word WORD attribute value...": a fresh style with the defaults and the
// one attribute of the line replaces whatever the word had. A number that
// cannot be parsed reads as 0.
void readWord(ScriptLoader& loader, const Tokens& tokens, Poem& poem) {
  if (tokens.size() < 3) {
    loader.parseError("syntax error");
    return;
  }
  static const std::string kNone;
  const auto token = [&tokens](size_t i) -> const std::string& {
    return i < tokens.size() ? tokens[i] : kNone;
  };
  const auto number = [&](size_t i, const std::string& message) {
    float v = 0.0f;
    if (!ScriptLoader::parseFloat(token(i), v)) {
      loader.parseError(message);
      v = 0.0f;
    }
    return v;
  };

  WordStyle style;
  const std::string& attribute = tokens[2];
  // The attributes and their reports are the vocabulary's "word ..." keys
  // of the poem block; any other attribute leaves the defaults.
  const std::string bad = script::keyReport("poem", "word " + attribute);
  if (attribute == "z") {
    style.z = number(3, bad);
  } else if (attribute == "alpha") {
    style.alpha = number(3, bad);
  } else if (attribute == "color") {
    style.color[0] = number(3, script::formatReport(bad, "r"));
    style.color[1] = number(4, script::formatReport(bad, "g"));
    style.color[2] = number(5, script::formatReport(bad, "b"));
  }
  poem.wordStyles[tokens[1]] = style;
}

}  // namespace

void readSongInfoBlock(ScriptLoader& loader, const Tokens&) {
  if (!loader.openBlock(script::findBlock("songinfo")->openReport)) return;
  SongInfo song;
  Tokens tokens;
  // The record is delivered at "}", or at the end of the file when the
  // block never closes.
  while (loader.nextLine(tokens, false)) {
    if (ScriptLoader::closesBlock(tokens)) break;
    if (!tokens.empty()) {
      const std::string& key = tokens[0];
      if (key == "filename") {
        thirdToken(loader, tokens, song.filename);
      } else if (key == "composer") {
        thirdToken(loader, tokens, song.composer);
      } else if (key == "title") {
        titleFrom(loader, tokens, song.title);
      }
    }
    tokens.clear();
  }
  logEntry("reading song info: ");
  logEntry("    title = ", song.title);
  logEntry("    filename = ", song.filename);
  logEntry("    composer = ", song.composer);
  if (PoemReceiver* receiver = receiverOf(loader)) receiver->addSongInfo(song);
}

void readPoemBlock(ScriptLoader& loader, const Tokens&) {
  if (!loader.openBlock(script::findBlock("poem")->openReport)) return;
  Poem poem;
  Tokens tokens;
  while (loader.nextLine(tokens, false)) {
    if (ScriptLoader::closesBlock(tokens)) break;
    if (!tokens.empty()) {
      const std::string& key = tokens[0];
      if (key == "filename") {
        thirdToken(loader, tokens, poem.filename);
      } else if (key == "title") {
        titleFrom(loader, tokens, poem.title);
      } else if (key == "word") {
        readWord(loader, tokens, poem);
      }
    }
    tokens.clear();
  }
  logEntry("reading poem: ");
  logEntry("    title = ", poem.title);
  logEntry("    filename = ", poem.filename);
  poem.readText();
  if (PoemReceiver* receiver = receiverOf(loader)) receiver->addPoem(poem);
}
