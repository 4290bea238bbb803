/*
 * Redirects logging into an in-memory stream while the object lives and reads it back. The
 * fixed-time constructor also stores the prefix that time yields, which entries() and messages()
 * use to find where entries start and what to strip.
 */
#include "CapturedLog.h"

#include <algorithm>

#include "base/Log.h"

CapturedLog::CapturedLog() { logging::redirect(&stream_); }

CapturedLog::CapturedLog(std::time_t fixedTime) : fixedClock_(true) {
  std::tm utc{};
  // The prefix is built from the UTC broken-down time, so the local time zone does not change it.
  gmtime_r(&fixedTime, &utc);
  prefix_ = logging::prefix(utc);
  logging::setClock([fixedTime] { return fixedTime; });
  logging::redirect(&stream_);
}

CapturedLog::~CapturedLog() {
  logging::redirect(nullptr);
  // Only the fixed-time constructor installed a clock, so only that case removes one.
  if (fixedClock_) logging::setClock(nullptr);
}

int CapturedLog::occurrences(const std::string& piece) const {
  const std::string all = text();
  int n = 0;
  // Searching again past the whole match keeps the count non-overlapping: "aa" in "aaaa" counts 2.
  for (std::size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + piece.size())) ++n;
  return n;
}

std::vector<std::string> CapturedLog::entries() const {
  const std::string all = stream_.str();
  std::vector<std::string> out;
  size_t at = 0;
  // Stops at the first text that lacks the prefix. An entry runs up to the line break before the
  // next prefix: with prefix "P " the text "P a\nb\nP c\n" gives "a\nb" and "c".
  while (at < all.size() && all.compare(at, prefix_.size(), prefix_) == 0) {
    const size_t start = at + prefix_.size();
    const size_t next = all.find("\n" + prefix_, start);
    const size_t end = next == std::string::npos ? all.size() : next + 1;
    std::string message = all.substr(start, end - start);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    out.push_back(message);
    at = end;
  }
  return out;
}

int CapturedLog::entryCount(const std::string& message) const {
  const std::vector<std::string> all = entries();
  return static_cast<int>(std::count(all.begin(), all.end(), message));
}

std::vector<std::string> CapturedLog::messages() const {
  std::vector<std::string> out;
  std::istringstream in(stream_.str());
  std::string line;
  while (std::getline(in, line)) {
    if (!prefix_.empty() && line.compare(0, prefix_.size(), prefix_) == 0) line.erase(0, prefix_.size());
    out.push_back(line);
  }
  return out;
}

bool CapturedLog::hasLine(const std::string& message) const {
  const std::vector<std::string> all = messages();
  return std::find(all.begin(), all.end(), message) != all.end();
}
