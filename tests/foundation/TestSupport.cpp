/*
 * Writes content to a file under the temporary folder, first creating any missing parent folders,
 * and replaces whatever the file held before.
 */
#include "TestSupport.h"

#include <fstream>

void TempFolder::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}
