#include "app/CapturePlan.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "base/Files.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CaptureKind captureKindFor(const std::string& path) {
  const std::string lower = files::toLower(path);
  return endsWith(lower, ".mp4") || endsWith(lower, ".mkv") ? CaptureKind::Video : CaptureKind::Frames;
}

int captureFrameTime(int startMs, long k, int fps) {
  // 64-bit product: k * 1000 overflows 32 bits after about 24 days at 1 fps,
  // but only a little over half an hour of frames at 1000 fps.
  const int64_t product = static_cast<int64_t>(k) * 1000;
  // Division rounds towards zero; frames before the start round down too.
  int64_t offset = product / fps;
  if (product % fps != 0 && product < 0) --offset;
  return startMs + static_cast<int>(offset);
}

long capturePreRollFirstFrame(int startMs, int fps) {
  if (startMs <= 0 || fps <= 0) return 0;
  // start + floor(k * 1000 / fps) >= 0  <=>  k >= -start * fps / 1000.
  return -static_cast<long>(static_cast<int64_t>(startMs) * fps / 1000);
}

namespace {
// SplitMix64's finaliser: neighbouring numbers give unrelated seeds.
uint32_t mixSeed(uint64_t value) {
  value += 0x9e3779b97f4a7c15ull;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  value ^= value >> 31;
  return static_cast<uint32_t>(value ^ (value >> 32));
}
}  // namespace

uint32_t captureTickSeed(long tick) { return mixSeed(static_cast<uint64_t>(tick) << 1); }

uint32_t captureDrawSeed(int timeMs, int drawIndex) {
  // Odd inputs: never the seed of a tick.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(timeMs)) << 8) | static_cast<uint8_t>(drawIndex);
  return mixSeed((key << 1) | 1u);
}

long captureFrameCount(int startMs, int endMs, int fps) {
  if (fps <= 0 || endMs <= startMs) return 0;
  // floor(k * 1000 / fps) < span  <=>  k * 1000 < span * fps, so the count is
  // ceil(span * fps / 1000).
  const int64_t span = static_cast<int64_t>(endMs) - startMs;
  return static_cast<long>((span * fps + 999) / 1000);
}

std::string captureFrameName(long k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06ld.png", k);
  return name;
}

bool isCaptureFrameName(const std::string& name) {
  const std::string head = "frame_";
  const std::string tail = ".png";
  if (name.size() < head.size() + 6 + tail.size() || name.compare(0, head.size(), head) != 0 || !endsWith(name, tail))
    return false;
  for (size_t i = head.size(); i < name.size() - tail.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

const char* const kCaptureRecordName = ".capture-record";

std::string captureRecordText(int startMs, int endMs, long frames, int width, int height, int fps, bool sharp,
                              int samples, bool alternative) {
  return "start=" + std::to_string(startMs) + "\nend=" + std::to_string(endMs) + "\nframes=" +
         std::to_string(frames) + "\nmode=" + std::to_string(width) + "x" + std::to_string(height) +
         "\nfps=" + std::to_string(fps) + "\nsharp=" + (sharp ? "1" : "0") + "\nsamples=" +
         std::to_string(samples) + "\nalternative=" + (alternative ? "1" : "0") + "\n";
}

namespace {
std::vector<std::pair<std::string, std::string>> recordEntries(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    at = end + 1;
  }
  return entries;
}
}  // namespace

std::string captureRecordDifference(const std::string& folder, const std::string& ours) {
  const auto theirs = recordEntries(folder);
  std::string difference;
  for (const auto& [name, value] : recordEntries(ours)) {
    std::string other = "nothing";
    for (const auto& entry : theirs) {
      if (entry.first == name) other = entry.second;
    }
    if (other == value) continue;
    if (!difference.empty()) difference += "; ";
    difference += name + " " + other + ", not " + value;
  }
  return difference;
}

std::string capturePartialPath(const std::string& path) { return path + ".part"; }

std::string ffmpegFileArgument(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  if (absolute.empty()) absolute = path;
  return "file:" + absolute.lexically_normal().string();
}

std::string ffmpegSeconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%03d", ms < 0 ? "-" : "", std::abs(ms) / 1000, std::abs(ms) % 1000);
  return text;
}

