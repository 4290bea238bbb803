/*
 * Takes the frames a capture reads back and writes them out, either as PNG files in a folder or as
 * raw RGB piped into ffmpeg for a video file. PngFolderSink and VideoSink each hold a lock on
 * their output while open, keep a finished result apart from a half-written one, and either
 * finish() into the final names or abandon() to take back what the run wrote. CaptureWriter sits
 * between the frame loop and a sink: a background thread takes queued RGBA buffers in order,
 * converts each to RGB and hands it to the sink, while a small pool of buffers bounds how far
 * rendering can run ahead. The expected order is to open the sink, build the writer on it, call
 * acquire then submit or giveBack for each frame, and drain before calling finish or abandon on
 * the sink.
 */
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
#include <zlib.h>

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
  // Stops at the first error, so a folder that is missing or cannot be read yields what was listed
  // so far, possibly nothing.
  std::vector<std::string> names;
  std::error_code failure;
  // The error_code form is used so a failing directory read ends the loop instead of throwing.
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
    // Only a name that ends in ".part" with a capture frame name before it is removed, so other
    // files that happen to end in ".part" stay.
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        isCaptureFrameName(name.substr(0, name.size() - tail.size()))) {
      ::unlink(entry->path().c_str());
    }
  }
}

}  // namespace

namespace {

// Reads four bytes as a big-endian unsigned 32-bit value, the order PNG uses for chunk lengths,
// CRCs and the IHDR size; the caller must ensure at + 3 is inside bytes.
uint32_t get32(const std::string& bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// A small file of ours read whole, never through a link or from a FIFO.
bool readSmallFile(const std::string& path, std::string& out, size_t limit) {
  out.clear();
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW makes it fail on a symbolic
  // link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  // Anything but a regular file, or a file over the limit, is refused before a byte is read.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= limit;
  if (ok) {
    out.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, &out[done], out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file that shrank during the read stops early and fails here rather than returning a short
    // result.
    ok = done == out.size();
  }
  ::close(fd);
  return ok;
}

// "OUT is being written by another capture (process 1234)"
std::string busyText(const std::string& output, long holder) {
  // A holder of 0 or less gives the text without the process part.
  std::string text = output + " is being written by another capture";
  if (holder > 0) text += " (process " + std::to_string(holder) + ")";
  return text;
}

}  // namespace

bool isWholeCaptureFrame(const std::string& path, int width, int height) {
  std::string bytes;
  // The limit here is 2^31 bytes.
  if (!readSmallFile(path, bytes, size_t(1) << 31)) return false;
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  // 45 bytes is the least a PNG can be: the 8-byte signature, a 25-byte IHDR chunk (12 bytes of
  // framing plus 13 of data) and a 12-byte IEND chunk.
  if (bytes.size() < 8 + 25 + 12 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
  size_t at = 8;
  bool first = true;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = get32(bytes, at);
    // Each chunk has 4 bytes of length, 4 of type, the data and a 4-byte CRC; a length that
    // reaches past the end of the file means the file is cut short.
    if (length > bytes.size() - at - 12) return false;
    const std::string type = bytes.substr(at + 4, 4);
    // The CRC covers the type and the data, length + 4 bytes starting at the type.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + at + 4),
                            static_cast<uInt>(length + 4));
    if (get32(bytes, at + 8 + length) != static_cast<uint32_t>(crc)) return false;
    if (first) {
      // IHDR must come first with 13 bytes of data, whose first two fields, at chunk offsets 8 and
      // 12, are the width and the height; a frame of another mode fails here.
      if (type != "IHDR" || length != 13) return false;
      if (get32(bytes, at + 8) != static_cast<uint32_t>(width) || get32(bytes, at + 12) != static_cast<uint32_t>(height))
        return false;
      first = false;
    }
    at += 12 + length;
    // Only an IEND that ends exactly at the end of the file counts; for the 45-byte file above, at
    // reaches 33 after IHDR and 45 after IEND, which equals the size.
    if (type == "IEND") return at == bytes.size();
  }
  return false;
}

PngFolderSink::~PngFolderSink() {
  if (lock_ >= 0) ::close(lock_);
}

