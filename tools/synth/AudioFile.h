#pragma once
// Writing the rendered song as Ogg Vorbis and reading audio files back, both
// through libsndfile.
//
// The encoder picks a random stream serial number for each file, so two
// encodings of the same samples differ in a few header bytes. The writer
// replaces it with a fixed one (and fixes each page's checksum), so the same
// song always gives the same file, byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "Renderer.h"

namespace synth {

struct DecodedAudio {
  int sampleRate = 0;
  int channels = 0;
  int64_t frames = 0;
  std::vector<float> samples;  // interleaved
};

// Encodes at the given Vorbis quality (0..1) into `path` (through a temporary
// file and a rename). False with a message on any failure.
bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, double quality, uint32_t serial,
                    std::string& error);

// Reads a whole audio file as floats.
bool decodeAudio(const std::string& path, DecodedAudio& out, std::string& error);

// Sets the stream serial number of every Ogg page in `bytes` and recomputes the
// page checksums. False when the bytes are not a well-formed Ogg stream.
bool setOggSerial(std::vector<unsigned char>& bytes, uint32_t serial);

// Levels of a stretch of decoded audio, both channels together.
struct Levels {
  double peak = 0.0;  // largest absolute sample
  double rms = 0.0;
  double mean = 0.0;  // DC offset
};
Levels measure(const DecodedAudio& audio, int64_t fromFrame, int64_t toFrame);

double toDb(double amplitude);

}  // namespace synth
