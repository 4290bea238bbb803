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

// The audio device's own clock: milliseconds of sound the open device has
// mixed so far (ALC_DEVICE_CLOCK_SOFT). On a busy machine the mixer thread
// can lose the processor for longer than any tolerance, and everything it
// drives (the play-head, the music's position) is late with it; measured
// against this clock, read at the same moment, the play-head's own faults
// show and the machine's load does not. Negative when no device is open or
// it has no clock.
double deviceClockMs();

// Reads `position()` and the device clock at one moment: the clock is read
// before and after, and the pair is taken once both readings agree (the
// mixer did not run in between).
struct DeviceReading {
  int position = 0;
  double deviceMs = 0.0;
};
template <typename Position>
DeviceReading readWithDeviceClock(Position position) {
  DeviceReading reading;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const double before = deviceClockMs();
    reading.position = position();
    reading.deviceMs = deviceClockMs();
    if (reading.deviceMs == before) break;
  }
  return reading;
}

// Waits until the device has mixed `ms` more milliseconds of sound: a pause
// in the music's own time, however late the mixer runs (at most 60 s of
// wall time). Returns false when the device clock did not get there.
bool waitDeviceMs(double ms);