long firstMissingCaptureFrame(const std::string& folder, long total, int width, int height) {
  for (long k = 0; k < total; ++k) {
    // Reads and checks every frame from 0 onward; the result is the first index that is not a
    // whole frame, or total when all of them are.
    if (!isWholeCaptureFrame((fs::path(folder) / captureFrameName(k)).string(), width, height)) return k;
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
  // An existing folder is no error for create_directories, so this fails only when the folder
  // cannot be made.
  fs::create_directories(folder_, failure);
  if (failure) {
    error = "cannot make the folder " + folder_ + ": " + failure.message();
    return false;
  }
  // Records whether abandon() may remove the folder again.
  madeFolder_ = !existed;
  // The folder's own descriptor carries the lock and stays open until unlock(), so a second
  // capture into the same folder is refused.
  lock_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  long holder = 0;
  if (lock_ < 0 || !platform::lockOutputFolder(lock_, holder)) {
    error = lock_ < 0 ? "cannot read the folder " + folder_ + ": " + platform::systemError(errno)
                      : busyText(folder_, holder);
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    // Made by the other capture a moment ago, or by us: left alone either way.
    madeFolder_ = false;
    return false;
  }
  // Only a resumed capture clears the leftover .part files here; in the other case an earlier
  // capture's frames are handled by the staging below.
  if (keep_) removeTornFrames(folder_);
  const std::string recordPath = (fs::path(folder_) / kCaptureRecordName).string();
  if (keep_ && !record_.empty()) {
    // Only the same capture continues: frames of another range, mode, rate
    // or look would make one video of two.
    std::string earlierRecord;
    // The earlier record must describe the same capture, down to its range, mode, rate and look,
    // or resuming is refused.
    if (readSmallFile(recordPath, earlierRecord, 4096)) {
      const std::string difference = captureRecordDifference(earlierRecord, record_);
      if (!difference.empty()) {
        error = folder_ + " holds frames of another capture (" + difference +
                "); --resume continues only the capture that made them";
        return false;
      }
    } else if (!framesIn(folder_).empty()) {
      error = folder_ + " holds frames without a record of what they show (" + kCaptureRecordName +
              "); --resume cannot tell whether they belong to this capture";
      return false;
    }
  }
  // A resumed capture keeps the earlier frames, so they are not counted as frames to replace.
  const std::vector<std::string> earlier = keep_ ? std::vector<std::string>() : framesIn(folder_);
  if (!earlier.empty()) {
    if (!replace_) {
      error = folder_ + " already holds " + std::to_string(earlier.size()) +
              " frames of an earlier capture; --replace replaces them";
      return false;
    }
    // The new frames go into a fresh hidden folder inside the target, so the earlier capture stays
    // whole until finish() succeeds.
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
  // An empty file written and removed at once shows that the place the frames will go is writable.
  if (!platform::writeFileReplacing(probe, "", 0, reason)) {
    error = "cannot write into " + folder_ + ": " + reason;
    // Takes back the staging folder, the record and a folder made here.
    abandon();
    return false;
  }
  ::unlink(probe.c_str());
  if (!record_.empty()) {
    if (!platform::writeFileReplacing((fs::path(target()) / kCaptureRecordName).string(), record_.data(),
                                      record_.size(), reason)) {
      error = reason;
      abandon();
      return false;
    }
    wroteRecord_ = true;
  }
  return true;
}

bool PngFolderSink::write(long index, const uint8_t* rgb, std::string& error) {
  // png_ is reused from frame to frame, so its storage is not allocated anew for each one.
  if (!platform::encodePng(rgb, width_, height_, level_, png_, error)) return false;
  const std::string path = (fs::path(target()) / captureFrameName(index)).string();
  if (!platform::writeFileReplacing(path, png_.data(), png_.size(), error)) return false;
  bytes_ += png_.size();
  // written_ is one past the highest index written; finish() and abandon() treat frames 0 to
  // written_ - 1 as this run's frames.
  written_ = index + 1;
  return true;
}

bool PngFolderSink::finish(std::string& error) {
  // With no staging folder the frames were written straight into place and nothing is left to
  // move.
  if (staging_.empty()) return true;
  // The new capture is complete: only now does the earlier one go.
  for (const std::string& name : framesIn(folder_)) ::unlink((fs::path(folder_) / name).c_str());
  // Moves each staged frame into the folder by rename, after the earlier frames are removed.
  for (long k = 0; k < written_; ++k) {
    const std::string name = captureFrameName(k);
    if (::rename((fs::path(staging_) / name).c_str(), (fs::path(folder_) / name).c_str()) != 0) {
      error = "cannot move " + name + " into " + folder_ + ": " + platform::systemError(errno);
      return false;
    }
  }
  if (wroteRecord_) {
    ::rename((fs::path(staging_) / kCaptureRecordName).c_str(), (fs::path(folder_) / kCaptureRecordName).c_str());
  } else {
    // The earlier capture's record does not describe these frames.
    ::unlink((fs::path(folder_) / kCaptureRecordName).c_str());
  }
  ::rmdir(staging_.c_str());
  // The staging folder is gone now; it was empty once the frames and the record were moved out and
  // the probe file removed.
  staging_.clear();
  unlock();
  return true;
}

void PngFolderSink::abandon() {
  // keep_ marks a resumed capture, whose complete frames stay.
  if (keep_) {
    // A resumable capture: every complete frame stays for the next try,
    // with the record of what they show. A folder it made stays only when
    // it holds frames.
    if (madeFolder_ && framesIn(folder_).empty()) {
      if (wroteRecord_) ::unlink((fs::path(folder_) / kCaptureRecordName).c_str());
      ::rmdir(folder_.c_str());
    }
    wroteRecord_ = false;
    madeFolder_ = false;
    written_ = 0;
    bytes_ = 0;
    unlock();
    return;
  }
  // An incomplete run of frames would pass for a shorter capture: take back
  // every frame this run wrote.
  for (long k = 0; k < written_; ++k) ::unlink((fs::path(target()) / captureFrameName(k)).c_str());
  // In the other case every frame from 0 to written_ - 1, and the record, are removed from where
  // they were written.
  if (wroteRecord_) ::unlink((fs::path(target()) / kCaptureRecordName).c_str());
  wroteRecord_ = false;
  if (!staging_.empty()) ::rmdir(staging_.c_str());
  staging_.clear();
  // rmdir leaves a folder that holds anything else.
  if (madeFolder_) ::rmdir(folder_.c_str());
  madeFolder_ = false;
  written_ = 0;
  bytes_ = 0;
  unlock();
}

void PngFolderSink::unlock() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

// ---- VideoSink ------------------------------------------------------------------

bool checkVideoOutput(const std::string& path, std::string& error) {
  // Opens the partial file and tries its lock once, so a video that another capture is writing
  // fails before anything loads.
  const std::string partial = capturePartialPath(path);
  struct stat info;
  const bool existed = ::lstat(partial.c_str(), &info) == 0;
  const int fd = platform::openOutputFile(partial, false, error);
  if (fd < 0) return false;
  long holder = 0;
  const bool free = platform::lockOutputFile(fd, holder);
  ::close(fd);
  if (!free) {
    error = busyText(path, holder);
    return false;
  }
  // A partial file this check created is removed again, so a check alone leaves nothing behind.
  if (!existed) ::unlink(partial.c_str());
  return true;
}

VideoSink::VideoSink(std::string program, VideoEncoding encoding, std::string prober)
    : program_(std::move(program)), encoding_(std::move(encoding)), prober_(std::move(prober)) {}

VideoSink::~VideoSink() {
  process_.kill();
  if (lock_ >= 0) ::close(lock_);
}

std::string missingProberText() {
  return "the ffprobe program was not found in PATH (it comes with the Debian package ffmpeg); "
         "a video is checked with it before it takes its name";
}

bool VideoSink::open(std::string& error) {
  if (prober_.empty()) prober_ = platform::findProgram("ffprobe");
  if (prober_.empty()) {
    error = missingProberText();
    return false;
  }
  const std::string finalPath = encoding_.outputPath;
  const std::string partial = capturePartialPath(finalPath);
  // Made (or taken over from a run that was killed) by us, not by ffmpeg:
  // a FIFO or link at the name is refused at once, a folder that cannot be
  // written gets a plain reason, and the lock keeps a second capture out.
  const int fd = platform::openOutputFile(partial, false, error);
  if (fd < 0) return false;
  long holder = 0;
  if (!platform::lockOutputFile(fd, holder)) {
    ::close(fd);
    error = busyText(finalPath, holder);
    return false;
  }
  lock_ = fd;
  partial_ = partial;
  // A partial file left by a killed run may still hold its bytes; it is emptied before ffmpeg
  // writes into it.
  if (::ftruncate(lock_, 0) != 0) {
    error = "cannot write " + partial_ + ": " + platform::systemError(errno);
    release();
    return false;
  }
  // ffmpeg writes only to the partial path; the final name is given in finish(), once the video
  // has been checked.
  VideoEncoding toPartial = encoding_;
  toPartial.outputPath = partial_;
  if (!process_.start(program_, ffmpegArguments(toPartial), error)) {
    release();
    return false;
  }
  return true;
}

bool VideoSink::write(long, const uint8_t* rgb, std::string& error) {
  // Every frame is width * height * 3 bytes of RGB; at 1920x1080 that is 6,220,800 bytes per
  // write.
  const size_t size = static_cast<size_t>(encoding_.width) * encoding_.height * 3;
  std::string reason;
  if (process_.write(rgb, size, reason)) {
    ++frames_;
    return true;
  }
  // ffmpeg stopped reading: its exit status and last line say why.
  std::string status;
  // When ffmpeg exited without a failure status, the text says only that it exited early.
  if (process_.finish(status)) status = "exited early";
  error = "ffmpeg stopped before the last frame (" + reason + "): " + status;
  release();
  return false;
}

bool VideoSink::finish(std::string& error) {
  std::string status;
  if (!process_.finish(status)) {
    error = "ffmpeg failed: " + status;
    release();
    return false;
  }
  struct stat info;
  // info is kept, as its size becomes bytes_ once the video has taken its name.
  if (::stat(partial_.c_str(), &info) != 0 || info.st_size == 0) {
    error = "ffmpeg reported success but wrote no video";
    release();
    return false;
  }
  // ffmpeg's status alone does not prove a whole file (a full disk at the
  // trailer has been seen to pass): the frames must decode, all of them.
  std::string output;
  std::string reason;
  if (!platform::runForOutput(prober_, ffprobeFrameCountArguments(partial_), output, reason)) {
    error = "the video does not read back: " + reason;
    release();
    return false;
  }
  // parseFrameCount gives a negative count when ffprobe's output holds none, which the message
  // reports as "no" frames.
  const long decodable = parseFrameCount(output);
  if (decodable != frames_) {
    error = "the video holds " + (decodable < 0 ? std::string("no") : std::to_string(decodable)) +
            " decodable frames of the " + std::to_string(frames_) + " written";
    release();
    return false;
  }
  if (::rename(partial_.c_str(), encoding_.outputPath.c_str()) != 0) {
    error = "cannot rename " + partial_ + " to " + encoding_.outputPath + ": " + platform::systemError(errno);
    release();
    return false;
  }
  // Cleared before release() so the file that now has its final name is not unlinked.
  partial_.clear();
  release();
  bytes_ = static_cast<uint64_t>(info.st_size);
  return true;
}

void VideoSink::abandon() {
  process_.kill();
  release();
}

void VideoSink::release() {
  // Removed while still locked, so no other capture can take the name over
  // in between.
  if (!partial_.empty()) ::unlink(partial_.c_str());
  partial_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

// ---- CaptureWriter ------------------------------------------------------------

CaptureWriter::CaptureWriter(FrameSink& sink, int width, int height, int depth)
    : sink_(sink), width_(width), height_(height), depth_(depth < 1 ? 1 : depth) {
  // The thread starts at once, so the sink must already be open and must outlive the writer.
  thread_ = std::thread(&CaptureWriter::run, this);
}

CaptureWriter::~CaptureWriter() { drain(); }

std::vector<uint8_t> CaptureWriter::acquire() {
  const auto asked = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits for a spare buffer, for room to allocate one under depth_, or for a failure; the time
  // spent waiting counts toward waitSeconds_.
  changed_.wait(lock, [&] { return !spare_.empty() || buffers_ < depth_ || failed_; });
  waitSeconds_ += secondsBetween(asked, std::chrono::steady_clock::now());
  if (!spare_.empty()) {
    std::vector<uint8_t> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }
  ++buffers_;
  lock.unlock();
  // A new buffer holds width * height RGBA pixels of 4 bytes each.
  return std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 4);
}

void CaptureWriter::submit(long index, std::vector<uint8_t> rgba) {
  std::lock_guard<std::mutex> lock(mutex_);
  // After a failure or once drain() has begun, the frame is dropped and its buffer goes back to
  // the spare pool.
  if (failed_ || closing_) {
    spare_.push_back(std::move(rgba));
  } else {
    queue_.push_back({index, std::move(rgba)});
  }
  changed_.notify_all();
}

void CaptureWriter::giveBack(std::vector<uint8_t> rgba) {
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(rgba));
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
    // The thread still writes every frame already queued before it returns.
    closing_ = true;
    changed_.notify_all();
  }
  // A second drain() finds the thread already joined and only reports the result.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

void CaptureWriter::run() {
  // One RGB buffer is reused for every frame that the sink gets.
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (;;) {
    Pending frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
      // The thread returns only when closing is set and the queue is empty, so a drain never drops
      // queued frames.
      if (queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    const auto began = std::chrono::steady_clock::now();
    flipRgbaToRgb(frame.rgba.data(), width_, height_, rgb.data());
    std::string reason;
    // The write runs without the lock, so the frame loop can acquire and submit meanwhile.
    const bool ok = sink_.write(frame.index, rgb.data(), reason);
    const double busy = secondsBetween(began, std::chrono::steady_clock::now());
    std::lock_guard<std::mutex> lock(mutex_);
    busySeconds_ += busy;
    // The RGBA buffer is recycled whatever the outcome, so acquire() does not wait for it.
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
    // Wakes acquire() waiters for the returned buffer or the failure, and a drain in progress.
    changed_.notify_all();
  }
}
