// The magnitude spectrum used by the wave and spectrum views.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/AudioSpectrum.h"

namespace {

// A sine with a whole number of cycles over the 2 × count samples falls on a single bin. Count 64
// with bin 1 is one cycle over 128 samples, and bin 511 is the last of 512 bins. Each bin must
// show the sine's amplitude unscaled, and every other bin must stay within 1e-4 of zero.
TEST(MagnitudeSpectrum, ASineOnABinShowsItsAmplitudeThereAndNothingElsewhere) {
  struct Case {
    int count;
    int bin;
    double amplitude;
  } cases[] = {{64, 1, 1.0}, {512, 10, 0.5}, {512, 511, 0.25}, {8192, 1000, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " bin " << c.bin);
    const int n = 2 * c.count;
    std::vector<float> samples(n);
    for (int i = 0; i < n; ++i) samples[i] = static_cast<float>(c.amplitude * std::sin(2 * M_PI * c.bin * i / n));
    std::vector<float> out(c.count, -1.0f);
    ASSERT_TRUE(audio::magnitudeSpectrum(samples.data(), c.count, out.data()));
    for (int k = 0; k < c.count; ++k) EXPECT_NEAR(out[k], k == c.bin ? c.amplitude : 0.0, 1e-4) << "bin " << k;
  }
}

TEST(MagnitudeSpectrum, RefusesCountsThatAreNoPowerOfTwoInRange) {
  std::vector<float> samples(2 * 16384, 0.5f);
  // 32 and 16384 are powers of two but lie outside the accepted range, whose shown ends are 64 and
  // 8192; 0, 63, 100 and 1000 are not powers of two.
  for (int count : {0, 32, 63, 100, 1000, 16384}) {
    std::vector<float> out(16384, -1.0f);
    EXPECT_FALSE(audio::magnitudeSpectrum(samples.data(), count, out.data())) << count;
    // A refusal leaves the output buffer untouched.
    EXPECT_EQ(out[0], -1.0f) << count;
  }
}

}  // namespace
