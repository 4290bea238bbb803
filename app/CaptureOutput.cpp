#include "app/CaptureOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}
}  // namespace

// ---- PngFolderSink -----------------------------------------------------------

PngFolderSink::PngFolderSink(std::string folder, int width, int height, bool replace, int level)
    : folder_(std::move(folder)), width_(width), height_(height), replace_(replace), level_(level) {}

namespace {

// The names of an earlier capture's frames in a folder, sorted.
std::vector<std::string> framesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (isCaptureFrameName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A frame is written under NAME.part and renamed when whole; a run killed
// on the way leaves the part behind.
void removeTornFrames(const std::string& folder) {
  const std::string tail = ".part";
  std::error_code failure;
  for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        isCaptureFrameName(name.substr(0, name.size() - tail.size()))) {
      ::unlink(entry->path().c_str());
    }
  }
}

}  // namespace

long firstMissingCaptureFrame(const std::string& folder, long total) {
  for (long k = 0; k < total; ++k) {
    struct stat info;
    const std::string path = (fs::path(folder) / captureFrameName(k)).string();
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return k;
  }
  return total;
}

bool PngFolderSink::open(std::string& error) {
  std::error_code failure;
  const bool existed = fs::exists(folder_, failure);
  if (existed && !fs::is_directory(folder_, failure)) {
    error = folder_ + " exists and is not a folder";
    return false;
  }
  fs::create_directories(folder_, failure);
  if (failure) {
    error = "cannot make the folder " + folder_ + ": " + failure.message();
    return false;
  }
  madeFolder_ = !existed;
  if (keep_) removeTornFrames(folder_);
  const std::vector<std::string> earlier = keep_ ? std::vector<std::string>() : framesIn(folder_);
  if (!earlier.empty()) {
    if (!replace_) {
      error = folder_ + " already holds " + std::to_string(earlier.size()) +
              " frames of an earlier capture; --replace replaces them";
      return false;
    }
    std::string pattern = (fs::path(folder_) / ".capture-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
      error = "cannot write into " + folder_ + ": " + platform::systemError(errno);
      return false;
    }
    staging_ = pattern;
  }
  // Writing a first file now tells an unwritable folder before anything
  // renders.
  const std::string probe = (fs::path(target()) / ".capture-probe").string();
  std::string reason;
  if (!platform::writeFileReplacing(probe, "", 0, reason)) {
    error = "cannot write into " + folder_ + ": " + reason;
    abandon();
    return false;
  }
  ::unlink(probe.c_str());
  return true;
}

bool PngFolderSink::write(long index, const uint8_t* rgb, std::string& error) {
  if (!platform::encodePng(rgb, width_, height_, level_, png_, error)) return false;
  const std::string path = (fs::path(target()) / captureFrameName(index)).string();
  if (!platform::writeFileReplacing(path, png_.data(), png_.size(), error)) return false;
  bytes_ += png_.size();
  written_ = index + 1;
  return true;
}

bool PngFolderSink::finish(std::string& error) {
  if (staging_.empty()) return true;
  // The new capture is complete: only now does the earlier one go.
  for (const std::string& name : framesIn(folder_)) ::unlink((fs::path(folder_) / name).c_str());
  for (long k = 0; k < written_; ++k) {
    const std::string name = captureFrameName(k);
    if (::rename((fs::path(staging_) / name).c_str(), (fs::path(folder_) / name).c_str()) != 0) {
      error = "cannot move " + name + " into " + folder_ + ": " + platform::systemError(errno);
      return false;
    }
  }
  ::rmdir(staging_.c_str());
  staging_.clear();
  return true;
}

void PngFolderSink::abandon() {
  if (keep_) {
    // A resumable capture: every complete frame stays for the next try. A
    // folder it made stays only when it holds something.
    if (madeFolder_) ::rmdir(folder_.c_str());
    madeFolder_ = false;
    written_ = 0;
    bytes_ = 0;
    return;
  }
  // An incomplete run of frames would pass for a shorter capture: take back
  // every frame this run wrote.
  for (long k = 0; k < written_; ++k) ::unlink((fs::path(target()) / captureFrameName(k)).c_str());
  if (!staging_.empty()) ::rmdir(staging_.c_str());
  staging_.clear();
  // rmdir leaves a folder that holds anything else.
  if (madeFolder_) ::rmdir(folder_.c_str());
  madeFolder_ = false;
  written_ = 0;
  bytes_ = 0;
}

