#include "script/ProductionBlocks.h"

#include <functional>

#include "sync/SyncManager.h"
#include "base/Files.h"
#include "script/ScriptLoader.h"
#include "script/ScriptSinks.h"
#include "script/ScriptVocabulary.h"

using democore::Beat;
using democore::Event;
using democore::SyncManager;
using democore::Trigger;
using democore::TriggerList;

namespace {

using Tokens = std::vector<std::string>;

// Where the settings and timeline entries go; none when the loader was
// given no production sink (the blocks are then read and checked, not
// applied).
ProductionSink* sinkOf(ScriptLoader& loader) { return loader.sinks().production; }

// The token at i, or "" past the end: a missing number reads as one that
// cannot be parsed.
const std::string& tokenAt(const Tokens& tokens, size_t i) {
  static const std::string kNone;
  return i < tokens.size() ? tokens[i] : kNone;
}

// Reads "key = value" lines up to "}" and hands each key and value to
// `entry`. A line that is not of that form is a syntax error and ends the
// reader; its remaining lines are then read as top-level lines.
void readKeyValues(ScriptLoader& loader,
                   const std::function<void(const std::string&, const std::string&)>& entry) {
  Tokens tokens;
  while (loader.nextLine(tokens, true)) {
    if (ScriptLoader::closesBlock(tokens)) return;
    if (tokens.size() < 3 || tokens[1] != "=") {
      loader.parseError("syntax error");
      return;
    }
    entry(tokens[0], tokens[2]);
    tokens.clear();
  }
}

// The report of a block whose header is not followed by "{".
std::string openReport(const char* keyword) { return script::findBlock(keyword)->openReport; }

// The report for a bad value of a block's key.
std::string report(const char* block, const char* key) { return script::keyReport(block, key); }

// Reads the key lines of `block`, handing each key of the vocabulary and its
// value to `entry`; any other key is an unknown symbol.
void readKnownKeys(ScriptLoader& loader, const char* block,
                   const std::function<void(const std::string&, const std::string&)>& entry) {
  readKeyValues(loader, [&](const std::string& key, const std::string& value) {
    if (script::findKey(block, key)) {
      entry(key, value);
    } else {
      loader.parseError("unknown symbol \"" + key + "\"");
    }
  });
}

// A sync block without a name cannot be stored: reported and passed over.
bool hasName(ScriptLoader& loader, const Tokens& header) {
  if (header.size() >= 2) return true;
  loader.parseError("syntax error");
  loader.skipBlock();
  return false;
}

}  // namespace

void readDemoConfigBlock(ScriptLoader& loader, const Tokens&) {
  if (!loader.openBlock(openReport("democonfig"))) return;
  ProductionSink* sink = sinkOf(loader);
  readKnownKeys(loader, "democonfig", [&](const std::string& key, const std::string& value) {
    const std::string bad = report("democonfig", key.c_str());
    bool flag = false;
    int number = 0;
    if (key == "sound") {
      if (ScriptLoader::parseBool(value, flag)) {
        if (sink) sink->setSoundOn(flag);
      } else {
        loader.parseError(bad);
      }
    } else if (key == "developermode") {
      if (ScriptLoader::parseBool(value, flag)) {
        if (sink) sink->setDevMode(flag);
      } else {
        loader.parseError(bad);
      }
    } else if (key == "song") {
      // The song is opened as "data\\audio\\" + name: a name with a folder
      // in it (or "..") would read a file from anywhere.
      if (files::isPlainFileName(value)) {
        if (sink) sink->setSongName(value);
      } else {
        loader.parseError(script::formatReport(bad, value));
      }
    } else if (key == "endtime") {
      if (!ScriptLoader::parseInt(value, number)) {
        loader.parseError(bad);
        number = 100;
      }
      if (sink) sink->setEndTime(number);
    } else if (key == "jumptime") {
      if (!ScriptLoader::parseInt(value, number)) {
        loader.parseError(bad);
        number = 100;
      }
      if (sink) sink->setJumpTime(number);
    }
  });
}

void readTimelineBlock(ScriptLoader& loader, const Tokens&) {
  if (!loader.openBlock(openReport("timeline"))) return;
  ProductionSink* sink = sinkOf(loader);
  Tokens tokens;
  while (loader.nextLine(tokens, true)) {
    if (ScriptLoader::closesBlock(tokens)) return;
    if (tokens.empty()) {
      loader.parseError("syntax error");
      continue;
    }
    // scene start end priority; an entry with a bad number is still added,
    // the number reading 0.
    int start = 0, end = 0, priority = 0;
    if (!ScriptLoader::parseInt(tokenAt(tokens, 1), start)) {
      loader.parseError(report("timeline", "start"));
      start = 0;
    }
    if (!ScriptLoader::parseInt(tokenAt(tokens, 2), end)) {
      loader.parseError(report("timeline", "end"));
      end = 0;
    }
    if (!ScriptLoader::parseInt(tokenAt(tokens, 3), priority)) {
      loader.parseError(report("timeline", "priority"));
      priority = 0;
    }
    if (sink) sink->addTimelineEntry(tokens[0], start, end, priority);
    tokens.clear();
  }
}

void readBpmBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  Beat beat;
  // The beat is stored however the block ends, with the keys read so far.
  if (loader.openBlock(openReport("bpm"))) {
    readKnownKeys(loader, "bpm", [&](const std::string& key, const std::string& value) {
      bool read = true;
      if (key == "bpm") {
        read = ScriptLoader::parseFloat(value, beat.bpm);
      } else if (key == "offset") {
        read = ScriptLoader::parseInt(value, beat.offset);
      } else if (key == "beatsperbar") {
        read = ScriptLoader::parseInt(value, beat.beatsPerBar);
      }
      if (!read) loader.parseError(report("bpm", key.c_str()));
    });
  }
  SyncManager::instance().addBeat(header[1], beat);
}

void readTriggerBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  TriggerList list;
  // Collected first and sorted once: sorting after every line made long
  // lists take minutes.
  std::vector<Trigger> read;
  if (loader.openBlock(openReport("trigger"))) {
    Tokens tokens;
    while (loader.nextLine(tokens, true)) {
      if (ScriptLoader::closesBlock(tokens)) break;
      if (tokens.empty()) {
        loader.parseError("syntax error");
        continue;
      }
      // time length [power]: the power counts only on a line of exactly
      // three tokens. A trigger with a bad number is still added with 0.
      Trigger trigger;
      if (!ScriptLoader::parseInt(tokens[0], trigger.time)) {
        loader.parseError(report("trigger", "time"));
        trigger.time = 0;
      }
      if (tokens.size() == 3 && !ScriptLoader::parseFloat(tokens[2], trigger.power)) {
        loader.parseError(report("trigger", "power"));
        trigger.power = 0.0f;
      }
      if (!ScriptLoader::parseInt(tokenAt(tokens, 1), trigger.length)) {
        loader.parseError(report("trigger", "length"));
        trigger.length = 0;
      }
      read.push_back(trigger);
      tokens.clear();
    }
  }
  list.addAll(read);
  SyncManager::instance().addTriggerList(header[1], list);
}

void readEventBlock(ScriptLoader& loader, const Tokens& header) {
  if (!hasName(loader, header)) return;
  Event event;
  if (loader.openBlock(openReport("event"))) {
    readKnownKeys(loader, "event", [&](const std::string& key, const std::string& value) {
      int& field = key == "time" ? event.time : event.length;
      if (!ScriptLoader::parseInt(value, field)) loader.parseError(report("event", key.c_str()));
    });
  }
  SyncManager::instance().addEvent(header[1], event);
}
