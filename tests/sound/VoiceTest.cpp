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
    const double resumedAt = voice.position();
    EXPECT_EQ(voice.state(), audio::Voice::State::Playing);
    EXPECT_GT(resumedAt, 0.4);
    EXPECT_LT(resumedAt, 6.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(voice.position() - resumedAt, 0.3, 0.12);
    voice.destroy();
  }
  audio::closeDevice();
}

}  // namespace
