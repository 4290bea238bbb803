#pragma once
// ReloadOnSave: in developer mode a file saved in an editor takes effect
// without a key press. The frame loop makes one when the script turns
// developer mode on, and calls it once per frame.
//
// It watches the script's folder, data/shaders and data/graphics (the
// folders the script reader and the managers read, as the file system names
// them). Once a save has settled: the script does what F1 does, a shader
// file reloads the shaders (a pair that no longer builds keeps its last
// working program), a picture is decoded and uploaded again under its name.
// Each reload writes one log line naming the files that caused it ("reload:
// data/shaders/glow.fs changed"). The debug text shows the shaders that do
// not build, until they do, and what the last reload reported (ReloadReport).
//
// Watching goes on whatever happens to the folders (FileWatcher): a folder
// that goes is watched again when it is back, and what it then holds is
// reloaded; the folders not watched are listed in the debug text with the
// reason, and every change in the watching is a log line.
//
// What it does NOT do: act on a file that is gone when its change settles
// (a delete is not an error until the file is needed; a delete followed by
// a create is one save), or reload meshes, fonts, splines or the music.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ReloadReport.h"
#include "platform/FileWatcher.h"

class DebugOverlay;
namespace democore {
class Demo;
}

// What a saved file is to the program.
enum class SavedKind { Other, Script, Shader, Picture };

struct WatchedPaths {
  std::string script;    // the script file
  std::string shaders;   // folders, without a trailing '/'
  std::string graphics;

  // The script at scriptPath and the managers' folders, each as the file
  // system names it (found without regard to case, as files are opened).
  static WatchedPaths of(const std::string& scriptPath);
  std::string scriptFolder() const;
};

// Which reload a change of this path (folder + '/' + name, as the watcher
// reports it) calls for: the script file itself; a file of the shader
// folder that the shader listing takes ("*.vs*", "*.fs*"); a png or jpg of
// the graphics folder. Names are compared without regard to case.
SavedKind classifySaved(const std::string& path, const WatchedPaths& paths);

class ReloadOnSave {
 public:
  // Starts watching and logs which files and folders are watched, or why a
  // folder cannot be. demo may be null (then a saved script is ignored).
  ReloadOnSave(democore::Demo* demo, const WatchedPaths& paths);

  // Reloads what was saved and has settled by nowMs (a monotonic clock in
  // ms); returns the number of reloads.
  int poll(std::int64_t nowMs);
  // After the frame is drawn: ends the report's listening and adds the
  // shaders' build errors and the report's lines to the debug text.
  void frameDone(DebugOverlay& overlay, std::int64_t nowMs);

  ReloadReport& report() { return report_; }
  const platform::FileWatcher& watcher() const { return watcher_; }

  // The monotonic clock poll and frameDone are given in the program.
  static std::int64_t nowMs();

 private:
  democore::Demo* demo_;
  WatchedPaths paths_;
  platform::FileWatcher watcher_;
  ReloadReport report_;
};