// ---- VideoSink ------------------------------------------------------------------

VideoSink::VideoSink(std::string program, VideoEncoding encoding)
    : program_(std::move(program)), encoding_(std::move(encoding)) {}

bool VideoSink::open(std::string& error) {
  const std::string finalPath = encoding_.outputPath;
  partial_ = capturePartialPath(finalPath);
  // Making the partial file ourselves gives a plain reason for a folder that
  // is missing or cannot be written, before ffmpeg is involved.
  const int fd = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + finalPath + ": " + platform::systemError(errno);
    return false;
  }
  ::close(fd);
  VideoEncoding toPartial = encoding_;
  toPartial.outputPath = partial_;
  if (!process_.start(program_, ffmpegArguments(toPartial), error)) {
    ::unlink(partial_.c_str());
    return false;
  }
  return true;
}

bool VideoSink::write(long, const uint8_t* rgb, std::string& error) {
  const size_t size = static_cast<size_t>(encoding_.width) * encoding_.height * 3;
  std::string reason;
  if (process_.write(rgb, size, reason)) return true;
  // ffmpeg stopped reading: its exit status and last line say why.
  std::string status;
  if (process_.finish(status)) status = "exited early";
  error = "ffmpeg stopped before the last frame (" + reason + "): " + status;
  ::unlink(partial_.c_str());
  return false;
}

bool VideoSink::finish(std::string& error) {
  std::string status;
  if (!process_.finish(status)) {
    error = "ffmpeg failed: " + status;
    ::unlink(partial_.c_str());
    return false;
  }
  struct stat info;
  if (::stat(partial_.c_str(), &info) != 0 || info.st_size == 0) {
    error = "ffmpeg reported success but wrote no video";
    ::unlink(partial_.c_str());
    return false;
  }
  if (::rename(partial_.c_str(), encoding_.outputPath.c_str()) != 0) {
    error = "cannot rename " + partial_ + " to " + encoding_.outputPath + ": " + platform::systemError(errno);
    ::unlink(partial_.c_str());
    return false;
  }
  bytes_ = static_cast<uint64_t>(info.st_size);
  return true;
}

void VideoSink::abandon() {
  process_.kill();
  if (!partial_.empty()) ::unlink(partial_.c_str());
}

// ---- CaptureWriter ------------------------------------------------------------

CaptureWriter::CaptureWriter(FrameSink& sink, int width, int height, int depth)
    : sink_(sink), width_(width), height_(height), depth_(depth < 1 ? 1 : depth) {
  thread_ = std::thread(&CaptureWriter::run, this);
}

CaptureWriter::~CaptureWriter() { drain(); }

std::vector<uint8_t> CaptureWriter::acquire() {
  const auto asked = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !spare_.empty() || buffers_ < depth_ || failed_; });
  waitSeconds_ += secondsBetween(asked, std::chrono::steady_clock::now());
  if (!spare_.empty()) {
    std::vector<uint8_t> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }
  ++buffers_;
  lock.unlock();
  return std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 4);
}

void CaptureWriter::submit(long index, std::vector<uint8_t> rgba) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_ || closing_) {
    spare_.push_back(std::move(rgba));
  } else {
    queue_.push_back({index, std::move(rgba)});
  }
  changed_.notify_all();
}

bool CaptureWriter::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

std::string CaptureWriter::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

long CaptureWriter::framesWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

double CaptureWriter::busySeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return busySeconds_;
}

double CaptureWriter::waitSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waitSeconds_;
}

bool CaptureWriter::drain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

void CaptureWriter::run() {
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (;;) {
    Pending frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    const auto began = std::chrono::steady_clock::now();
    flipRgbaToRgb(frame.rgba.data(), width_, height_, rgb.data());
    std::string reason;
    const bool ok = sink_.write(frame.index, rgb.data(), reason);
    const double busy = secondsBetween(began, std::chrono::steady_clock::now());
    std::lock_guard<std::mutex> lock(mutex_);
    busySeconds_ += busy;
    spare_.push_back(std::move(frame.rgba));
    if (ok) {
      ++written_;
    } else {
      failed_ = true;
      error_ = reason;
      // Nothing more will be written: hand every waiting buffer back.
      for (Pending& pending : queue_) spare_.push_back(std::move(pending.rgba));
      queue_.clear();
    }
    changed_.notify_all();
  }
}
