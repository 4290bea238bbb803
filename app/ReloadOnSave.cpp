/*
 * Turns the file watcher's reports of changed paths into reloads. WatchedPaths::of resolves the
 * script file and the shader and graphics folders once, and classifySaved compares each changed
 * path's folder exactly and its name without regard to case to choose a reload. The constructor
 * watches the three folders. poll, once per frame, sorts the settled changes, opens one report
 * when anything is reloaded or refused, and runs one script-or-shader reload plus one reload per
 * picture. frameDone, after drawing, closes the report's listening and passes watcher problems,
 * shader build errors and report lines to the debug overlay.
 */
#include "app/ReloadOnSave.h"

#include <chrono>
#include <filesystem>

#include "app/Demo.h"
#include "base/Files.h"
#include "base/Log.h"
#include "render/DebugOverlay.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "script/SyncScriptWriter.h"

namespace {

// Trailing slashes are dropped so a folder compares equal to folderOf of a file inside it, e.g.
// "data/shaders/" becomes "data/shaders"; a lone "/" is kept.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A path without a slash lies in "."; "/x" gives "/" rather than an empty string.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts ", " between entries, e.g. {"a", "b"} gives "a, b"; no entries give "".
std::string joined(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
  return text;
}

// The error_code overload turns a failed query into false instead of an exception.
bool isPlainFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

WatchedPaths WatchedPaths::of(const std::string& scriptPath) {
  WatchedPaths paths;
  paths.script = files::resolvePath(scriptPath);
  paths.shaders = withoutTrailingSlash(files::resolvePath(ShaderManager::kFolder));
  paths.graphics = withoutTrailingSlash(files::resolvePath(TextureManager::kGraphicsFolder));
  return paths;
}

std::string WatchedPaths::scriptFolder() const { return folderOf(script); }

SavedKind classifySaved(const std::string& path, const WatchedPaths& paths) {
  const std::string folder = folderOf(path);
  const std::string name = files::toLower(nameOf(path));
  // Folders compare exactly as resolved; only the names are lower-cased first.
  if (folder == paths.scriptFolder() && name == files::toLower(nameOf(paths.script))) return SavedKind::Script;
  if (folder == paths.shaders && (files::wildcardMatch("*.vs*", name) || files::wildcardMatch("*.fs*", name))) {
    return SavedKind::Shader;
  }
  // The last three characters of the lower-cased name decide, e.g. "Sky.PNG" gives "png"; names
  // shorter than three are Other.
  if (folder == paths.graphics && name.size() >= 3) {
    const std::string extension = name.substr(name.size() - 3);
    if (extension == "png" || extension == "jpg") return SavedKind::Picture;
  }
  return SavedKind::Other;
}

ReloadOnSave::ReloadOnSave(democore::Demo* demo, const WatchedPaths& paths) : demo_(demo), paths_(paths) {
  bool watching = true;
  // Every folder is tried even after one fails, so each failure gets its own log line; the summary
  // line is written only when all three are watched.
  for (const std::string& folder : {paths_.scriptFolder(), paths_.shaders, paths_.graphics}) {
    std::string problem;
    if (!watcher_.watchFolder(folder, &problem)) {
      logEntry("cannot watch ", folder, " for saves: ", problem);
      watching = false;
    }
  }
  if (watching) logEntry("watching ", paths_.script, ", ", paths_.shaders, " and ", paths_.graphics, " for saves");
}

// steady_clock never goes back, so settling times stay right when the wall clock is changed.
std::int64_t ReloadOnSave::nowMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

int ReloadOnSave::poll(std::int64_t nowMs) {
  std::vector<std::string> scripts;
  std::vector<std::string> shaders;
  std::vector<std::string> pictures;
  const std::vector<std::string> changed = watcher_.poll(nowMs);
  // Watching that stopped or started again is said in the log; the folders
  // not watched stay in the debug text (frameDone).
  for (const std::string& note : watcher_.takeNotes()) logEntry(note);
  std::vector<std::string> refused;
  for (const std::string& path : changed) {
    const SavedKind kind = classifySaved(path, paths_);
    if (kind == SavedKind::Other) continue;
    if (!isPlainFile(path)) {
      // A file that is gone stays as it was loaded until it is needed
      // again; one that is there but no regular file (a FIFO, a device, a
      // folder) is said, since it will not be read.
      std::error_code ec;
      // symlink_status does not follow links, so a dangling link counts as present and is refused
      // rather than passed over.
      if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        refused.push_back("cannot reload " + path + ": not a regular file; keeping what was loaded");
      }
      continue;
    }
    // The music view's own save of its sync edits is already in memory.
    if (kind == SavedKind::Script && demo_ && !syncscript::isOwnSave(path)) scripts.push_back(path);
    if (kind == SavedKind::Shader) shaders.push_back(path);
    if (kind == SavedKind::Picture) pictures.push_back(path);
  }

  // One report for everything this poll reloads.
  if (!scripts.empty() || !shaders.empty() || !pictures.empty() || !refused.empty()) report_.begin();
  for (const std::string& line : refused) logEntry(line);
  int reloads = 0;
  // However many script and shader files changed in this poll, they cause one reload and count as
  // one.
  if (!scripts.empty() || !shaders.empty()) {
    // The script's reload reloads the shaders as well: one reload for both.
    std::vector<std::string> causes = scripts;
    causes.insert(causes.end(), shaders.begin(), shaders.end());
    logEntry("reload: ", joined(causes), " changed");
    if (!scripts.empty()) {
      syncscript::forgetOwnSave();
      demo_->reloadScript();
    } else {
      ShaderManager::instance().reloadShaders();
    }
    ++reloads;
  }
  for (const std::string& path : pictures) {
    logEntry("reload: ", path, " changed");
    // Textures are looked up by the lower-cased file name alone, e.g. "data/graphics/Sky.png"
    // reloads "sky.png".
    if (!TextureManager::instance().reloadImage(files::toLower(nameOf(path)))) {
      logEntry("cannot reload picture ", path, ": it could not be read or decoded (see log.txt); the texture stays as it was");
    }
    ++reloads;
  }
  return reloads;
}

void ReloadOnSave::frameDone(DebugOverlay& overlay, std::int64_t nowMs) {
  // This runs before report_.lines so a reload begun this frame stops listening and starts its
  // kShowMs display now.
  report_.frameDone(nowMs);
  for (const std::string& line : watcher_.problems()) overlay.addLine(line);
  for (const auto& entry : ShaderManager::instance().buildErrors()) overlay.addLine(entry.second);
  for (const std::string& line : report_.lines(nowMs)) overlay.addLine(line);
}
