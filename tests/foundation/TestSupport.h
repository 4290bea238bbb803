/*
 * Each helper sets something up in its constructor and undoes it in its destructor. CapturedLog
 * sends the log to a string stream, FakeClock makes platform time read a field, and TempFolder
 * makes a fresh folder under /tmp and later removes it with all its contents.
 */
#pragma once
// Small helpers shared by the foundation tests: a captured log, a fake
// millisecond clock, and a temporary working folder.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/Platform.h"
#include "shell/logic/Log.h"

class CapturedLog {
 public:
  CapturedLog() { logging::redirect(&stream_); }
  ~CapturedLog() { logging::redirect(nullptr); }
  std::string text() const { return stream_.str(); }
  void clear() { stream_.str(""); }

 private:
  std::ostringstream stream_;
};

class FakeClock {
 public:
  // The time source reads now on every call, so a test moves time by assigning to now; the lambda
  // captures this, so the clock must stay alive while anything reads time.
  FakeClock() { platform::setTimeSource([this] { return now; }); }
  ~FakeClock() { platform::setTimeSource(nullptr); }
  uint32_t now = 100000;
};

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/lh-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in the array itself and returns that array, which becomes the
    // folder path.
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};
