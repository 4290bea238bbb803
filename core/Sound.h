#pragma once
// The music: `Sound` is the sound system, of which one instance may exist;
// `SoundStream` is one music file read whole into memory, decoded, and played
// on one channel.
//
// Without a usable audio device the system fails to open and the stream has
// no sound and no channel: position and length stay 0 and the demo clock
// runs on the system timer.

#include <memory>
#include <string>
#include <vector>

class Sound {
 public:
  // Returns the instance; throws "One instance of class Sound allready
  // running" when one exists already.
  static Sound* create();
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

  bool load(const std::string& path);
  void release();
  void play();
  void setPaused(bool paused);
  void pause() { setPaused(true); }
  void setPosition(int ms);
  int position();
  int length() const { return length_; }
  void seekRelative(int ms);
  void setVolume(float volume);
  float volume() const { return volume_; }
  bool playing() const { return playing_; }
  bool hasSound() const;
  bool hasChannel() const;

 private:
  bool playing_ = false;
  float volume_ = 1.0f;
  std::vector<char> data_;
  int length_ = 0;
  struct Backend;
  std::unique_ptr<Backend> backend_;
};
