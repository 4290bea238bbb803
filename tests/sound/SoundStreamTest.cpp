// The music stream on a real OpenAL device (the null back end under test:
// ALSOFT_DRIVERS=null mixes in real time without a sound card).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "SoundFixtures.h"
#include "app/Sound.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_ = Sound::create();
    sound_->init();
    Sound::setAudible(true);
    ASSERT_TRUE(Sound::isOpen()) << "the tests run with ALSOFT_DRIVERS=null";
  }
  void TearDown() override {
    stream_.release();
    if (sound_) sound_->close();
    Sound::setAudible(true);
  }
  // Loads a tone of `seconds` written in `format`.
  void loadTone(double seconds, FixtureFormat format = FixtureFormat::Wav16) {
    const std::string name = format == FixtureFormat::OggVorbis ? "song.ogg" : "song.wav";
    ASSERT_TRUE(writeTone(dir_.path() / name, format, seconds));
    ASSERT_TRUE(stream_.load((dir_.path() / name).string()));
  }

  // The stream's position and the device clock at one moment.
  DeviceReading position() {
    return readWithDeviceClock([&] { return stream_.position(); });
  }
  // The device clock moves in mixing periods (about 20 ms), and the
  // play-head runs smoothly up to its slack (35 ms) ahead of the mixer's
  // offset: the two may part by that much at any reading.
  static constexpr double kMixSlack = 60.0;

  Sound* sound_ = nullptr;
  TempFolder dir_{"lh-sound"};
  SoundStream stream_;
};

TEST_F(SoundStreamTest, LengthIsTheFilesDurationInWholeMilliseconds) {
  struct Case {
    const char* name;
    FixtureFormat format;
    double seconds;
    int rate;
    int lengthMs;
  } cases[] = {
      {"a.wav", FixtureFormat::Wav16, 2.5, 44100, 2500},
      {"b.ogg", FixtureFormat::OggVorbis, 3.0, 44100, 3000},
      {"c.flac", FixtureFormat::Flac, 1.234, 44100, 1233},  // 54419 frames: 1233.99 ms
      {"d.wav", FixtureFormat::WavFloat, 0.5, 48000, 500},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeTone(dir_.path() / c.name, c.format, c.seconds, 2, c.rate));
    SoundStream stream;
    EXPECT_TRUE(stream.load((dir_.path() / c.name).string())) << c.name;
    EXPECT_EQ(stream.length(), c.lengthMs) << c.name;
    EXPECT_TRUE(stream.hasSound()) << c.name;
    EXPECT_FALSE(stream.hasChannel()) << c.name;
    EXPECT_EQ(stream.position(), 0) << c.name;
  }
}

// The play-head is measured against the device's own clock, read at the
// same moment: a mixer thread that loses the processor on a busy machine
// makes both late together, while a wrong position shows at once.
TEST_F(SoundStreamTest, PositionFollowsTheDeviceAndNeverGoesBack) {
  loadTone(5.0, FixtureFormat::OggVorbis);
  stream_.play();
  EXPECT_TRUE(stream_.hasChannel());
  EXPECT_TRUE(stream_.playing());
  ASSERT_TRUE(waitDeviceMs(200)) << "the device has no clock";
  const DeviceReading first = position();
  const Clock::time_point start = Clock::now();
  DeviceReading last = first;
  int backwards = 0;
  while (last.deviceMs - first.deviceMs < 1000.0 && msSince(start) < 60000.0) {
    const DeviceReading now = position();
    if (now.position < last.position) ++backwards;
    last = now;
    sleepMs(3);
  }
  EXPECT_EQ(backwards, 0);  // never, however loaded the machine
  EXPECT_NEAR(last.position - first.position, last.deviceMs - first.deviceMs, kMixSlack);
}

TEST_F(SoundStreamTest, PauseFreezesThePositionAndResumeContinues) {
  loadTone(5.0);
  stream_.play();
  ASSERT_TRUE(waitDeviceMs(300));
  stream_.pause();
  const int frozen = stream_.position();
  EXPECT_GT(frozen, 100);
  ASSERT_TRUE(waitDeviceMs(300));
  EXPECT_EQ(stream_.position(), frozen);
  EXPECT_TRUE(stream_.hasChannel());

  stream_.setPaused(false);
  const DeviceReading resumed = position();
  ASSERT_TRUE(waitDeviceMs(300));
  const DeviceReading later = position();
  EXPECT_NEAR(later.position - frozen, later.deviceMs - resumed.deviceMs, kMixSlack) << "the advance after resuming";
}

