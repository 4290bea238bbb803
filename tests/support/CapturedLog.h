#pragma once
// The log captured into memory for one test, read back whole, as lines or
// as entries. With a fixed time every entry carries the same known prefix,
// so messages can be compared byte for byte without it.

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

class CapturedLog {
 public:
  // Entries are stamped with the real time.
  CapturedLog();
  // Every entry is stamped with this time.
  explicit CapturedLog(std::time_t fixedTime);
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string text() const { return stream_.str(); }
  void clear() { stream_.str(""); }
  bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }
  // How often a piece of text occurs (without overlaps).
  int occurrences(const std::string& piece) const;

  // With a fixed time: the messages of the entries, without prefix or final
  // line break; an entry of several lines stays one message.
  std::vector<std::string> entries() const;
  bool hasEntry(const std::string& message) const { return entryCount(message) > 0; }
  int entryCount(const std::string& message) const;

  // With a fixed time: every line, with the prefix removed where it has one.
  std::vector<std::string> messages() const;
  bool hasLine(const std::string& message) const;

 private:
  std::ostringstream stream_;
  std::string prefix_;  // empty with the real time
  bool fixedClock_ = false;
};
