#pragma once
// The music: `Sound` is the sound system, of which one instance may exist;
// `SoundStream` is one music file read whole into memory, decoded, and played
// on one channel.
//
// The length is known when load() returns; the samples are decoded in the
// background while the rest of the production loads. The position is what
// the listener hears now (the device latency taken off), moving smoothly and
// never backwards while playing, frozen while paused, and 0 before play()
// and once the music has finished.
//
// Without a usable audio device the system fails to open and the stream has
// no sound and no channel: position and length stay 0 and the demo clock
// runs on the system timer. Only a missing file is logged.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sound {
 public:
  // Returns the instance; throws "One instance of class Sound allready
  // running" when one exists already.
  static Sound* create();
  // Opens the audio device; false when there is none. Nothing is logged.
  bool init();
  // Closes the system, clears the instance flag and deletes the instance.
  void close();

  static bool audible();
  static void setAudible(bool audible);
  static bool isOpen();

 private:
  Sound() = default;
};

class SoundStream {
 public:
  SoundStream();
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Reads the whole file and starts decoding it. Logs "Cannot load sound
  // stream <path>" when the file cannot be read; false without a log line
  // when it cannot be decoded or the sound system is not open.
  bool load(const std::string& path);
  void release();
  // Plays from the start; gives the stream its channel.
  void play();
  void setPaused(bool paused);
  void pause() { setPaused(true); }
  void setPosition(int ms);
  int position();
  int length() const { return length_; }
  // Moves by ms from the current position; before 0 means 0, at or past the
  // end nothing happens.
  void seekRelative(int ms);
  // Stores volume, or 0 when the audible flag is off, and applies it.
  void setVolume(float volume);
  float volume() const { return volume_; }
  // The last `count` samples of the first channel up to what is heard now,
  // in -1..1. Nothing without a channel.
  void getWaveData(float* data, int count);
  // The magnitude spectrum of the first channel just before what is heard
  // now: `count` bins from 0 to half the sample rate, rectangular window.
  // `count` is a power of two from 64 to 8192; nothing without a channel.
  void getSpectrum(float* data, int count);
  // The whole music's first channel, for views of all of it (the music
  // view's waveform): `count` samples from frame `first` on, in -1..1;
  // frames outside the music or not decoded yet read as 0.
  struct Samples {
    int id = 0;  // 0 without sound; a new value at every load
    int sampleRate = 0;
    int64_t frames = 0;
    int64_t decoded = 0;
  };
  Samples samples() const;
  void firstChannel(int64_t first, int count, float* out) const;
  bool playing() const { return playing_; }
  bool hasSound() const;
  bool hasChannel() const;

 private:
  bool playing_ = false;
  float volume_ = 1.0f;
  std::vector<char> data_;
  int length_ = 0;
  int loadId_ = 0;
  struct Backend;
  std::unique_ptr<Backend> backend_;
};
