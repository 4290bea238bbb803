#pragma once
// GuiHost: what the developer GUI asks of the program it runs in: the demo
// clock and its marks, the production's timeline, the window's size, mouse
// and keys (the InputSource half), the music, and the spline and script
// files. The program hands one to startGUI, which gives it to the GUI
// manager; the windows ask the manager's host every frame, so nothing they
// show is kept from an earlier frame.
//
// What it does NOT cover: the sync data, the spline registry and the render
// counters. The program hands those to the GUI manager when it creates it
// (gui/GUIManager.h); the GUI looks nothing up by itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/GUIInput.h"
#include "sync/SyncEdit.h"

namespace demomath {
class Spline;
}

namespace demogui {

// One entry of the production's timeline, as the GUI shows it.
struct GuiTimelineEntry {
  std::string sceneName;
  int start = 0;
  int end = 0;
};

// The production's own end time and its timeline entries by start time.
struct GuiTimeline {
  int endTime = 0;
  std::vector<GuiTimelineEntry> entries;
};

// The music as the music view's waveform reads it: the first channel,
// frame 0 heard at demo time 0. The music is decoded in the background, so
// only the first `decoded` frames hold their samples yet.
struct GuiMusic {
  int id = 0;  // 0: no music; another value whenever other music is loaded
  int sampleRate = 0;
  int64_t frames = 0;
  int64_t decoded = 0;
};

class GuiHost : public InputSource {
 public:
  // The demo clock in milliseconds, and the frame rate.
  virtual int time() = 0;
  // The clock runs (not paused); a paused clock may still move when the
  // arrow keys step it, which is no playing. A host without a pause plays.
  virtual bool playing() { return true; }
  virtual float fps() = 0;
  // The jump time, and the program's demo end (which is not the
  // production's own end time).
  virtual int jumpTime() = 0;
  virtual int demoEnd() = 0;
  // A copy of the production's timeline; none for a production without
  // one (the poem disk).
  virtual std::optional<GuiTimeline> timeline() = 0;
  // The window's width; its height is InputSource::windowHeight.
  virtual int windowWidth() = 0;

  // The music, and `count` samples of its first channel from frame `first`
  // on, in -1..1; frames outside the music or not decoded yet read as 0.
  virtual GuiMusic music() = 0;
  virtual void musicSamples(int64_t first, int count, float* out) = 0;
  // Moves the demo time to `ms`: the music and the clock together, as the
  // arrow keys move them.
  virtual void seekTo(int ms) = 0;

  // Spline files, by spline name. Only names that stay plain file names in
  // the spline folder are allowed; the path is the one the log and the
  // messages show. loadSpline appends the file's points to the spline and
  // is false when the file could not be read or the name is refused;
  // saveSpline replaces the file of the spline's name and is false when it
  // could not be written or the name is refused.
  virtual bool isSplineNameAllowed(const std::string& name) = 0;
  virtual std::string splineFilePath(const std::string& name) = 0;
  virtual bool loadSpline(const std::string& name, demomath::Spline* spline) = 0;
  virtual bool saveSpline(const demomath::Spline& spline) = 0;

  // The music view's sync edits, written into the production's script
  // where its blocks stand, or, with `unsavedCopy`, into a copy beside it
  // (the script's name + ".unsaved") that keeps edits not saved at quit.
  // `where` names the file written for messages. False, with the reason,
  // when it cannot be written; a host without a script refuses.
  virtual bool saveSyncBlocks(const std::vector<democore::SyncBlockState>& blocks, bool unsavedCopy,
                              std::string& where, std::string& error) {
    (void)blocks;
    (void)unsavedCopy;
    where.clear();
    error = "this program has no script to save sync data into";
    return false;
  }
};

}  // namespace demogui