TEST_F(SoundStreamTest, SeekRelativeMovesWithinTheMusicAndIgnoresTheEnd) {
  struct Case {
    const char* name;
    int by;                 // 0: exactly to the end
    int expectedFromStart;  // expected position minus the start position; -1: 0
  } cases[] = {
      {"forward", 2500, 2500},
      {"backward", -1000, -1000},
      {"before the start plays from 0", -60000, -1},
      {"past the end is ignored", 60000, 0},
      {"exactly to the end is ignored", 0, 0},
  };
  loadTone(8.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stream_.play();
    stream_.setPosition(3000);
    ASSERT_TRUE(waitDeviceMs(50));
    const int start = stream_.position();
    stream_.seekRelative(c.by == 0 ? stream_.length() - start : c.by);
    const DeviceReading after = position();
    const int expected = c.expectedFromStart == -1 ? 0 : start + c.expectedFromStart;
    // The seek reads the position once more: one mix may fall in between.
    EXPECT_NEAR(after.position, expected, 25) << "the position after the seek";
    // It keeps playing from there.
    ASSERT_TRUE(waitDeviceMs(200));
    const DeviceReading later = position();
    EXPECT_NEAR(later.position - after.position, later.deviceMs - after.deviceMs, kMixSlack)
        << "the advance after the seek";
  }
}

TEST_F(SoundStreamTest, SeekBeyondWhatIsDecodedWaitsForIt) {
  // A long Ogg file: right after load the decode has only begun.
  ASSERT_TRUE(writeTone(dir_.path() / "long.ogg", FixtureFormat::OggVorbis, 90.0, 1, 22050));
  EXPECT_TRUE(stream_.load((dir_.path() / "long.ogg").string()));
  EXPECT_EQ(stream_.length(), 90000);
  stream_.play();
  stream_.seekRelative(80000);
  const DeviceReading after = position();
  EXPECT_NEAR(after.position, 80000, 25) << "the position after the seek";
  ASSERT_TRUE(waitDeviceMs(300));
  const DeviceReading later = position();
  EXPECT_NEAR(later.position - after.position, later.deviceMs - after.deviceMs, kMixSlack)
      << "the advance in the 300 ms after the seek";
  EXPECT_TRUE(stream_.hasChannel());
}

TEST_F(SoundStreamTest, VolumeIsZeroWhenNotAudibleAndTheMusicStillRuns) {
  loadTone(3.0);
  stream_.setVolume(0.6f);
  EXPECT_FLOAT_EQ(stream_.volume(), 0.6f);
  Sound::setAudible(false);
  stream_.setVolume(1.0f);
  EXPECT_EQ(stream_.volume(), 0.0f);
  stream_.play();
  ASSERT_TRUE(waitDeviceMs(300));
  EXPECT_GT(stream_.position(), 150);
  Sound::setAudible(true);
  stream_.setVolume(1.0f);
  EXPECT_EQ(stream_.volume(), 1.0f);
}

TEST_F(SoundStreamTest, ThePositionReachesTheEndBeforeItDropsToZero) {
  // The mixer is done with the last samples a device latency before they
  // are heard; the play-head runs on until then.
  loadTone(0.5);
  stream_.play();
  int last = 0;
  const Clock::time_point start = Clock::now();
  while (msSince(start) < 60000.0) {
    const int p = stream_.position();
    if (p == 0 && last > 0) break;
    last = p;
    sleepMs(1);
  }
  EXPECT_GE(last, stream_.length() - 5);
  EXPECT_LE(last, stream_.length());
  EXPECT_EQ(stream_.position(), 0);
}

TEST_F(SoundStreamTest, MusicThatHasFinishedHasNoPositionAndNoChannel) {
  loadTone(0.4);
  stream_.play();
  ASSERT_TRUE(waitDeviceMs(800));
  EXPECT_EQ(stream_.position(), 0);
  EXPECT_FALSE(stream_.hasChannel());
  // Without a channel, pause and seek do nothing.
  stream_.seekRelative(100);
  stream_.setPaused(false);
  EXPECT_EQ(stream_.position(), 0);
  // Playing again starts over.
  stream_.play();
  ASSERT_TRUE(waitDeviceMs(150));
  EXPECT_GT(stream_.position(), 50);
}

