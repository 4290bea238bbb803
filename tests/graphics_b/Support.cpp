/*
 * CapturedLog counts matches in its captured log text. TempFolder makes a unique directory under
 * /tmp and removes it, with its contents, on destruction. WorkingDirectory switches the current
 * directory and switches back on destruction.
 */
#include "Support.h"

#include <cstdlib>
#include <fstream>

int CapturedLog::count(const std::string& part) const {
  const std::string all = text();
  int n = 0;
  // Each search resumes after the end of the last match, so matches never overlap: "aa" in "aaaa"
  // counts 2.
  for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++n;
  return n;
}

TempFolder::TempFolder() {
  char pattern[] = "/tmp/lh-gfx-XXXXXX";
  path_ = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}
