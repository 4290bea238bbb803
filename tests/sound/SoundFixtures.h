#pragma once
// Helpers for the sound tests: sound files written with libsndfile, a
// temporary folder, and a captured log.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shell/logic/Log.h"

enum class FixtureFormat { Wav16, WavFloat, Flac, OggVorbis };

// Writes `seconds` of a sine tone at `hz` with `channels` channels. The
// amplitude is 0.5 of full scale. Returns false when libsndfile refuses.
bool writeTone(const std::filesystem::path& path, FixtureFormat format, double seconds, int channels = 2,
               int sampleRate = 44100, double hz = 440.0);

// Writes interleaved 16-bit samples as a WAV file.
bool writeWav16(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
                int sampleRate);

std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class LogCapture {
 public:
  LogCapture() { logging::redirect(&stream_); }
  ~LogCapture() { logging::redirect(nullptr); }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
};
