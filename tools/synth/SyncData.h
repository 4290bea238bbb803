#pragma once
// Derives the production's sync data from the song: the song's settings and
// timeline from its length and sections, the beat from its tempo, each trigger
// list from the notes (or section changes) its rule names, and each event from
// a section or a pattern's play. Then formats them as script blocks.

#include <string>
#include <vector>

#include "Arrangement.h"
#include "SongFile.h"

namespace synth {

struct TriggerOut {
  int time = 0;
  int length = 0;
  float power = 1.0f;
};

struct TriggerListOut {
  std::string name;
  std::string origin;  // how it was derived, written as a comment
  std::vector<TriggerOut> triggers;
};

struct EventOut {
  std::string name;
  std::string origin;
  int time = 0;
  int length = 0;
};

struct TimelineOut {
  std::string scene;
  int start = 0, end = 0, priority = 0;
};

struct SyncData {
  std::string song;
  // Where the data comes from, for the comment above it: the song file and
  // the script that regenerates it, as given on the command line.
  std::string songFile = "tools/synth/song.txt";
  std::string runScript = "tools/synth/run.sh";
  int endTime = 0;
  int jumpTime = 0;
  double bpm = 0.0;
  std::string beatName;
  std::vector<TimelineOut> timeline;
  std::vector<TriggerListOut> lists;
  std::vector<EventOut> events;
  // democonfig keys the script's hand-made part sets: left out of the
  // generated democonfig, so the author's value stands.
  std::vector<std::string> handMadeSettings;
};

// Fails (with a message) on a trigger list that gets no trigger or an event
// that would end after the music: both would be silent mistakes on screen.
bool deriveSync(const Song& song, const std::vector<Note>& notes, SyncData& out, std::string& error);

// The script blocks, one per line, without the marker lines around them.
// The democonfig block holds what the song decides (the song file, the end
// time, the jump time), less the keys set by hand; never a production
// setting such as developermode or sound.
std::string formatSync(const SyncData& sync);

}  // namespace synth
