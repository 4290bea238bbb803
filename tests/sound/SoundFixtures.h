#pragma once
// Helpers for the sound tests: sound files written with libsndfile and
// checks against the wall clock. Temporary folders, the captured log and
// whole-file reads come from tests/support.

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

enum class FixtureFormat { Wav16, WavFloat, Flac, OggVorbis };

// Writes `seconds` of a sine tone at `hz` with `channels` channels. The
// amplitude is 0.5 of full scale. Returns false when libsndfile refuses.
bool writeTone(const std::filesystem::path& path, FixtureFormat format, double seconds, int channels = 2,
               int sampleRate = 44100, double hz = 440.0);

// Writes interleaved 16-bit samples as a WAV file.
bool writeWav16(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
                int sampleRate);

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Checks against the wall clock on a shared machine: the measurement is
// taken up to three times and passes when one attempt does, so a moment of
// heavy load from other tests does not fail it, while a real fault, which
// fails every attempt, still does. An attempt returns "" when it passed,
// otherwise what it saw.
template <typename Attempt>
::testing::AssertionResult inOneOfThreeAttempts(Attempt attempt) {
  std::string seen;
  for (int i = 0; i < 3; ++i) {
    const std::string failure = attempt();
    if (failure.empty()) return ::testing::AssertionSuccess();
    seen += "\n  attempt " + std::to_string(i + 1) + ": " + failure;
  }
  return ::testing::AssertionFailure() << seen;
}

// "" when |actual - expected| <= tolerance, else a description.
std::string near(const char* what, double actual, double expected, double tolerance);
