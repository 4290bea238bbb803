/*
 * Writes and reads audio through libsndfile. writeOggVorbis encodes into path.tmp and reads the
 * bytes back. setOggSerial then sets every Ogg page's serial to the given value and recomputes its
 * checksum, and the temp file is renamed over path. decodeAudio reads a whole file as interleaved
 * floats; measure and toDb turn a frame range into peak, mean and RMS levels and decibels.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace synth {

namespace {

uint32_t oggCrc(const unsigned char* data, size_t size) {
  // The table is built on first use. Entry i is byte i run through the 32-bit register most
  // significant bit first, with no bit reversal.
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  // The CRC starts at 0 and has no final inversion. It is computed over the whole page with its
  // checksum field set to zero.
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

void put32(unsigned char* p, uint32_t v) {
  // Stores a 32-bit value little-endian, the byte order of the Ogg header fields.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char* p) {
  // p[3] is widened to uint32_t before the 24-bit shift, so its top bit does not land in the sign
  // bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool setOggSerial(std::vector<unsigned char>& bytes, uint32_t serial) {
  if (bytes.empty()) return false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Page header: "OggS", version, flags, granule (8), serial (4), page
    // number (4), checksum (4), segment count, segment table.
    if (bytes.size() - pos < 27 || bytes[pos] != 'O' || bytes[pos + 1] != 'g' || bytes[pos + 2] != 'g' ||
        bytes[pos + 3] != 'S')
      return false;
    // Byte 26 is the segment count. The page size is 27, plus that count, plus the sum of the
    // segment lengths in the table.
    const size_t segments = bytes[pos + 26];
    if (bytes.size() - pos < 27 + segments) return false;
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += bytes[pos + 27 + i];
    if (bytes.size() - pos < size) return false;
    unsigned char* page = bytes.data() + pos;
    const uint32_t stored = get32(page + 22);
    put32(page + 22, 0);
    // Matching the stored checksum confirms the walk is on real page boundaries. Any mismatch
    // fails the whole rewrite.
    if (oggCrc(page, size) != stored) return false;  // not what the encoder wrote
    // The serial is at offset 14. The new checksum covers the new serial, with the checksum field
    // still zero.
    put32(page + 14, serial);
    put32(page + 22, oggCrc(page, size));
    pos += size;
  }
  // An empty buffer fails, but a walk that ends exactly at the last byte returns true.
  return true;
}

bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, double quality, uint32_t serial,
                    std::string& error) {
  const std::string temp = path + ".tmp";
  SF_INFO info{};
  info.samplerate = Song::kSampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = temp + ": " + sf_strerror(nullptr);
    return false;
  }
  // The quality must be set before the first sample is written.
  double q = quality;
  // If the encoder refuses the value, the temp file is closed and deleted.
  if (sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof q) != SF_TRUE) {
    error = temp + ": the encoder refuses quality " + std::to_string(quality);
    sf_close(file);
    std::remove(temp.c_str());
    return false;
  }
  const size_t block = 4096;
  // Frames go out in interleaved blocks of 4096, and the last block writes only n. For example,
  // 10000 frames go as 4096, 4096 and 1808.
  std::vector<float> interleaved(block * 2);
  for (size_t at = 0; at < audio.frames(); at += block) {
    const size_t n = std::min(block, audio.frames() - at);
    for (size_t i = 0; i < n; ++i) {
      interleaved[2 * i] = audio.left[at + i];
      interleaved[2 * i + 1] = audio.right[at + i];
    }
    if (sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
      error = temp + ": " + sf_strerror(file);
      sf_close(file);
      std::remove(temp.c_str());
      return false;
    }
  }
  // The file must be closed before it is read back, so that the encoder has written all its pages.
  if (sf_close(file) != 0) {
    error = temp + ": cannot finish the file";
    std::remove(temp.c_str());
    return false;
  }

  std::vector<unsigned char> bytes;
  // The bytes are patched in memory, then the temp file is truncated and rewritten. path itself is
  // touched only by the final rename.
  if (!readFile(temp, bytes) || !setOggSerial(bytes, serial)) {
    error = temp + ": the encoder wrote no valid Ogg stream";
    std::remove(temp.c_str());
    return false;
  }
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = temp + ": cannot write";
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot replace the file";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool decodeAudio(const std::string& path, DecodedAudio& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  out.sampleRate = info.samplerate;
  out.channels = info.channels;
  out.samples.clear();
  // Read until the decoder stops rather than trusting the frame count of the
  // header: that is what a player hears.
  std::vector<float> chunk(8192 * std::max(1, info.channels));
  sf_count_t got;
  // got counts frames, so got*channels samples are appended.
  while ((got = sf_readf_float(file, chunk.data(), 8192)) > 0)
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
  sf_close(file);
  // The frame count comes from the samples actually read. Zero channels gives 0 frames, which
  // leads to the no-audio error.
  out.frames = info.channels > 0 ? static_cast<int64_t>(out.samples.size()) / info.channels : 0;
  if (out.frames == 0) {
    error = path + ": no audio";
    return false;
  }
  return true;
}

Levels measure(const DecodedAudio& audio, int64_t fromFrame, int64_t toFrame) {
  Levels levels;
  // Clamped so that 0 <= fromFrame <= toFrame <= frames. An empty range returns a
  // default-constructed Levels.
  fromFrame = std::clamp<int64_t>(fromFrame, 0, audio.frames);
  toFrame = std::clamp<int64_t>(toFrame, fromFrame, audio.frames);
  const size_t begin = static_cast<size_t>(fromFrame) * audio.channels;
  const size_t end = static_cast<size_t>(toFrame) * audio.channels;
  if (end == begin) return levels;
  double sum = 0.0, squares = 0.0;
  // All channels are pooled: peak, mean and RMS are taken over every interleaved sample, not per
  // channel.
  for (size_t i = begin; i < end; ++i) {
    const double s = audio.samples[i];
    levels.peak = std::max(levels.peak, std::fabs(s));
    sum += s;
    squares += s * s;
  }
  levels.mean = sum / (end - begin);
  levels.rms = std::sqrt(squares / (end - begin));
  return levels;
}

// Amplitude 0.5 gives about -6.02 dB. Zero or negative amplitude returns -999 instead of taking
// the logarithm.
double toDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -999.0; }

}  // namespace synth
