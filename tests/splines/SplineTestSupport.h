#pragma once
// Shared by the spline tests: a scratch folder that becomes the working
// folder, so "data\splines\" lands in it, with the spline files in it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

// A fresh folder that is the working folder while the object lives.
class SplineScratch : public TempWorkFolder {
 public:
  SplineScratch() : TempWorkFolder("lh-splines") {}

  std::filesystem::path splineFile(const std::string& name) const {
    return path() / "data" / "splines" / (name + ".txt");
  }
  void write(const std::string& name, const std::string& content) const {
    const auto file = splineFile(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const { return readFile(splineFile(name)); }
  // Names of everything in the spline folder.
  std::vector<std::string> folderListing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path() / "data" / "splines", ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};
