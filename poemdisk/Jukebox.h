#pragma once
// Jukebox: the poem disk's background music. It keeps the songs the script
// declares (songinfo blocks) and plays the one the reader asks for, through
// an output of its own (platform/SongOutput.h), apart from the demo's music.
//
// Indices out of range are corrected to the nearest song and logged; every
// back-end failure is logged as one "Jukebox init error: FMOD error! (N) :
// text" line with the back end's own number and text, and leaves the jukebox
// silent. The volume is always full: the audible flag and the mute key of
// the demo's music do not reach it.
//
// Use: addSong... -> init -> requestSong(i) whenever the reader asks; update
// once a frame keeps the playing song fed.

#include <memory>
#include <string>
#include <vector>

#include "script/PoemRecords.h"

namespace audio {
class SongOutput;
}

namespace poemdisk {

class Jukebox {
 public:
  // Plays through OpenAL Soft and libsndfile.
  Jukebox();
  // Plays through the given output (tests hand in a recording one).
  explicit Jukebox(std::unique_ptr<audio::SongOutput> output);
  ~Jukebox();
  Jukebox(const Jukebox&) = delete;
  Jukebox& operator=(const Jukebox&) = delete;

  bool init();
  void addSong(const SongInfo& song);
  // Forgets the song list (a reloaded script declares it again); the song
  // that plays goes on.
  void clearSongs() { songs_.clear(); }
  void requestSong(int index);
  // Reads the file at the engine path and makes it the current sound.
  bool loadSong(const std::string& path);
  void update();

  static constexpr int kPlaying = 2;

  const std::vector<SongInfo>& songs() const { return songs_; }
  int state() const { return state_; }
  int length() const { return length_; }
  int fileSize() const { return fileSize_; }

 private:
  std::vector<SongInfo> songs_;
  std::vector<char> data_;
  int fileSize_ = 0;
  int length_ = 0;
  int state_ = 0;
  std::unique_ptr<audio::SongOutput> output_;
};

}  // namespace poemdisk
