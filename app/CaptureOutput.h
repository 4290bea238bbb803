#pragma once
// Where captured frames go: a folder of PNG files or the ffmpeg program, and
// the writer thread that feeds either one while the next frame renders.
//
// Nothing here touches GL: a frame arrives as a bottom-up RGBA read-back, so
// the outputs can be tested with frames made up on the spot.
//
// A sink is opened, given frames 0, 1, 2... in order, then finished or
// abandoned. Only a finished sink leaves its output under the final name; an
// abandoned one removes what it wrote.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CaptureIO.h"
#include "app/CapturePlan.h"

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual bool open(std::string& error) = 0;
  // rgb: top-down rows of width x height pixels.
  virtual bool write(long index, const uint8_t* rgb, std::string& error) = 0;
  virtual bool finish(std::string& error) = 0;
  virtual void abandon() = 0;
  // Bytes written so far (the video's size once finished).
  virtual uint64_t bytesWritten() const = 0;
};

// frame_000000.png, frame_000001.png... in a folder, created when missing.
// Each frame appears under its name only once it is complete.
//
// A folder that already holds frames (an earlier capture) is refused unless
// `replace` is set. A replacing capture writes into a hidden folder inside
// it and, once finished, removes the earlier frames and moves its own in, so
// a failure on the way leaves the earlier capture as it was. An abandoned
// capture takes back what it wrote, and the folder too if it made it.
//
// One capture at a time writes into a folder: a second one is refused at
// open, with the first one's process id.
//
// A resumed capture (keepCompleteFrames) takes the frames already in the
// folder as its own: it neither refuses them nor takes back what it wrote
// when it fails, so it can be resumed again; only half-written files of an
// interrupted run are removed.
//
// A record of what the frames show (range, mode, frame rate, the options
// that change the picture: see captureRecordText) is kept in the folder
// beside them. A resumed capture with another record is refused, so one
// folder never mixes frames of two captures.
class PngFolderSink : public FrameSink {
 public:
  PngFolderSink(std::string folder, int width, int height, bool replace = false, int level = 1);
  ~PngFolderSink() override;
  // Before open.
  void keepCompleteFrames() { keep_ = true; }
  // Before open: the record this capture's frames are made under. Empty
  // (the default) checks and writes no record.
  void setRecord(std::string record) { record_ = std::move(record); }
  bool open(std::string& error) override;
  bool write(long index, const uint8_t* rgb, std::string& error) override;
  bool finish(std::string& error) override;
  void abandon() override;
  uint64_t bytesWritten() const override { return bytes_; }

 private:
  // The folder frames are written to now: the folder itself, or the
  // hidden one inside it while replacing.
  const std::string& target() const { return staging_.empty() ? folder_ : staging_; }
  void unlock();

  std::string folder_;
  int width_;
  int height_;
  bool replace_;
  bool keep_ = false;
  std::string record_;
  bool wroteRecord_ = false;
  int level_;
  bool madeFolder_ = false;
  int lock_ = -1;  // the folder, open and locked while this sink owns it
  std::string staging_;
  long written_ = 0;
  uint64_t bytes_ = 0;
  std::vector<uint8_t> png_;
};

// The first of frames 0..total-1 that is not in the folder as a whole
// frame of width x height (total when all are).
long firstMissingCaptureFrame(const std::string& folder, long total, int width, int height);

// True when the file is a whole PNG picture of width x height: its header
// gives that size, every chunk's checksum holds and it ends with IEND. A
// file cut short, emptied or holding zeros where a crash lost its data is
// not.
bool isWholeCaptureFrame(const std::string& path, int width, int height);

// One video written by ffmpeg under a partial name, renamed into place only
// when ffmpeg has succeeded and the partial file decodes to every frame
// written. Until then an earlier video under the final name stays as it was.
//
// The partial file is locked while the sink owns it: a second sink (another
// capture) on the same output is refused at open, with the first one's
// process id, and leaves the first one's file alone.
class VideoSink : public FrameSink {
 public:
  // program: the ffmpeg executable; prober: the ffprobe executable that
  // counts the finished file's frames (empty: the one in PATH);
  // encoding.outputPath: the final name.
  VideoSink(std::string program, VideoEncoding encoding, std::string prober = {});
  ~VideoSink() override;
  bool open(std::string& error) override;
  bool write(long index, const uint8_t* rgb, std::string& error) override;
  bool finish(std::string& error) override;
  void abandon() override;
  uint64_t bytesWritten() const override { return bytes_; }

 private:
  void release();

  std::string program_;
  VideoEncoding encoding_;
  std::string prober_;
  std::string partial_;  // set while this sink owns the partial file
  int lock_ = -1;        // the partial file, open and locked
  platform::PipedProcess process_;
  long frames_ = 0;
  uint64_t bytes_ = 0;
};

// Checks, before anything renders, that a video can be written to path:
// the partial name is free or a regular file, the folder takes a file, and
// no other capture is writing the same output. One line when it cannot.
bool checkVideoOutput(const std::string& path, std::string& error);

// The text for a missing ffprobe program.
std::string missingProberText();

// Takes read-backs from the render thread and hands them to a sink on a
// thread of its own, a few frames behind. At most `depth` frames wait, so a
// slow sink slows the rendering instead of filling the memory.
class CaptureWriter {
 public:
  CaptureWriter(FrameSink& sink, int width, int height, int depth = 3);
  ~CaptureWriter();

  // A buffer for the next read-back (width x height x 4 bytes). Blocks while
  // every buffer is waiting to be written.
  std::vector<uint8_t> acquire();
  void submit(long index, std::vector<uint8_t> rgba);
  // Returns a buffer from acquire() that holds no frame to write.
  void giveBack(std::vector<uint8_t> rgba);
  // True once the sink has failed; error() tells why.
  bool failed() const;
  std::string error() const;
  // Waits until every submitted frame is written and stops the thread.
  // True when every frame was written.
  bool drain();
  long framesWritten() const;
  // Seconds the thread spent converting and writing frames.
  double busySeconds() const;
  // Seconds acquire() waited for a free buffer, i.e. the renderer was held
  // up by the output.
  double waitSeconds() const;

 private:
  struct Pending {
    long index;
    std::vector<uint8_t> rgba;
  };
  void run();

  FrameSink& sink_;
  int width_;
  int height_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  int buffers_ = 0;
  int depth_;
  bool closing_ = false;
  bool failed_ = false;
  std::string error_;
  long written_ = 0;
  double busySeconds_ = 0.0;
  double waitSeconds_ = 0.0;
  std::thread thread_;
};
