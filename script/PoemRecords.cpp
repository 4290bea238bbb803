#include "script/PoemRecords.h"

#include "base/Files.h"
#include "base/Log.h"

const char* const Poem::kFolder = "data\\poems\\";

bool Poem::readText() {
  const std::string path = kFolder + filename;
  logEntry("reading text ", path);
  lines.clear();
  // A poem names a file inside the poem folder; a name that walks out of it
  // could point the reader anywhere, so it is refused.
  if (!files::isPlainFileName(filename)) {
    logEntry("poem file name is not a plain file name: ", filename);
    return false;
  }
  return readLines(path, lines, false);
}
