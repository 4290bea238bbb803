// Rendering and encoding: the same song gives the same samples and the same
// file bytes, notes sound where the sync data says they are, and the level
// stays under its ceiling.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "Arrangement.h"
#include "AudioFile.h"
#include "Effects.h"
#include "MusicSupport.h"
#include "Renderer.h"
#include "SongFile.h"

namespace {

using namespace synth;

Song smallSong(const std::string& extra = "") {
  Song song;
  std::string error;
  EXPECT_TRUE(parseSong(std::string(musictest::kSmallSong) + extra, song, error)) << error;
  return song;
}

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Render, SameSongGivesTheSameSamples) {
  const Song song = smallSong();
  StereoBuffer a, b;
  std::string error;
  ASSERT_TRUE(renderSong(song, a, error)) << error;
  ASSERT_TRUE(renderSong(song, b, error)) << error;
  ASSERT_EQ(a.frames(), static_cast<size_t>(song.lengthSamples()));
  EXPECT_TRUE(a.left == b.left && a.right == b.right);

  // Another seed changes the start phases of the pad's oscillators.
  Song reseeded = song;
  reseeded.seed = 8;
  StereoBuffer c;
  ASSERT_TRUE(renderSong(reseeded, c, error)) << error;
  EXPECT_FALSE(a.left == c.left);
}

TEST(Render, PeakSitsAtTheCeilingAndTheLimiterHoldsIt) {
  for (const char* extra : {"", "limiter 9 0.05\n"}) {
    const Song song = smallSong(extra);
    StereoBuffer out;
    std::string error;
    ASSERT_TRUE(renderSong(song, out, error)) << error;
    EXPECT_NEAR(toDb(peakOf(out)), song.peakDb, 0.05) << extra;
  }
}

TEST(Render, HitsStartOnTheirGridSample) {
  // Only kicks, so every onset is one of theirs: silence before each kick's
  // sample, sound within a millisecond after it.
  Song song;
  std::string error;
  ASSERT_TRUE(parseSong("tempo 130\nlength 2\ninstrument k\nosc sine\nenv 0.0005 0.05 0 0\noneshot\nnote A2\nend\n"
                        "pattern p k\n. . . x .*5 x .*6\nend\nsection s 0\nplay p 0 2\n",
                        song, error))
      << error;
  StereoBuffer out;
  ASSERT_TRUE(renderSong(song, out, error)) << error;
  for (int step : {3, 9, 19, 25}) {
    const int64_t at = song.stepToSample(step);
    float before = 0.0f, after = 0.0f;
    for (int64_t i = at - 400; i < at; ++i) before = std::max(before, std::fabs(out.left[i]));
    for (int64_t i = at; i < at + 44; ++i) after = std::max(after, std::fabs(out.left[i]));
    EXPECT_LT(before, 1e-3f) << "step " << step;  // the previous hit has died away
    EXPECT_GT(after, 0.05f) << "step " << step;
  }
}

TEST(Render, MixHasNoDcOffset) {
  // A pitch-swept kick is lopsided; the master high-pass must centre it.
  const Song song = smallSong();
  StereoBuffer out;
  std::string error;
  ASSERT_TRUE(renderSong(song, out, error)) << error;
  double sum = 0.0;
  for (size_t i = 0; i < out.frames(); ++i) sum += out.left[i] + out.right[i];
  EXPECT_LT(std::fabs(sum / (2.0 * out.frames())), 1e-3);
}

TEST(Limiter, HoldsPeaksWithoutTouchingTheRest) {
  std::vector<float> left(44100, 0.1f), right(44100, -0.1f);
  left[20000] = 2.0f;
  right[30000] = -1.5f;
  applyLimiter(left, right, 0.8, 132, 0.05);
  float peak = 0.0f;
  for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  EXPECT_LE(peak, 0.8f + 1e-6f);
  EXPECT_NEAR(left[20000], 0.8f, 1e-4f);  // limited, not clipped to zero
  EXPECT_FLOAT_EQ(left[10000], 0.1f);     // far before any peak
  EXPECT_FLOAT_EQ(left[19000], 0.1f);     // outside the look-ahead
  EXPECT_NEAR(right[43000], -0.1f, 1e-3f);  // recovered after the release
  EXPECT_LT(left[19990], 0.1f);           // the gain falls ahead of the peak
}

TEST(OggFile, SameSamplesGiveTheSameBytesAndDecodeBack) {
  const Song song = smallSong();
  StereoBuffer audio;
  std::string error;
  ASSERT_TRUE(renderSong(song, audio, error)) << error;
  TempFolder folder{"lh-music"};
  const std::string a = folder.file("a.ogg"), b = folder.file("b.ogg");
  ASSERT_TRUE(writeOggVorbis(a, audio, 0.45, 1234, error)) << error;
  ASSERT_TRUE(writeOggVorbis(b, audio, 0.45, 1234, error)) << error;
  const std::vector<unsigned char> bytesA = fileBytes(a);
  EXPECT_FALSE(bytesA.empty());
  EXPECT_TRUE(bytesA == fileBytes(b));
  EXPECT_FALSE(std::filesystem::exists(a + ".tmp"));

  DecodedAudio decoded;
  ASSERT_TRUE(decodeAudio(a, decoded, error)) << error;
  EXPECT_EQ(decoded.sampleRate, 44100);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.frames, static_cast<int64_t>(audio.frames()));
  // Lossy, but close: the decoded signal follows the rendered one.
  double error2 = 0.0, signal2 = 0.0;
  for (size_t i = 0; i < audio.frames(); ++i) {
    const double d = decoded.samples[2 * i] - audio.left[i];
    error2 += d * d;
    signal2 += static_cast<double>(audio.left[i]) * audio.left[i];
  }
  EXPECT_LT(10.0 * std::log10(error2 / signal2), -20.0);
}

TEST(OggFile, SerialRewriteChecksEveryPage) {
  const Song song = smallSong();
  StereoBuffer audio;
  std::string error;
  ASSERT_TRUE(renderSong(song, audio, error)) << error;
  TempFolder folder{"lh-music"};
  const std::string path = folder.file("a.ogg");
  ASSERT_TRUE(writeOggVorbis(path, audio, 0.45, 77, error)) << error;
  std::vector<unsigned char> bytes = fileBytes(path);
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes[14], 77);  // the serial of the first page, little-endian
  EXPECT_TRUE(setOggSerial(bytes, 99));
  EXPECT_EQ(bytes[14], 99);

  std::vector<unsigned char> corrupt = bytes;
  corrupt[corrupt.size() / 2] ^= 0x40;  // a flipped bit inside some page
  EXPECT_FALSE(setOggSerial(corrupt, 5));
  std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 10);
  EXPECT_FALSE(setOggSerial(cut, 5));
  std::vector<unsigned char> notOgg = {'R', 'I', 'F', 'F'};
  EXPECT_FALSE(setOggSerial(notOgg, 5));
}

TEST(OggFile, UnwritableTargetFailsWithAMessage) {
  const Song song = smallSong();
  StereoBuffer audio;
  std::string error;
  ASSERT_TRUE(renderSong(song, audio, error)) << error;
  EXPECT_FALSE(writeOggVorbis("/nonexistent-folder/x.ogg", audio, 0.45, 1, error));
  EXPECT_NE(error.find("/nonexistent-folder/x.ogg"), std::string::npos) << error;
  DecodedAudio decoded;
  EXPECT_FALSE(decodeAudio("/nonexistent-folder/x.ogg", decoded, error));
}

}  // namespace

#endif  // LH_HAVE_SYNTH
