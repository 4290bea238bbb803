#include "app/Capture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "app/Demo.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/TextureManager.h"
#include "platform/AudioDecoder.h"
#include "platform/CaptureIO.h"
#include "base/Files.h"
#include "base/Keys.h"
#include "platform/Platform.h"
#include "app/CaptureOutput.h"
#include "app/DemoSystem.h"
#include "base/Log.h"

namespace {

namespace fs = std::filesystem;

double secondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The capture between begin and end, for the display-loss handler.
Capture* g_running = nullptr;

// The song's length as the sound system would tell it, read from the file
// itself. 0 with the reason in `problem` when there is no song to add.
int songLengthMs(const std::string& song, std::string& problem) {
  std::string bytes;
  std::string refusal;
  if (!files::readAll(song, bytes, files::kSongLimit, &refusal)) {
    problem = refusal.empty() ? "no such file" : refusal;
    return 0;
  }
  const int64_t length = audio::soundLengthMs(bytes.data(), bytes.size());
  if (length <= 0) {
    problem = "not a sound file that can be decoded";
    return 0;
  }
  return static_cast<int>(std::min<int64_t>(length, INT_MAX));
}

}  // namespace

Capture::Capture(const CommandLine& options) : options_(options), kind_(captureKindFor(options.capturePath)) {
  width_ = options.modeWidth;
  height_ = options.modeHeight;
}

Capture::~Capture() {
  if (g_running == this) g_running = nullptr;
  // A capture that never reached end() (an early return) leaves nothing
  // behind that could pass for a result.
  if (writer_) writer_->drain();
  if (sink_) sink_->abandon();
}

bool Capture::preflight(std::string& error) {
  if (kind_ == CaptureKind::Frames) {
    // Opened and given back at once: begin opens it again, so the folder is
    // made and the earlier frames are set aside only for a capture that runs.
    PngFolderSink folder(options_.capturePath, width_, height_, options_.replace);
    if (options_.resume) folder.keepCompleteFrames();
    if (!folder.open(error)) return false;
    folder.abandon();
    return true;
  }
  // yuv420p keeps one colour sample per 2x2 pixels.
  if (width_ % 2 != 0 || height_ % 2 != 0) {
    error = "a video needs an even width and height, not " + std::to_string(width_) + "x" + std::to_string(height_);
    return false;
  }
  ffmpeg_ = platform::findProgram("ffmpeg");
  if (ffmpeg_.empty()) {
    error = "the ffmpeg program was not found in PATH (it comes with the Debian package ffmpeg); "
            "a folder as --capture PATH writes PNG frames without it";
    return false;
  }
  if (platform::findProgram("ffprobe").empty()) {
    error = missingProberText();
    return false;
  }
  std::error_code failure;
  if (fs::is_directory(options_.capturePath, failure)) {
    error = options_.capturePath + " is a folder, not a video file";
    return false;
  }
  return checkVideoOutput(options_.capturePath, error);
}