std::vector<std::string> ffmpegArguments(const VideoEncoding& e) {
  const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
  std::vector<std::string> args = {
      // -xerror: an error ends ffmpeg with a failing status. Without it a
      // trailer that cannot be written (a full disk at the very end) still
      // gives status 0 and a file without an index.
      "-hide_banner", "-loglevel", "error", "-xerror", "-y",
      // The frames: tightly packed top-down RGB, one per 1/fps second.
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", std::to_string(e.fps),
      "-i", "pipe:0"};
  const bool audio = !e.audioPath.empty() && e.audioLengthMs > 0;
  if (audio) {
    // Seeking on the input decodes from the exact sample, so the sound
    // starts with the first frame.
    args.insert(args.end(), {"-ss", ffmpegSeconds(e.audioStartMs), "-t", ffmpegSeconds(e.audioLengthMs),
                             "-i", ffmpegFileArgument(e.audioPath)});
  }
  args.insert(args.end(), {"-map", "0:v:0"});
  if (audio) args.insert(args.end(), {"-map", "1:a:0"});
  // The encoder shares the cores with the software renderer, so it gets the
  // cheapest preset; slower presets pack the film grain tighter but take
  // the renderer's time. The default CRF 23 keeps the whole demo at 1280x720
  // and 30 fps under 10 Mbit/s, a size that can be shared; the grain of the
  // noisiest scenes is what is lost first (bench/video-quality measures it).
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", std::to_string(e.crf), "-pix_fmt", "yuv420p"});
  if (audio) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
  if (e.matroska) {
    args.insert(args.end(), {"-f", "matroska"});
  } else {
    // The index goes to the front so the file plays while it downloads.
    args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
  }
  args.push_back(ffmpegFileArgument(e.outputPath));
  return args;
}

std::vector<std::string> ffprobeFrameCountArguments(const std::string& path) {
  // -count_frames decodes the whole stream: a frame counts only if it decodes.
  return {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
          "-of", "csv=p=0", ffmpegFileArgument(path)};
}

long parseFrameCount(const std::string& output) {
  std::string text = output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == ','))
    text.pop_back();
  if (text.empty() || text.size() > 12) return -1;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stol(text);
}

void flipRgbaToRgb(const uint8_t* rgba, int width, int height, uint8_t* rgb) {
  const size_t w = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = rgba + static_cast<size_t>(height - 1 - y) * w * 4;
    uint8_t* to = rgb + static_cast<size_t>(y) * w * 3;
    for (size_t x = 0; x < w; ++x) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to += 3;
      from += 4;
    }
  }
}

std::string formatByteSize(uint64_t bytes) {
  if (bytes >= 1024ull * 1024 * 1024) return formatted("%.1f GB", bytes / (1024.0 * 1024 * 1024));
  if (bytes >= 1024ull * 1024) return formatted("%.1f MB", bytes / (1024.0 * 1024));
  if (bytes >= 1024) return formatted("%.0f KB", bytes / 1024.0);
  return std::to_string(bytes) + " bytes";
}

std::string captureProgressText(long done, long total, double framesPerSecond) {
  std::string text = "frame " + std::to_string(done) + " of " + std::to_string(total);
  if (framesPerSecond > 0.0) {
    text += ", " + formatted("%.1f", framesPerSecond) + " fps";
    const double left = static_cast<double>(total - done) / framesPerSecond;
    text += ", " + formatted("%.0f", left) + " s left";
  }
  return text;
}

std::string captureSummaryText(long frames, int startMs, int endMs, int fps, double wallSeconds,
                               const std::string& path, uint64_t bytes) {
  std::string text = "captured " + std::to_string(frames) + (frames == 1 ? " frame (" : " frames (") + std::to_string(startMs) + "-" +
                     std::to_string(endMs) + " ms at " + std::to_string(fps) + " fps) in " +
                     formatted("%.1f", wallSeconds) + " s";
  if (wallSeconds > 0.0) text += " (" + formatted("%.1f", frames / wallSeconds) + " fps)";
  return text + ": " + path + ", " + formatByteSize(bytes);
}

std::string captureTimingText(long frames, double renderSeconds, double readBackSeconds, double waitSeconds,
                              double outputSeconds) {
  const double perFrame = frames > 0 ? 1000.0 / static_cast<double>(frames) : 0.0;
  return "per frame: " + formatted("%.1f", renderSeconds * perFrame) + " ms rendering, " +
         formatted("%.1f", readBackSeconds * perFrame) + " ms reading back, " +
         formatted("%.1f", waitSeconds * perFrame) + " ms waiting for the output; the output thread worked " +
         formatted("%.1f", outputSeconds * perFrame) + " ms";
}
