#pragma once
// Frame-by-frame comparison of two captures of the demo (folders of
// "frame_NNNNNN.png" files), to show that a change left the picture as it
// was. Two frames count as the same picture when at least 99.9 % of their
// channel values differ by at most 3/255: small enough to catch a moved
// edge, a lost effect or a shifted colour, loose enough for rounding that
// a reordered calculation may change.
//
// Use: compareFolders(base, changed, results) fills one result per frame
// number found in either folder; describeFrame() words one of them;
// worstFrame() picks the one to report.
//
// What it does NOT do: align captures of different lengths or frame rates
// (a frame missing on one side fails), or compare anything but 8-bit
// channel values (16-bit PNGs are reduced to 8 bits first).

#include <cstdint>
#include <string>
#include <vector>

namespace framecompare {

constexpr int kTolerance = 3;           // largest channel difference that counts as equal, in 1/255
constexpr int kRequiredPerMille = 999;  // share of values that must be within it

// A decoded picture: rows top to bottom, 8 bits per channel, grey and
// palette pictures expanded to RGB; alpha kept when the file has it.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> values;
};

bool decodePng(const std::string& path, Picture& picture, std::string& error);

struct Difference {
  uint64_t values = 0;  // channel values compared
  uint64_t within = 0;  // of those, the ones within kTolerance
  int largest = 0;      // largest difference of one channel value
  std::string problem;  // set when the two could not be compared at all

  bool passes() const;
  double shareWithin() const;  // 0..1; 0 when nothing could be compared
};

Difference comparePictures(const Picture& base, const Picture& changed);

struct FrameResult {
  long number = 0;
  Difference difference;
};

// Compares every frame of the two folders, using up to `threads` threads.
// Results are in frame order. Returns false (with the reason) when a folder
// cannot be read or neither holds a frame: nothing compared is no proof.
bool compareFolders(const std::string& base, const std::string& changed, int threads,
                    std::vector<FrameResult>& results, std::string& error);

// "frame 12 at 6.000 s: 99.812 % of values within 3/255, largest difference 45/255"
// A frame k of a capture shows demo time startMs + floor(k * 1000 / fps).
std::string describeFrame(const FrameResult& result, int fps, int startMs);

// The frame that failed worst: one that could not be compared at all, else
// the lowest share within the tolerance, then the largest difference.
// Null for an empty list.
const FrameResult* worstFrame(const std::vector<FrameResult>& results);

}  // namespace framecompare
