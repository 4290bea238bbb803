#pragma once
// Shared by the script tests: a script run through a fresh loader from a
// scratch folder, with its log read back as messages (the date-time prefix
// removed) and its parse errors.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CapturedLog.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"

#include "app/Demo.h"
#include "sync/SyncManager.h"
#include "script/Params.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"

// Runs the script text through a fresh loader with the given production,
// from a file in a scratch folder. Params and SyncManager start empty.
class ScriptRun {
 public:
  ScriptRun() {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
  }
  ~ScriptRun() {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
  }
  void load(const std::string& script, democore::DemoContext* production) {
    path = folder.write("script.txt", script);
    EngineScriptSinks sinks(DemoSystem::instance(), production);
    ScriptLoader loader(sinks);
    loader.load(path, production);
  }
  // The parse errors only, as "line: message".
  std::vector<std::string> errors() const {
    static const std::string kHead = "!! parse error on line(";
    std::vector<std::string> out;
    for (const std::string& m : log.messages()) {
      if (m.compare(0, kHead.size(), kHead) != 0) continue;
      const size_t close = m.find(") : ");
      out.push_back(m.substr(kHead.size(), close - kHead.size()) + ": " + m.substr(close + 4));
    }
    return out;
  }

  TempFolder folder{"lh-script"};
  CapturedLog log{0};
  std::string path;
};
