#pragma once
// ReloadReport: the problems a reload ran into, shown on screen for a few
// seconds so an author sees them without opening log.txt.
//
// Use: begin() when a reload starts; frameDone(now) once per frame after
// drawing; lines(now) for the debug text. From begin() to the end of that
// frame the report listens to the log and keeps the entries that are
// script errors or names that were looked up and not found (isProblem):
// the reload itself reports the script's errors, and the frame's first
// update and draw report the names the scenes no longer find. The lines
// stay for kShowMs after that frame.
//
// What it does NOT do: change the log, or keep a report once another
// reload begins (the newest reload's problems replace it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ReloadReport {
 public:
  static constexpr std::int64_t kShowMs = 5000;
  // More problems than this end in one "... and N more in log.txt" line.
  static constexpr std::size_t kMaxLines = 8;

  ReloadReport() = default;
  ~ReloadReport();
  ReloadReport(const ReloadReport&) = delete;
  ReloadReport& operator=(const ReloadReport&) = delete;

  void begin();
  void frameDone(std::int64_t nowMs);
  std::vector<std::string> lines(std::int64_t nowMs) const;
  bool listening() const { return listening_; }

  // True for a log entry that reports a script error or a missing name.
  static bool isProblem(const std::string& entry);

 private:
  void stopListening();

  bool listening_ = false;
  std::vector<std::string> problems_;
  std::size_t total_ = 0;  // problems seen, kept or not
  std::int64_t shownUntil_ = 0;
  bool timed_ = false;     // shownUntil_ is set
};
