#pragma once
// Helpers of the authoring tests that talk to a running program: counting a
// text in its log, waiting for a count with a deadline, and saving a file as
// an editor does.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/LiveProgram.h"
#include "support/TextFiles.h"

namespace authoringtest {

inline int occurrences(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// Waits until the log holds `piece` at least `count` times.
inline bool waitForCount(const LiveProgram& program, const std::string& piece, int count, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (occurrences(program.logText(), piece) >= count) return true;
    sleepMs(100);
  }
  return occurrences(program.logText(), piece) >= count;
}

// Saved as an editor that writes a temporary and renames it over the file.
inline void save(const std::filesystem::path& file, const std::string& bytes) {
  const std::filesystem::path part = file.parent_path() / ("." + file.filename().string() + ".part");
  writeFile(part, bytes);
  std::filesystem::rename(part, file);
}

}  // namespace authoringtest
