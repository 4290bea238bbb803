#pragma once
// Temporary folders for tests: a fresh folder under /tmp removed with all
// it holds, a guard that makes a folder the working directory for its
// lifetime, and the two together. Tests must not depend on the folder
// they were started in, so anything that reads relative paths uses these.

#include <filesystem>
#include <string>

// A fresh folder /tmp/<prefix>-XXXXXX, removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "lh-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a file below the folder, as text.
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }
  // Writes a file below the folder (making its folders) and returns its path.
  std::string write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// Makes a folder the working directory while the object lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// A fresh temporary folder that is the working directory while it lives;
// the previous one is restored before the folder is removed.
class TempWorkFolder : public TempFolder {
 public:
  explicit TempWorkFolder(const std::string& prefix = "lh-test") : TempFolder(prefix), cwd_(path()) {}

 private:
  WorkingDirectory cwd_;
};
