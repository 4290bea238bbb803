/*
 * Creates a unique folder under /tmp, writes files into it and removes it with its contents. A
 * second guard switches the working directory for a scope. Each destructor uses the error_code
 * overloads, so cleanup never throws.
 */
#include "TempFolder.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>


namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // Without a folder every later write would land in the working directory.
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  path_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempFolder::write(const std::string& relative, const std::string& content) const {
  const fs::path file = path_ / relative;
  // For a plain file name, the parent is the folder itself, which already exists.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
  return file.string();
}

// The old directory is read before switching, so the destructor can go back to it.
WorkingDirectory::WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }

WorkingDirectory::~WorkingDirectory() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}
