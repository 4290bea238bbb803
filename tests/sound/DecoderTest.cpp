// Decoding sound files from memory: every format the music may come in,
// the fold of many channels to two, and bytes that are no sound file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "SoundFixtures.h"
#include "platform/AudioDecoder.h"

namespace {

// Each sample is widened to int before abs, so -32768 gives 32768 instead of overflowing int16_t.
int peakOf(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(AudioDecoder, DecodesEveryMusicFormatAtFullScale) {
  struct Case {
    const char* name;
    FixtureFormat format;
    int channels;
  } cases[] = {
      {"tone.wav", FixtureFormat::Wav16, 2},     {"mono.wav", FixtureFormat::Wav16, 1},
      {"float.wav", FixtureFormat::WavFloat, 2}, {"tone.flac", FixtureFormat::Flac, 2},
      {"tone.ogg", FixtureFormat::OggVorbis, 2}, {"mono.ogg", FixtureFormat::OggVorbis, 1},
  };
  TempFolder dir{"lh-sound"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1.5 s at 22050 Hz is 33075 frames, the count each format has to report and deliver.
    ASSERT_TRUE(writeTone(dir.path() / c.name, c.format, 1.5, c.channels, 22050));
    const std::string bytes = readFile(dir.path() / c.name);
    audio::Decoder decoder;
    ASSERT_TRUE(decoder.open(bytes.data(), bytes.size()));
    EXPECT_EQ(decoder.format().channels, c.channels);
    EXPECT_EQ(decoder.format().sampleRate, 22050);
    EXPECT_EQ(decoder.format().frames, 33075);

    std::vector<int16_t> all;
    std::vector<int16_t> piece;
    int64_t frames = 0;
    // read returns the number of frames it read and fills piece with that many times the channel
    // count of samples. The loop ends when it returns 0.
    while (const int64_t got = decoder.read(10000, piece)) {
      EXPECT_EQ(piece.size(), static_cast<size_t>(got * c.channels));
      all.insert(all.end(), piece.begin(), piece.end());
      frames += got;
    }
    EXPECT_EQ(frames, 33075);
    // The tone is written at half of full scale; a float file read as plain
    // integers would come back as near-silence.
    EXPECT_NEAR(peakOf(all), 16384, 16384 * 0.05);
  }
}

TEST(AudioDecoder, SixteenBitWavComesBackSampleForSample) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 2000; ++i) {
    samples.push_back(static_cast<int16_t>(i * 37 - 32768 + (i % 7)));
    samples.push_back(static_cast<int16_t>(32767 - i * 29));
  }
  // The first frame is set to both ends of the int16 range so the extremes take part in the round
  // trip.
  samples[0] = -32768;
  samples[1] = 32767;
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeWav16(dir.path() / "ramp.wav", samples, 2, 8000));
  const std::string bytes = readFile(dir.path() / "ramp.wav");
  audio::Decoder decoder;
  ASSERT_TRUE(decoder.open(bytes.data(), bytes.size()));
  std::vector<int16_t> out;
  // 5000 frames are asked for, but only the 2000 frames in the file come back.
  ASSERT_EQ(decoder.read(5000, out), 2000);
  EXPECT_EQ(out, samples);
}

TEST(AudioDecoder, MoreThanTwoChannelsGiveTheFirstTwo) {
  const int channels = 6;
  std::vector<int16_t> samples;
  for (int frame = 0; frame < 100; ++frame) {
    // Every frame holds 1000 * (channel + 1), so the output shows which channels were kept. The
    // 1000 and 2000 pairs are the first two channels, not a mix of all six.
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<int16_t>(1000 * (c + 1)));
  }
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeWav16(dir.path() / "surround.wav", samples, channels, 48000));
  const std::string bytes = readFile(dir.path() / "surround.wav");
  audio::Decoder decoder;
  ASSERT_TRUE(decoder.open(bytes.data(), bytes.size()));
  EXPECT_EQ(decoder.format().channels, 2);
  std::vector<int16_t> out;
  ASSERT_EQ(decoder.read(100, out), 100);
  for (int frame = 0; frame < 100; ++frame) {
    EXPECT_EQ(out[frame * 2], 1000);
    EXPECT_EQ(out[frame * 2 + 1], 2000);
  }
}

TEST(AudioDecoder, RefusesBytesThatAreNoSoundFile) {
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeTone(dir.path() / "tone.wav", FixtureFormat::Wav16, 0.1));
  const std::string wav = readFile(dir.path() / "tone.wav");
  std::string noise(4096, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) % 251);
  std::vector<int16_t> empty;
  // This file has a WAV header but no frames, and the decoder has to refuse it too.
  ASSERT_TRUE(writeWav16(dir.path() / "empty.wav", empty, 2, 44100));

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"noise", noise},
      {"text", "song = lumen.ogg\n"},
      {"header cut short", wav.substr(0, 20)},
      {"a wav without frames", readFile(dir.path() / "empty.wav")},
  };
  // After a failed open, the decoder reports itself not open, and read gives 0 frames.
  for (const auto& c : cases) {
    audio::Decoder decoder;
    EXPECT_FALSE(decoder.open(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_FALSE(decoder.isOpen()) << c.name;
    std::vector<int16_t> out;
    EXPECT_EQ(decoder.read(100, out), 0) << c.name;
  }
}

}  // namespace