TEST_F(SoundStreamTest, WaveAndSpectrumShowWhatIsPlaying) {
  // A 440 Hz tone at half of full scale, 44100 frames a second.
  loadTone(3.0);
  std::vector<float> wave(1024, 7.0f);
  stream_.getWaveData(wave.data(), 1024);
  EXPECT_EQ(wave[0], 7.0f);  // no channel yet: nothing written

  stream_.play();
  ASSERT_TRUE(waitDeviceMs(300));
  stream_.getWaveData(wave.data(), 1024);
  float peak = 0.0f;
  for (float v : wave) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.5f, 0.01f);

  std::vector<float> bins(512, 0.0f);
  stream_.getSpectrum(bins.data(), 512);
  // 1024 samples: bins of 43.07 Hz, so 440 Hz falls into bin 10.
  const int loudest = static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
  EXPECT_EQ(loudest, 10);
  EXPECT_GT(bins[10], 0.25f);
}

TEST_F(SoundStreamTest, TheWholeFirstChannelIsThereForTheWaveform) {
  // Stereo at 8000 frames a second: the first channel a ramp, the second a
  // constant that must not show.
  std::vector<int16_t> pcm;
  for (int f = 0; f < 3000; ++f) {
    pcm.push_back(static_cast<int16_t>((f % 100) * 100));
    pcm.push_back(-1000);
  }
  ASSERT_TRUE(writeWav16(dir_.path() / "ramp.wav", pcm, 2, 8000));
  EXPECT_EQ(stream_.samples().id, 0) << "nothing loaded yet";
  ASSERT_TRUE(stream_.load((dir_.path() / "ramp.wav").string()));
  SoundStream::Samples info = stream_.samples();
  for (int i = 0; i < 200 && info.decoded < info.frames; ++i) {
    sleepMs(20);
    info = stream_.samples();
  }
  EXPECT_NE(info.id, 0);
  EXPECT_EQ(info.sampleRate, 8000);
  EXPECT_EQ(info.frames, 3000);
  EXPECT_EQ(info.decoded, 3000);

  struct Case {
    int64_t first;
    std::vector<float> want;
  } cases[] = {
      {0, {0.0f, 100 / 32768.0f, 200 / 32768.0f}},
      {-2, {0.0f, 0.0f, 0.0f, 100 / 32768.0f}},  // before the start
      {2998, {98 * 100 / 32768.0f, 99 * 100 / 32768.0f, 0.0f, 0.0f}},  // past the end
  };
  for (const Case& c : cases) {
    std::vector<float> got(c.want.size(), 7.0f);
    stream_.firstChannel(c.first, static_cast<int>(got.size()), got.data());
    EXPECT_EQ(got, c.want) << c.first;
  }

  // Another load is other music; a released stream has none.
  ASSERT_TRUE(stream_.load((dir_.path() / "ramp.wav").string()));
  EXPECT_NE(stream_.samples().id, info.id);
  stream_.release();
  EXPECT_EQ(stream_.samples().id, 0);
  std::vector<float> silent(3, 7.0f);
  stream_.firstChannel(0, 3, silent.data());
  EXPECT_EQ(silent, std::vector<float>(3, 0.0f));
}

TEST_F(SoundStreamTest, AMissingFileIsLoggedAndLeavesTheStreamSilent) {
  CapturedLog log;
  EXPECT_FALSE(stream_.load("data\\audio\\nosuchsong.ogg"));
  EXPECT_NE(log.text().find("Cannot load sound stream data\\audio\\nosuchsong.ogg\n"), std::string::npos)
      << log.text();
  EXPECT_EQ(stream_.length(), 0);
  EXPECT_FALSE(stream_.hasSound());
  stream_.play();
  EXPECT_FALSE(stream_.hasChannel());
  EXPECT_EQ(stream_.position(), 0);
}

