#pragma once
// Helpers shared by the graphics tests: a captured log, a temporary folder
// that can also serve as the working directory, and a line counter for logs.

#include <filesystem>
#include <sstream>
#include <string>

#include "shell/logic/Log.h"

class CapturedLog {
 public:
  CapturedLog() { logging::redirect(&stream_); }
  ~CapturedLog() { logging::redirect(nullptr); }
  std::string text() const { return stream_.str(); }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  // How often a piece of text occurs in the log.
  int count(const std::string& part) const;
  void clear() { stream_.str(""); }

 private:
  std::ostringstream stream_;
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// Makes a folder the working directory for the lifetime of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path);
  ~WorkingDirectory();

 private:
  std::filesystem::path previous_;
};
