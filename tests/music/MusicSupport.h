#pragma once
// Helpers of the music tests: temporary folders, whole-file reads, and a
// small song that renders in a moment.

#include <filesystem>
#include <string>

namespace musictest {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Four bars at 120 bpm: a kick on every beat (soft on the off-beats), two
// pad chords, three sections and one rule of each kind the tool knows.
extern const char* const kSmallSong;

}  // namespace musictest