bool Capture::begin(democore::Demo& demo, std::string& error) {
  DemoSystem& system = DemoSystem::instance();
  // From here to end() Ctrl+C and SIGTERM end the capture as a failure,
  // which takes back whatever it wrote.
  stopSignals_.install();
  startMs_ = options_.startMs > 0 ? options_.startMs : 0;
  endMs_ = options_.endMs >= 0 ? options_.endMs : demo.endTime();
  // Past the production's end there is nothing to show: frames there would
  // be black. (A script without an end time ends nothing here.)
  const int productionEnd = demo.endTime();
  if (productionEnd > 0 && startMs_ >= productionEnd) {
    error = "--start " + std::to_string(startMs_) + " is not before the production's end (" +
            std::to_string(productionEnd) + " ms)";
    return false;
  }
  if (productionEnd > 0 && endMs_ > productionEnd) {
    error = "--end " + std::to_string(endMs_) + " is past the production's end (" + std::to_string(productionEnd) +
            " ms)";
    return false;
  }
  frames_ = captureFrameCount(startMs_, endMs_, options_.fps);
  if (options_.frames > 0 && options_.frames < frames_) {
    // --frames shortens the range to the frames it allows.
    frames_ = options_.frames;
    endMs_ = captureFrameTime(startMs_, frames_, options_.fps);
  }
  if (frames_ <= 0) {
    error = "nothing to capture: the range " + std::to_string(startMs_) + "-" + std::to_string(endMs_) +
            " ms is empty";
    return false;
  }
  int drawableWidth = 0;
  int drawableHeight = 0;
  platform::drawableSize(drawableWidth, drawableHeight);
  if (drawableWidth != width_ || drawableHeight != height_) {
    error = "the window is " + std::to_string(drawableWidth) + "x" + std::to_string(drawableHeight) +
            ", not the " + std::to_string(width_) + "x" + std::to_string(height_) + " asked for";
    return false;
  }

  // A window the driver cannot render into in full reads back black or
  // not at all; such a mode is refused before the first frame.
  GLint viewportLimit[2] = {0, 0};
  GLint bufferLimit = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportLimit);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &bufferLimit);
  const int widthLimit = std::min<int>(viewportLimit[0], bufferLimit > 0 ? bufferLimit : viewportLimit[0]);
  const int heightLimit = std::min<int>(viewportLimit[1], bufferLimit > 0 ? bufferLimit : viewportLimit[1]);
  if (width_ > widthLimit || height_ > heightLimit) {
    error = "--mode " + std::to_string(width_) + "x" + std::to_string(height_) +
            " is larger than this OpenGL driver renders (at most " + std::to_string(widthLimit) + "x" +
            std::to_string(heightLimit) + ")";
    return false;
  }

  // The capture clock replaces the music; nothing should play meanwhile.
  system.stopMusic();

  if (kind_ == CaptureKind::Frames) {
    auto folder = std::make_unique<PngFolderSink>(options_.capturePath, width_, height_, options_.replace);
    if (options_.resume) folder->keepCompleteFrames();
    folder->setRecord(captureRecordText(startMs_, endMs_, frames_, width_, height_, options_.fps, options_.sharp,
                                        options_.samples, options_.alternative));
    sink_ = std::move(folder);
  } else {
    VideoEncoding encoding;
    encoding.outputPath = options_.capturePath;
    encoding.matroska = files::toLower(fs::path(options_.capturePath).extension().string()) == ".mkv";
    encoding.width = width_;
    encoding.height = height_;
    encoding.fps = options_.fps;
    encoding.crf = options_.crf;
    if (options_.mute) {
      std::fprintf(stderr, "lumenhaven: --mute: the video has no sound\n");
    } else {
      // The music comes from the song file, never from the sound device: the
      // capture runs its own clock, so a machine without a sound card (or
      // with its device taken) gives the same video as one with.
      const std::string song = "data\\audio\\" + system.songName();
      std::string problem;
      const int musicLength = system.songName().empty() ? 0 : songLengthMs(song, problem);
      if (system.songName().empty()) {
        std::fprintf(stderr, "lumenhaven: the script names no song: the video has no sound\n");
        logEntry("the script names no song: the video has no sound");
      } else if (musicLength <= 0) {
        const std::string text = "the song " + song + " cannot be read (" + problem + "): the video has no sound";
        std::fprintf(stderr, "lumenhaven: %s\n", text.c_str());
        logEntry(text);
      } else if (startMs_ < musicLength) {
        encoding.audioPath = files::resolvePath(song);
        encoding.audioStartMs = startMs_;
        encoding.audioLengthMs = std::min(endMs_, musicLength) - startMs_;
      }
    }
    sink_ = std::make_unique<VideoSink>(ffmpeg_, encoding);
  }
  if (!sink_->open(error)) {
    sink_.reset();
    return false;
  }
  if (options_.resume) {
    // Frames appear under their names only when whole, and in order: the
    // first missing one is where the interrupted run stopped.
    first_ = firstMissingCaptureFrame(options_.capturePath, frames_, width_, height_);
    next_ = first_;
  }
  writer_ = std::make_unique<CaptureWriter>(*sink_, width_, height_);
  // The tests switch the reseeding off to see that a range differs without it.
  demo.setRepeatableRandom(std::getenv("LH_TEST_CAPTURE_WITHOUT_RESEEDING") == nullptr);
  logEntry("capturing ", frames_, " frames of ", startMs_, "-", endMs_, " ms at ", options_.fps, " fps to ",
           options_.capturePath);
  if (first_ > 0) {
    const std::string resumed = "resuming at " + captureFrameName(first_) + ": " + std::to_string(first_) + " of " +
                                std::to_string(frames_) + " frames are complete";
    std::fprintf(stderr, "lumenhaven: %s\n", resumed.c_str());
    logEntry(resumed);
  }
  begun_ = true;
  g_running = this;
  displayLoss_.install(&Capture::endAfterDisplayLost);
  started_ = std::chrono::steady_clock::now();
  lastProgress_ = started_;
  return true;
}

