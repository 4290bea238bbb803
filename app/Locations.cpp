#include "app/Locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "base/Files.h"
#include "base/Log.h"

// Set by the build from the install layout: the data folder as seen from
// the folder that holds the installed program.
#ifndef LH_DATA_FROM_BIN
#define LH_DATA_FROM_BIN "../share/lumenhaven/data"
#endif

namespace fs = std::filesystem;

namespace {

// A production's data folder is known by its script. The name is matched
// as every data file is (without regard to case), and any kind of entry
// counts: a script that is a folder or cannot be read is reported by the
// script reader, from the folder the user meant.
bool holdsScript(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  return fs::exists(fs::symlink_status(files::resolvePath((folder / "script.txt").string()), ec));
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// $XDG_STATE_HOME/lumenhaven/log.txt; a relative XDG_STATE_HOME is ignored,
// as the base directory rules ask. Empty when there is no home either.
std::string stateLogPath(const MachineFacts& facts) {
  fs::path base;
  if (!facts.stateHome.empty() && facts.stateHome[0] == '/') {
    base = facts.stateHome;
  } else if (!facts.home.empty() && facts.home[0] == '/') {
    base = fs::path(facts.home) / ".local" / "state";
  } else {
    return "";
  }
  return (base / "lumenhaven" / "log.txt").lexically_normal().string();
}

// Creates `folder` and any missing parents, private to the user as the
// state folder should be. False with the system's reason.
bool makeFolders(const fs::path& folder, std::string& problem) {
  fs::path built;
  for (const fs::path& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
    problem = "cannot create " + built.string() + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    problem = folder.string() + " is not a folder";
    return false;
  }
  return true;
}

// The state folder holds the log of this user only: a folder that is a
// link, or that another user owns (who could swap log.txt for a link to a
// file of ours), is not written to.
bool isOwnFolder(const fs::path& folder, std::string& problem) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    problem = "cannot read " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    problem = "the state folder " + folder.string() + " is a symbolic link";
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    problem = "the state folder " + folder.string() + " belongs to another user (uid " +
              std::to_string(info.st_uid) + ")";
    return false;
  }
  return true;
}

}  // namespace

MachineFacts machineFacts() {
  MachineFacts facts;
  std::error_code ec;
  facts.workingFolder = fs::current_path(ec).string();
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) facts.executable = executable.string();
  if (const char* value = std::getenv("XDG_STATE_HOME")) facts.stateHome = value;
  if (const char* value = std::getenv("HOME"); value && *value) {
    facts.home = value;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      facts.home = found->pw_dir;
  }
  facts.writable = [](const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; };
  return facts;
}

std::string installedDataFolder(const std::string& executable) {
  return (fs::path(executable).parent_path() / LH_DATA_FROM_BIN).lexically_normal().string();
}

Locations findLocations(const std::string& dataOption, const MachineFacts& facts) {
  Locations out;
  const fs::path cwd = facts.workingFolder;
  fs::path data;  // stays empty for ./data and for nothing found: read ./data
  bool installed = false;

  if (!dataOption.empty()) {
    fs::path given = fs::path(dataOption).is_relative() ? cwd / dataOption : fs::path(dataOption);
    given = given.lexically_normal();
    if (!given.has_filename() && given.has_relative_path()) given = given.parent_path();  // "dir/" -> "dir"
    std::error_code ec;
    const fs::file_status status = fs::status(given, ec);
    if (!fs::exists(status)) {
      out.error = "--data " + dataOption + ": no such folder";
    } else if (!fs::is_directory(status)) {
      out.error = "--data " + dataOption + ": not a folder";
    } else if (!holdsScript(given)) {
      out.error = "--data " + dataOption + ": no script.txt in it";
    }
    if (!out.error.empty()) return out;
    data = given;
  } else if (holdsScript(cwd / "data")) {
    // The working directory's own production, read as it always was.
  } else if (!facts.executable.empty() && holdsScript(installedDataFolder(facts.executable))) {
    data = installedDataFolder(facts.executable);
    installed = true;
  }
  out.dataFolder = data.string();

  const fs::path production = data.empty() ? cwd : data.parent_path();
  if (!installed && facts.writable && facts.writable(production.string())) {
    out.logInWorkingFolder = sameFolder(production, cwd);
    out.logPath = out.logInWorkingFolder ? "log.txt" : (production / "log.txt").string();
  } else {
    out.logInWorkingFolder = false;
    out.logPath = stateLogPath(facts);
  }
  return out;
}

bool openLog(const Locations& locations) {
  const std::string& path = locations.logPath;
  if (path.empty()) {
    std::cerr << "lumenhaven: no folder for the log (neither XDG_STATE_HOME nor HOME is set); running without a log"
              << std::endl;
    return false;
  }
  if (!locations.logInWorkingFolder) {
    std::string problem;
    if (!makeFolders(fs::path(path).parent_path(), problem) ||
        !isOwnFolder(fs::path(path).parent_path(), problem)) {
      std::cerr << "lumenhaven: cannot write the log " << path << ": " << problem << "; running without a log"
                << std::endl;
      return false;
    }
  }
  if (!logging::open(path)) return false;
  if (!locations.logInWorkingFolder) std::cerr << "lumenhaven: writing the log to " << path << std::endl;
  return true;
}