TEST_F(SoundStreamTest, AFileThatCannotBeDecodedIsLoggedAndLeavesTheStreamSilent) {
  ASSERT_TRUE(writeTone(dir_.path() / "tone.wav", FixtureFormat::Wav16, 1.0));
  const std::string wav = readFile(dir_.path() / "tone.wav");
  ASSERT_TRUE(writeTone(dir_.path() / "tone.ogg", FixtureFormat::OggVorbis, 1.0));
  const std::string ogg = readFile(dir_.path() / "tone.ogg");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.ogg", ""},
      {"text.ogg", "this is no music\n"},
      {"cut.wav", wav.substr(0, 30)},
      {"cut.ogg", ogg.substr(0, 3000)},  // inside its set-up headers
  };
  for (const auto& c : cases) {
    writeFileBytes(dir_.path() / c.name, c.bytes);
    CapturedLog log;
    SoundStream stream;
    const std::string path = (dir_.path() / c.name).string();
    EXPECT_FALSE(stream.load(path)) << c.name;
    EXPECT_NE(log.text().find("Cannot decode sound stream " + path + "\n"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Cannot load sound stream"), std::string::npos) << log.text();
    EXPECT_EQ(stream.length(), 0) << c.name;
    stream.play();
    EXPECT_EQ(stream.position(), 0) << c.name;
  }
}

TEST_F(SoundStreamTest, ReleaseForgetsTheMusic) {
  loadTone(2.0);
  stream_.play();
  sleepMs(100);
  stream_.release();
  EXPECT_FALSE(stream_.hasSound());
  EXPECT_EQ(stream_.length(), 0);
  EXPECT_EQ(stream_.position(), 0);
  // A stream can be loaded again after release.
  loadTone(1.0);
  EXPECT_EQ(stream_.length(), 1000);
}

TEST_F(SoundStreamTest, ASongCutShortPlaysWhatItHasAndThenEnds) {
  const struct {
    const char* name;
    FixtureFormat format;
  } cases[] = {{"cut.ogg", FixtureFormat::OggVorbis}, {"cut.wav", FixtureFormat::Wav16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeTone(dir_.path() / "whole", c.format, 3.0));
    const std::string whole = readFile(dir_.path() / "whole");
    writeFileBytes(dir_.path() / c.name, whole.substr(0, whole.size() * 3 / 4));
    CapturedLog log;
    ASSERT_TRUE(stream_.load((dir_.path() / c.name).string()));
    EXPECT_EQ(log.text(), "");
    // The length is what is there, not what the header promised.
    EXPECT_GT(stream_.length(), 700);
    EXPECT_LT(stream_.length(), 2700);
    stream_.play();
    ASSERT_TRUE(waitDeviceMs(300));
    EXPECT_GT(stream_.position(), 100);
    ASSERT_TRUE(waitDeviceMs(stream_.length()));
    EXPECT_EQ(stream_.position(), 0);
    EXPECT_FALSE(stream_.hasChannel());
  }
}

TEST(Sound, OnlyOneInstanceMayExist) {
  Sound* first = Sound::create();
  try {
    Sound::create();
    ADD_FAILURE() << "a second Sound was created";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "One instance of class Sound allready running");
  }
  first->close();
  Sound* again = Sound::create();  // allowed once the first is closed
  again->close();
}

TEST(Sound, WithoutAnOpenSystemAStreamHasNoSoundAndLogsNothing) {
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeTone(dir.path() / "tone.wav", FixtureFormat::Wav16, 1.0));
  Sound* sound = Sound::create();  // created, never opened
  EXPECT_FALSE(Sound::isOpen());
  CapturedLog log;
  SoundStream stream;
  EXPECT_FALSE(stream.load((dir.path() / "tone.wav").string()));
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(stream.length(), 0);
  stream.play();
  EXPECT_EQ(stream.position(), 0);
  sound->close();
}

TEST(Sound, AStreamOutlivingTheSystemStillReleasesCleanly) {
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeTone(dir.path() / "tone.wav", FixtureFormat::Wav16, 1.0));
  Sound* sound = Sound::create();
  ASSERT_TRUE(sound->init());
  SoundStream stream;
  ASSERT_TRUE(stream.load((dir.path() / "tone.wav").string()));
  stream.play();
  sound->close();
  EXPECT_FALSE(Sound::isOpen());
  // The device stays open for the stream until it lets go: it plays on.
  const Clock::time_point start = Clock::now();
  while (stream.position() == 0 && msSince(start) < 60000.0) sleepMs(5);
  EXPECT_GT(stream.position(), 0);
  stream.release();
}

}  // namespace
