#pragma once
// The jukebox's way out to the speakers: one song at a time, played from the
// bytes of its file, on a voice of its own. It shares the process's audio
// device with the music (the device counts its users) but keeps its own
// clip and voice, so the music and the jukebox never touch each other.
//
// Every failure comes back as the back end's own number and text (an ALC or
// AL error code, or libsndfile's error number), so the caller can log
// exactly what went wrong.
//
// What it does NOT do: read files, log, or know about song lists.
//
// Use: open() once -> load(bytes) -> play() -> stop() / load() again...;
// service() once a frame keeps the voice's queue filled.

#include <cstddef>
#include <memory>
#include <string>

namespace audio {

struct BackendResult {
  int code = 0;      // 0: no error
  std::string text;  // the back end's description of code
  bool ok() const { return code == 0; }
};

class SongOutput {
 public:
  virtual ~SongOutput() = default;
  // Takes a user of the audio device, opening it when nobody has.
  virtual BackendResult open() = 0;
  // Releases the current sound, then makes a new one from `size` bytes at
  // `data`, which must stay alive until the next load or release.
  virtual BackendResult load(const void* data, size_t size) = 0;
  // Length of the loaded sound in ms (0 when none is loaded).
  virtual int lengthMs() const = 0;
  // Plays the loaded sound from its start at the given gain.
  virtual BackendResult play(float gain) = 0;
  // Stops the playing sound; nothing when none plays.
  virtual void stop() = 0;
  // Stops and frees the loaded sound.
  virtual void release() = 0;
  // Keeps the playing voice fed; call once a frame.
  virtual void service() = 0;
};

// The OpenAL Soft + libsndfile output.
std::unique_ptr<SongOutput> makeSongOutput();

}  // namespace audio
