#pragma once
// Shared by the script tests: a captured log read back as messages (the
// date-time prefix removed), and a temporary folder for script files.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/logic/Log.h"

class CapturedLog {
 public:
  CapturedLog() {
    logging::setClock([] { return std::time_t(0); });
    logging::redirect(&stream_);
  }
  ~CapturedLog() {
    logging::redirect(nullptr);
    logging::setClock(nullptr);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // Every line with the fixed "1970-01-01 00:00:00     " prefix removed.
  std::vector<std::string> messages() const {
    static const std::string kPrefix = "1970-01-01 00:00:00     ";
    std::vector<std::string> out;
    std::istringstream in(stream_.str());
    std::string line;
    while (std::getline(in, line)) {
      if (line.compare(0, kPrefix.size(), kPrefix) == 0) line.erase(0, kPrefix.size());
      out.push_back(line);
    }
    return out;
  }
  bool has(const std::string& message) const {
    const auto all = messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }
  bool mentions(const std::string& text) const {
    return stream_.str().find(text) != std::string::npos;
  }
  std::string text() const { return stream_.str(); }
  void clear() { stream_.str(""); }

 private:
  std::ostringstream stream_;
};

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/lh-script-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes a file (binary, so the bytes are exactly as given) and returns its path.
  std::string write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file.string();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

#include <unistd.h>

#include "core/Demo.h"
#include "core/logic/SyncManager.h"
#include "script/Params.h"
#include "script/ScriptLoader.h"

// A demo production (type 1) without dialog, window or music, so the
// script's timeline and end time have somewhere to go.
class ScriptDemo : public democore::Demo {
 public:
  ScriptDemo() : Demo(1, NoStartup{}) {}
};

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
    ScriptLoader loader;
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

  ScratchFolder folder;
  CapturedLog log;
  std::string path;
};

// Changes the working folder for the life of the object.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};
