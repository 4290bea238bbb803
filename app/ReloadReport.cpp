#include "app/ReloadReport.h"

#include <algorithm>

#include "base/Log.h"

namespace {

bool startsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The log texts of the script reader and of the managers' failed lookups.
const char* const kProblemStarts[] = {
    "!! parse error",                               // the script reader, with the line
    "!! parse warning",                             // a number read only in part
    "cannot open script file ",                     // the script itself is gone
    "cannot reload ",                               // a file that was not taken, and why
    "Cannot find ",                                 // shader, uniform, attrib, font, mesh, material, triggers, event
    "cannot find spline ",
    "error! Trying to fetch scene ",                // a timeline entry of an unknown scene
    "TextureManager::bindTextureFBO - can't find ",
};

std::string withoutLineBreaks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

ReloadReport::~ReloadReport() { stopListening(); }

bool ReloadReport::isProblem(const std::string& entry) {
  for (const char* start : kProblemStarts) {
    if (startsWith(entry, start)) return true;
  }
  // A saved script that was not applied names itself in the middle.
  if (startsWith(entry, "script ") && entry.find(" has a new parse error") != std::string::npos) return true;
  // Parameters and textures name what was asked for in the middle.
  if (startsWith(entry, "trying to get ") && endsWith(entry, "though it doesn't exist!")) return true;
  return startsWith(entry, "trying to bind texture ") && endsWith(entry, "that does not exist!");
}

void ReloadReport::begin() {
  problems_.clear();
  total_ = 0;
  timed_ = false;
  if (listening_) return;
  listening_ = true;
  logging::setListener([this](const std::string& entry) {
    if (!isProblem(entry)) return;
    const std::string line = withoutLineBreaks(entry);
    if (std::find(problems_.begin(), problems_.end(), line) != problems_.end()) return;
    ++total_;
    if (problems_.size() < kMaxLines) problems_.push_back(line);
  });
}

void ReloadReport::stopListening() {
  if (!listening_) return;
  logging::setListener(nullptr);
  listening_ = false;
}

void ReloadReport::frameDone(std::int64_t nowMs) {
  if (!listening_) return;
  stopListening();
  shownUntil_ = nowMs + kShowMs;
  timed_ = true;
}

std::vector<std::string> ReloadReport::lines(std::int64_t nowMs) const {
  if (timed_ && nowMs >= shownUntil_) return {};
  std::vector<std::string> out = problems_;
  if (total_ > problems_.size()) {
    out.push_back("... and " + std::to_string(total_ - problems_.size()) + " more in log.txt");
  }
  return out;
}
