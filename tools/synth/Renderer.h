#pragma once
// Renders a whole song to 44.1 kHz stereo floats: every note through its
// voice, the side-chain dip, the echo and reverb sends, the master high-pass,
// the end fade, a gain that puts the peak at the song's `peak` level plus the
// limiter drive, and the limiter that takes the drive off the loudest hits.
// The result depends on nothing but the song (its seed included).

#include <string>
#include <vector>

#include "SongFile.h"

namespace synth {

struct StereoBuffer {
  std::vector<float> left, right;
  size_t frames() const { return left.size(); }
};

// Returns false with a message when the mix is not finite (a broken filter
// setting) or silent. With `master` false the level is left as mixed: no
// gain, no limiter (for comparing parts of a mix).
bool renderSong(const Song& song, StereoBuffer& out, std::string& error, bool master = true);

// Largest absolute sample of both channels.
float peakOf(const StereoBuffer& buffer);

}  // namespace synth