void Capture::preRoll(const std::function<void(int)>& advance) {
  if (!begun_ || first_ >= frames_) return;
  const long from = capturePreRollFirstFrame(startMs_, options_.fps);
  if (from >= first_) return;
  const auto began = std::chrono::steady_clock::now();
  for (long k = from; k < first_; ++k) advance(captureFrameTime(startMs_, k, options_.fps));
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", secondsSince(began));
  logEntry("capture pre-roll: ", first_ - from, " updates from ", captureFrameTime(startMs_, from, options_.fps),
           " to ", captureFrameTime(startMs_, first_ - 1, options_.fps), " ms in ", seconds, " s");
  // The progress line's speed counts rendered frames only.
  started_ = std::chrono::steady_clock::now();
  lastProgress_ = started_;
}

void Capture::sizeTargetsForOutput(int width, int height) {
  // 4096 serves a 4K output; the four stack targets then take 256 MB of the
  // picture budget, and the next size would take the whole budget.
  GLint textureLimit = 0;
  GLint bufferLimit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &bufferLimit);
  const int largest = std::min({4096, static_cast<int>(textureLimit), static_cast<int>(bufferLimit)});
  const int stack = PostProcess::stackSizeFor(width, height, largest);
  TextureManager& textures = TextureManager::instance();
  for (const std::string& name : PostProcess::allTargetNames()) {
    const Image* declared = textures.getImage(name);
    if (!declared || declared->width != declared->height || declared->width < 1) continue;
    const int size = PostProcess::scaledTargetSize(declared->width, stack);
    TextureSettings settings;
    if (const TextureSettings* own = textures.getTextureSettings(name)) settings = *own;
    settings.flat = true;
    textures.setTextureSettings(name, settings);
    if (size != declared->width) textures.setImage(name, textures.blankRenderTarget(name, size, size));
  }
  PostProcess::instance().setTargetScale(static_cast<float>(stack) / 1024.0f);
  logEntry("post-processing targets sized for ", width, "x", height, ": a ", stack, "x", stack, " stack");
}

void Capture::setFrameClock() {
  if (!begun_) return;
  DemoSystem::instance().timer().seek(captureFrameTime(startMs_, next_, options_.fps));
}

bool Capture::keepRunning() {
  if (!begun_ || writer_->failed() || !readBackError_.empty()) return false;
  if (platform::StopSignals::caught() != 0) return false;
  if (DemoSystem::instance().window().keyHeld(vk::Escape)) {
    cancelled_ = true;
    return false;
  }
  return next_ + 1 < frames_;
}

namespace {

const char* glErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION_EXT: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "an OpenGL error";
  }
}

// The error flags the frame's drawing left set. An error that means the
// picture itself is wrong (no memory for it, a framebuffer that cannot be
// drawn to) is returned; the others are logged, as a test build logs them
// after every frame, and the capture goes on.
GLenum pictureErrorOfTheDraw(long frame) {
  GLenum fatal = GL_NO_ERROR;
  for (int i = 0; i < 8; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    if (error == GL_OUT_OF_MEMORY || error == GL_INVALID_FRAMEBUFFER_OPERATION_EXT) {
      if (fatal == GL_NO_ERROR) fatal = error;
    } else {
      logEntry("OpenGL error! drawing capture frame ", frame, " : ", glErrorName(error));
    }
  }
  return fatal;
}

}  // namespace

void Capture::grabFrame() {
  if (!begun_ || next_ >= frames_ || writer_->failed() || !readBackError_.empty()) return;
  const GLenum drawError = pictureErrorOfTheDraw(next_);
  // Read the window's back buffer, where the production has just drawn.
  GLint boundFramebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &boundFramebuffer);
  if (boundFramebuffer != 0) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<uint8_t> pixels = writer_->acquire();
  const auto readStart = std::chrono::steady_clock::now();
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const GLenum readError = glGetError();
  readBackSeconds_ += secondsSince(readStart);
  if (boundFramebuffer != 0) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(boundFramebuffer));
  // A picture that did not come back whole fails the capture, in every
  // build: written anyway it would be a black or stale frame.
  const std::string frameText = "frame " + std::to_string(next_) + " could not be read back: ";
  if (drawError != GL_NO_ERROR) {
    readBackError_ = frameText + glErrorName(drawError) + " while drawing it";
  } else if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    readBackError_ = frameText + "the window's framebuffer is incomplete (status " + std::to_string(status) + ")";
  } else if (readError != GL_NO_ERROR) {
    readBackError_ = frameText + glErrorName(readError);
  } else if (std::getenv("LH_TEST_CAPTURE_READ_BACK_FAILS_AT") &&
             std::atol(std::getenv("LH_TEST_CAPTURE_READ_BACK_FAILS_AT")) == next_) {
    // The tests' stand-in for a driver that fails the read-back of one frame.
    readBackError_ = frameText + glErrorName(GL_OUT_OF_MEMORY);
  }
  if (!readBackError_.empty()) {
    writer_->giveBack(std::move(pixels));
    return;
  }
  writer_->submit(next_, std::move(pixels));
  ++next_;
  reportProgress(next_ == frames_);
}

