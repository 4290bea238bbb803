#pragma once
// The log: one text file, "log.txt", replaced at every run. Every entry is a
// UTC date-time prefix, the message and a line break, flushed at once so the
// file is complete up to the last entry even after a crash.
//
// All entries go through logEntry (or logRaw for the few lines written
// without the prefix); nothing else writes to the log stream.

#include <ctime>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace logging {

// Opens (truncating) the log file. Until then, and when it cannot be
// opened, entries are dropped; a log that cannot be written (a read-only
// folder, a folder or FIFO in its place) is reported once on standard error
// and open returns false.
bool open(const std::string& path);
// Sends entries to another stream instead (tests); nullptr goes back to the file.
void redirect(std::ostream* stream);
// Replaces the wall clock used for the prefix (tests); empty restores it.
void setClock(std::function<std::time_t()> clock);
// Mirrors every entry to standard error as well (for runs without a screen).
void setEcho(bool echo);
// Hands the message of every entry (not the lines without prefix) to a
// listener as well, whether or not a log file is open; empty removes it.
void setListener(std::function<void(const std::string&)> listener);

// "YYYY-MM-DD HH:MM:SS" and five spaces, from a UTC calendar time.
std::string prefix(const std::tm& utc);

void writeEntry(const std::string& message);
void writeRaw(const std::string& line);

}  // namespace logging

// Writes one log entry made of its arguments, each streamed as the log
// stream would (integers in decimal, floats in the default format).
template <typename... Args>
void logEntry(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  logging::writeEntry(text.str());
}

// A log line without the date-time prefix.
template <typename... Args>
void logRaw(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  logging::writeRaw(text.str());
}
