#pragma once
// The arithmetic and the texts of an offline capture, apart from GL, threads
// and processes: which demo time each frame shows, how many frames a range
// has, what a frame file is called, the ffmpeg command for a video and the
// progress and summary lines.
//
// Frame k of a capture shows demo time start + floor(k * 1000 / fps), so a
// capture depends on nothing but its range and frame rate.

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureKind {
  Frames,  // a folder of PNG frames
  Video,   // one .mp4 or .mkv file written by ffmpeg
};

// A path ending in ".mp4" or ".mkv" (any case) is a video; anything else is
// a folder of frames.
CaptureKind captureKindFor(const std::string& path);

// The demo time in ms that frame k shows. A negative k counts back from the
// start on the same grid (rounding down), as the pre-roll does.
int captureFrameTime(int startMs, long k, int fps);

// The first frame of the capture's grid at or after the production's start:
// 0 for a capture from 0, negative for a later start (-90 for 3000 ms at
// 30 fps). A capture that starts later first runs the updates of frames
// first..-1 without drawing them, so its scenes reach its first frame in the
// state a capture from 0 leaves them in.
long capturePreRollFirstFrame(int startMs, int fps);

// The seeds of the random generator in a capture: before each tick of the
// production (numbered from its start) and before each scene's draw (by the
// frame's demo time and the scene's place in the drawing order). The
// numbers a tick or a draw sees then depend on nothing but demo time, not on
// which frames were drawn before.
uint32_t captureTickSeed(long tick);
uint32_t captureDrawSeed(int timeMs, int drawIndex);

// The number of frames whose time lies in [startMs, endMs); 0 for an empty
// or reversed range.
long captureFrameCount(int startMs, int endMs, int fps);

// "frame_000000.png", "frame_000001.png", ...
std::string captureFrameName(long k);
// True for a name captureFrameName gives ("frame_" and six or more digits
// and ".png"): how a folder is known to hold an earlier capture.
bool isCaptureFrameName(const std::string& name);

// The file in a folder of frames that records what they show.
extern const char* const kCaptureRecordName;

// The record of a capture into a folder: one "name=value" line each for the
// range, the frame count, the mode, the frame rate and the options that
// change the picture.
std::string captureRecordText(int startMs, int endMs, long frames, int width, int height, int fps, bool sharp,
                              int samples, bool alternative);

// What differs between a folder's record and this capture's, as
// "fps 10, not 30; mode 64x36, not 320x180" (the folder's value first);
// empty when they agree.
std::string captureRecordDifference(const std::string& folder, const std::string& ours);

// The name an output is written under until it is complete.
std::string capturePartialPath(const std::string& path);

// What ffmpeg is asked to make.
struct VideoEncoding {
  std::string outputPath;  // written as given (the caller passes the partial name)
  bool matroska = false;   // .mkv; otherwise MP4 with the index at the front
  int width = 0;
  int height = 0;
  int fps = 60;
  std::string audioPath;   // the music file; empty for a silent video
  int audioStartMs = 0;
  int audioLengthMs = 0;
  int crf = 23;            // x264's quality scale: 0 is lossless, 51 the worst
};

// The argument list for the ffmpeg program (without the program itself):
// raw RGB frames on standard input, H.264 in yuv420p, the music cut to the
// range as AAC. File names are passed through ffmpegFileArgument.
std::vector<std::string> ffmpegArguments(const VideoEncoding& encoding);

// A file name as ffmpeg must see it to treat it as nothing but a file: an
// absolute path behind the "file:" protocol, so that a name starting with '-'
// cannot pass for an option and "name:..." cannot pick another protocol.
std::string ffmpegFileArgument(const std::string& path);

// Seconds with millisecond digits, as ffmpeg reads them: 1500 -> "1.500".
std::string ffmpegSeconds(int ms);

// The argument list for the ffprobe program that counts the frames of the
// first video stream of a file by decoding them, and the count read from
// its output (-1 when the output holds no count).
std::vector<std::string> ffprobeFrameCountArguments(const std::string& path);
long parseFrameCount(const std::string& output);

// Turns a bottom-up RGBA read-back of width x height into top-down RGB rows.
void flipRgbaToRgb(const uint8_t* rgba, int width, int height, uint8_t* rgb);

// "frame 12 of 150, 27.3 fps, 5 s left"
std::string captureProgressText(long done, long total, double framesPerSecond);

// "captured 150 frames (0-5000 ms at 30 fps) in 6.2 s (24.2 fps): out.mp4, 1.3 MB"
std::string captureSummaryText(long frames, int startMs, int endMs, int fps, double wallSeconds,
                               const std::string& path, uint64_t bytes);

// Where the time of each frame went, in ms per frame: "per frame: 41.0 ms
// rendering, 3.0 ms reading back, 0.0 ms waiting for the output; the output
// thread worked 25.0 ms"
std::string captureTimingText(long frames, double renderSeconds, double readBackSeconds, double waitSeconds,
                              double outputSeconds);

// "1.3 MB", "820 KB", "512 bytes"
std::string formatByteSize(uint64_t bytes);
