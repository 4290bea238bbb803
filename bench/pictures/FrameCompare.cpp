/*
 * Decides whether two captures of the demo show the same pictures, frame by frame. compareFolders
 * lists the frame files of both folders by number, pairs them and hands the pairs to a pool of
 * threads. Each pair goes through compareFiles, which decodes both files with decodePng into 8-bit
 * RGB or RGBA values and measures them with comparePictures. The resulting Difference values feed
 * passes(), describeFrame() and worstFrame(). The threads share only the work list, the result
 * vector, which is sized before they start, and an atomic counter that hands out indices.
 */
#include "FrameCompare.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace framecompare {

namespace {

// libpng reports errors through a callback that must not return; this one
// keeps the message and jumps back to decodePng.
void onPngError(png_structp png, png_const_charp message) {
  // The error pointer is the caller's error string, which decodePng registered with
  // png_create_read_struct; png_longjmp lands in the setjmp branch of decodePng and never returns
  // here.
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Warnings are dropped, so they neither print nor fail the decode; only errors reach the caller.
void onPngWarning(png_structp, png_const_charp) {}

struct FileCloser {
  // Closes the file on every return of decodePng, including the one after a longjmp: the jump
  // lands inside decodePng, and its ordinary return from there runs the destructor.
  void operator()(FILE* file) const { std::fclose(file); }
};

// "frame_000012.png" -> 12; -1 for any other name.
long frameNumber(const std::string& name) {
  const std::string prefix = "frame_";
  const std::string suffix = ".png";
  // At least six digits are required: "frame_1.png" is 11 characters, under the 16 that the
  // prefix, six digits and the suffix need, so it gives -1.
  if (name.size() < prefix.size() + 6 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // More than 12 digits, or any non-digit between prefix and suffix, gives -1, so stol only ever
  // sees a short run of decimal digits.
  if (digits.size() > 12 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::stol(digits);
}

bool listFrames(const std::string& folder, std::map<long, std::string>& frames, std::string& error) {
  std::error_code code;
  std::filesystem::directory_iterator it(folder, code);
  if (code) {
    error = "cannot read " + folder + ": " + code.message();
    return false;
  }
  for (const auto& entry : it) {
    const long number = frameNumber(entry.path().filename().string());
    // Two names with the same number, such as "frame_000012.png" and "frame_0000012.png", keep
    // whichever the directory listing yields last, and that order is unspecified.
    if (number >= 0) frames[number] = entry.path().string();
  }
  return true;
}

Difference compareFiles(const std::string& basePath, const std::string& changedPath) {
  Difference difference;
  Picture base;
  Picture changed;
  std::string error;
  // An empty path marks a frame that only one folder has; compareFolders leaves that side of its
  // pair empty.
  if (basePath.empty() || changedPath.empty()) {
    difference.problem = basePath.empty() ? "missing from the base capture" : "missing from the new capture";
  } else if (!decodePng(basePath, base, error)) {
    difference.problem = "base frame unreadable: " + error;
  } else if (!decodePng(changedPath, changed, error)) {
    difference.problem = "new frame unreadable: " + error;
  } else {
    difference = comparePictures(base, changed);
  }
  return difference;
}

}  // namespace

bool decodePng(const std::string& path, Picture& picture, std::string& error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  // The error string is also the libpng error pointer, so a message set by onPngError is already
  // in it when the setjmp branch runs.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // No local of this function changes between here and a jump back: the
  // decoded rows go straight into the caller's picture.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error.empty()) error = "not a PNG file";
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  // Together with png_set_expand, this leaves 3 channels, or 4 when the file has alpha, so grey
  // and RGB captures of the same picture compare equal.
  png_set_gray_to_rgb(png);
  // This is 1 for a plain file and 7 for an Adam7 interlaced one; each pass reads every row again
  // into the same buffer, and libpng fills in that pass's pixels.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.channels = png_get_channels(png, info);
  // Read after png_read_update_info, so it is the transformed row size: a 7 x 5 RGB file gives 21
  // bytes per row and 105 values in all.
  const size_t stride = png_get_rowbytes(png, info);
  // A failure after this point leaves width, height and channels already set in the caller's
  // picture.
  picture.values.assign(stride * picture.height, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture.height; ++y) png_read_row(png, picture.values.data() + stride * y, nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool Difference::passes() const {
  // Integer form of within / values >= 0.999: with 3000 values, 2997 within gives 2997000 >=
  // 2997000 and passes, while 2996 does not. A Difference with a problem, or with nothing
  // compared, never passes.
  return problem.empty() && values > 0 && within * 1000 >= values * kRequiredPerMille;
}

double Difference::shareWithin() const {
  return values == 0 ? 0.0 : static_cast<double>(within) / static_cast<double>(values);
}

Difference comparePictures(const Picture& base, const Picture& changed) {
  Difference difference;
  // The shape is checked before the bytes, so two buffers of equal size but different layout fail
  // here.
  if (base.width != changed.width || base.height != changed.height || base.channels != changed.channels) {
    difference.problem = "sizes differ: " + std::to_string(base.width) + "x" + std::to_string(base.height) + "x" +
                         std::to_string(base.channels) + " against " + std::to_string(changed.width) + "x" +
                         std::to_string(changed.height) + "x" + std::to_string(changed.channels);
    return difference;
  }
  const size_t count = std::min(base.values.size(), changed.values.size());
  if (count == 0) {
    difference.problem = "empty pictures";
    return difference;
  }
  uint64_t within = 0;
  int largest = 0;
  for (size_t i = 0; i < count; ++i) {
    // The absolute difference counts a darker value the same as a brighter one.
    const int d = std::abs(static_cast<int>(base.values[i]) - static_cast<int>(changed.values[i]));
    within += d <= kTolerance;
    largest = std::max(largest, d);
  }
  difference.values = count;
  difference.within = within;
  difference.largest = largest;
  return difference;
}

bool compareFolders(const std::string& base, const std::string& changed, int threads,
                    std::vector<FrameResult>& results, std::string& error) {
  std::map<long, std::string> baseFrames;
  std::map<long, std::string> changedFrames;
  // A folder that cannot be read stops the comparison, and error names the first such folder.
  if (!listFrames(base, baseFrames, error) || !listFrames(changed, changedFrames, error)) return false;
  std::map<long, std::pair<std::string, std::string>> pairs;
  // The union of both listings: a number found in only one folder keeps an empty path on the other
  // side, which compareFiles reports as missing.
  for (const auto& [number, path] : baseFrames) pairs[number].first = path;
  for (const auto& [number, path] : changedFrames) pairs[number].second = path;
  if (pairs.empty()) {
    error = "no frames (frame_NNNNNN.png) in " + base + " or " + changed;
    return false;
  }

  // Copied out of the map in ascending frame number, so results come out in frame order whichever
  // thread handles which entry.
  std::vector<std::pair<long, std::pair<std::string, std::string>>> work(pairs.begin(), pairs.end());
  // Sized before any thread starts, so no thread resizes it; each index is written by exactly one
  // worker.
  results.assign(work.size(), FrameResult());
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    // next++ is an atomic fetch-and-add, so each index is claimed once, and a worker stops at the
    // first index past the end.
    for (size_t i = next++; i < work.size(); i = next++) {
      results[i].number = work[i].first;
      results[i].difference = compareFiles(work[i].second.first, work[i].second.second);
    }
  };
  std::vector<std::thread> pool;
  // The count includes the calling thread, which also runs worker: threads of 2 with 4 frames
  // starts one extra thread, and zero or negative threads still give 1.
  const int count = std::max(1, std::min<int>(threads, static_cast<int>(work.size())));
  for (int t = 1; t < count; ++t) pool.emplace_back(worker);
  worker();
  // All workers are joined before the return, so results is complete for the caller.
  for (std::thread& thread : pool) thread.join();
  return true;
}

std::string describeFrame(const FrameResult& result, int fps, int startMs) {
  // Integer division floors the time: frame 3 at 30 fps from 60000 ms is 60000 + 3000 / 30 =
  // 60100, printed as 60.100 s. An fps below 1 is taken as 1.
  const long long ms = startMs + result.number * 1000LL / std::max(fps, 1);
  char head[96];
  std::snprintf(head, sizeof head, "frame %ld at %lld.%03lld s: ", result.number, ms / 1000, ms % 1000);
  const Difference& d = result.difference;
  if (!d.problem.empty()) return head + d.problem;
  char body[160];
  // A largest difference of 0 means every value matched exactly.
  if (d.largest == 0) {
    std::snprintf(body, sizeof body, "identical");
  } else {
    std::snprintf(body, sizeof body, "%.4f %% of values within %d/255, largest difference %d/255",
                  d.shareWithin() * 100.0, kTolerance, d.largest);
  }
  return head + std::string(body);
}

const FrameResult* worstFrame(const std::vector<FrameResult>& results) {
  const FrameResult* worst = nullptr;
  auto worse = [](const FrameResult& a, const FrameResult& b) {
    const bool aBroken = !a.difference.problem.empty();
    const bool bBroken = !b.difference.problem.empty();
    if (aBroken != bBroken) return aBroken;
    // No broken frame is worse than another, so the first broken frame in the list stays.
    if (aBroken) return false;
    // Compared as integers (within_a / values_a < within_b / values_b) so
    // that equal shares tie exactly and fall to the largest difference.
    const unsigned __int128 left = static_cast<unsigned __int128>(a.difference.within) * b.difference.values;
    const unsigned __int128 right = static_cast<unsigned __int128>(b.difference.within) * a.difference.values;
    if (left != right) return left < right;
    return a.difference.largest > b.difference.largest;
  };
  for (const FrameResult& result : results) {
    // Only a strictly worse frame replaces the current one, so on a full tie the earlier frame is
    // returned.
    if (!worst || worse(result, *worst)) worst = &result;
  }
  return worst;
}

}  // namespace framecompare