void Capture::reportProgress(bool last) {
  const auto now = std::chrono::steady_clock::now();
  const bool terminal = isatty(STDERR_FILENO) != 0;
  // A terminal gets one line rewritten a few times a second; a log file a
  // new line every few seconds.
  const double interval = terminal ? 0.25 : 5.0;
  if (!last && std::chrono::duration<double>(now - lastProgress_).count() < interval) return;
  lastProgress_ = now;
  const double elapsed = secondsSince(started_);
  const std::string text = captureProgressText(next_, frames_, elapsed > 0.0 ? (next_ - first_) / elapsed : 0.0);
  if (terminal) {
    std::fprintf(stderr, "\r%-60s", text.c_str());
    if (last) std::fputc('\n', stderr);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
  progressShown_ = true;
}

int Capture::refuse(const std::string& reason) {
  std::fprintf(stderr, "lumenhaven: capture failed: %s\n", reason.c_str());
  logEntry("capture failed: ", reason);
  return 1;
}

int Capture::fail(const std::string& reason) {
  if (sink_) sink_->abandon();
  sink_.reset();
  return refuse(reason);
}

void Capture::endAfterDisplayLost() {
  Capture* capture = g_running;
  if (!capture) return;
  capture->displayLost_ = true;
  const int status = capture->end();
  std::fflush(stderr);
  // Xlib would end the process on return; the rest of the program cannot
  // shut down without its display either.
  _exit(status);
}

int Capture::end() {
  if (g_running == this) g_running = nullptr;
  displayLoss_.restore();
  if (!begun_) {
    stopSignals_.restore();
    return 1;
  }
  begun_ = false;
  const bool written = writer_->drain();
  // A signal may also have ended ffmpeg (Ctrl+C reaches the whole process
  // group); the signal is the reason either way.
  const int stopSignal = platform::StopSignals::caught();
  stopSignals_.restore();
  const std::string writeError = writer_->error();
  const long done = writer_->framesWritten();
  const double outputSeconds = writer_->busySeconds();
  const double waitSeconds = writer_->waitSeconds();
  writer_.reset();
  if (stopSignal != 0) {
    return fail("stopped by " + platform::StopSignals::name(stopSignal) + " after " + std::to_string(first_ + done) +
                " of " + std::to_string(frames_) + " frames");
  }
  if (displayLost_ && (!written || first_ + done != frames_)) {
    return fail("the connection to the X display was lost after " + std::to_string(first_ + done) + " of " +
                std::to_string(frames_) + " frames");
  }
  if (!readBackError_.empty()) return fail(readBackError_);
  if (!written) return fail(writeError);
  if (cancelled_) return fail("stopped with Escape after " + std::to_string(first_ + done) + " of " +
                              std::to_string(frames_) + " frames");
  if (first_ + done != frames_) {
    return fail("the run ended after " + std::to_string(first_ + done) + " of " + std::to_string(frames_) +
                " frames");
  }
  // The loop's time goes to rendering, reading back and waiting for the
  // output thread; the encoding itself runs beside the rendering.
  const double loopSeconds = secondsSince(started_);
  std::string error;
  if (!sink_->finish(error)) return fail(error);
  const double wallSeconds = secondsSince(started_);
  const std::string summary = captureSummaryText(frames_, startMs_, endMs_, options_.fps, wallSeconds,
                                                 options_.capturePath, sink_->bytesWritten());
  const std::string timing = captureTimingText(frames_ - first_, loopSeconds - readBackSeconds_ - waitSeconds,
                                               readBackSeconds_, waitSeconds, outputSeconds);
  sink_.reset();
  std::fprintf(stderr, "%s\n%s\n", summary.c_str(), timing.c_str());
  logEntry(summary);
  logEntry(timing);
  return 0;
}
