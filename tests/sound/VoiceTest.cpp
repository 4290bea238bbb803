// The voice on its own: what happens when nobody asks it for its position
// for longer than the music queued on its source lasts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundFixtures.h"
#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioVoice.h"

namespace {

TEST(AudioVoice, ASourceThatRanDryCarriesOnWhereItStopped) {
  ASSERT_TRUE(audio::openDevice()) << "the tests run with ALSOFT_DRIVERS=null";
  TempFolder dir{"lh-sound"};
  ASSERT_TRUE(writeTone(dir.path() / "song.ogg", FixtureFormat::OggVorbis, 40.0));
  const std::string bytes = readFile(dir.path() / "song.ogg");
  {
    audio::Clip clip;
    ASSERT_TRUE(clip.open(bytes.data(), bytes.size()));
    audio::Voice voice;
    ASSERT_TRUE(voice.create(clip));
    voice.setStartAhead(0.0);  // start on the first piece alone
    voice.play();
    // Nobody polls for longer than what was queued at play (at most the
    // first pieces): the source runs dry.
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    const double stoppedAt = voice.position();  // this poll finds it dry and starts it again
    EXPECT_EQ(voice.state(), audio::Voice::State::Playing);
    EXPECT_GT(stoppedAt, 0.4);
    EXPECT_LT(stoppedAt, 6.5);
    // Once it sounds again it plays on with the device (its clock, read at
    // the same moment, keeps a busy machine's late mixer out of the measure).
    const auto start = std::chrono::steady_clock::now();
    while (voice.position() <= stoppedAt && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto positionMs = [&] { return static_cast<int>(voice.position() * 1000.0); };
    const DeviceReading resumed = readWithDeviceClock(positionMs);
    EXPECT_LT(resumed.position, stoppedAt * 1000.0 + 100.0) << "it carries on where it stopped";
    ASSERT_TRUE(waitDeviceMs(300)) << "the device has no clock";
    const DeviceReading later = readWithDeviceClock(positionMs);
    // The device clock moves in mixing periods (about 20 ms) and the
    // play-head runs up to its slack (35 ms) ahead of the mixer's offset.
    EXPECT_NEAR(later.position - resumed.position, later.deviceMs - resumed.deviceMs, 60.0);
    voice.destroy();
  }
  audio::closeDevice();
}

}  // namespace
