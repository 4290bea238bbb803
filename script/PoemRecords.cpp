#include "script/PoemRecords.h"

#include "platform/Files.h"
#include "shell/logic/Log.h"

const char* const Poem::kFolder = "data\\poems\\";

namespace {
// A poem names a file inside the poem folder. A name that walks out of it
// (a separator or "..") could point the reader anywhere, a device that never
// ends included, so it is refused.
bool plainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}
}  // namespace

bool Poem::readText() {
  const std::string path = kFolder + filename;
  logEntry("reading text ", path);
  lines.clear();
  if (!plainFileName(filename)) {
    logEntry("poem file name is not a plain file name: ", filename);
    return false;
  }
  return readLines(path, lines, false);
}
