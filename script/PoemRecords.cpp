#include "script/PoemRecords.h"

#include "platform/Files.h"
#include "shell/logic/Log.h"

const char* const Poem::kFolder = "data\\poems\\";

bool Poem::readText() {
  const std::string path = kFolder + filename;
  logEntry("reading text ", path);
  lines.clear();
  return readLines(path, lines, false);
}
