/*
 * Writes the test sound files with libsndfile and reads the open OpenAL device's mixing clock.
 * writeTone and writeWav16 create WAV, FLAC or Ogg Vorbis files; deviceClockMs asks the current
 * context's device for ALC_DEVICE_CLOCK_SOFT, and waitDeviceMs polls it to wait in mixed sound
 * rather than wall time.
 */
#include "SoundFixtures.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>

bool writeTone(const std::filesystem::path& path, FixtureFormat format, double seconds, int channels,
               int sampleRate, double hz) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  switch (format) {
    case FixtureFormat::Wav16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case FixtureFormat::WavFloat: info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT; break;
    case FixtureFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case FixtureFormat::OggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // The frame count is truncated: 1.234 s at 44100 gives 54419 frames, not 54419.4.
  const sf_count_t total = static_cast<sf_count_t>(seconds * sampleRate);
  const sf_count_t block = 4096;
  std::vector<float> samples(static_cast<size_t>(block * channels));
  bool ok = true;
  // Writes in blocks of 4096 frames; the last block is shorter, and the loop stops after the first
  // short write.
  for (sf_count_t start = 0; start < total && ok; start += block) {
    const sf_count_t n = std::min(block, total - start);
    for (sf_count_t i = 0; i < n; ++i) {
      // Each channel gets the same sample, and the phase uses the absolute frame index so blocks
      // join without a jump.
      const float v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(start + i) / sampleRate));
      for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i * channels + c)] = v;
    }
    ok = sf_writef_float(file, samples.data(), n) == n;
  }
  sf_close(file);
  return ok;
}

bool writeWav16(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
                int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // Integer division means a trailing partial frame is not written.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
  sf_close(file);
  return ok;
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

double deviceClockMs() {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  // Any missing piece (context, device, extension or entry point) yields -1, which callers treat
  // as no clock.
  if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1.0;
  auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
  if (!getInteger64) return -1.0;
  ALCint64SOFT nanoseconds = -1;
  getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  // The device reports nanoseconds; dividing by 1e6 gives milliseconds.
  return nanoseconds < 0 ? -1.0 : static_cast<double>(nanoseconds) / 1e6;
}

bool waitDeviceMs(double ms) {
  const double from = deviceClockMs();
  if (from < 0.0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Measured from the first reading and polled every millisecond; the 60 s limit is on the steady
  // wall clock.
  while (deviceClockMs() - from < ms) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
