#pragma once
// Shared by the spline tests: the log read back as messages, and a scratch
// folder that becomes the working folder, so "data\splines\" lands in it.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/logic/Log.h"

class SplineLog {
 public:
  SplineLog() {
    logging::setClock([] { return std::time_t(0); });
    logging::redirect(&stream_);
  }
  ~SplineLog() {
    logging::redirect(nullptr);
    logging::setClock(nullptr);
  }
  SplineLog(const SplineLog&) = delete;
  SplineLog& operator=(const SplineLog&) = delete;

  // Every entry with the fixed "1970-01-01 00:00:00     " prefix removed.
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
  void clear() { stream_.str(""); }

 private:
  std::ostringstream stream_;
};

// A fresh folder that is the working folder while the object lives.
class SplineScratch {
 public:
  SplineScratch() : previous_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/lh-splines-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::current_path(path_);
  }
  ~SplineScratch() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SplineScratch(const SplineScratch&) = delete;
  SplineScratch& operator=(const SplineScratch&) = delete;

  std::filesystem::path splineFile(const std::string& name) const {
    return path_ / "data" / "splines" / (name + ".txt");
  }
  void write(const std::string& name, const std::string& content) const {
    const auto file = splineFile(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const { return readFile(splineFile(name)); }
  static std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Names of everything in the spline folder.
  std::vector<std::string> folderListing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_ / "data" / "splines", ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
