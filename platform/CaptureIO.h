#pragma once
// What an offline capture needs from the operating system: finding and
// running the ffmpeg program with a pipe to its standard input, encoding a
// PNG in memory, and writing files so that a half-written one never carries
// the final name.
//
// What it does NOT do: decide what to write. Every failure comes back as a
// one-line reason for the caller to report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <signal.h>
#include <sys/types.h>
#include <vector>

namespace platform {

// The full path of an executable named `name` in the folders of PATH, or
// empty when there is none.
std::string findProgram(const std::string& name);

// A program started with its standard input connected to a pipe of ours. It
// is started with execv on an explicit path and an argument list, never
// through a shell, so no argument can change what runs. Its standard output
// is discarded; its standard error is kept so that a failure can quote it.
class PipedProcess {
 public:
  PipedProcess() = default;
  PipedProcess(const PipedProcess&) = delete;
  PipedProcess& operator=(const PipedProcess&) = delete;
  ~PipedProcess();

  bool start(const std::string& program, const std::vector<std::string>& args, std::string& error);
  // Writes all of data to the program's input. False (with a reason) when
  // the program has stopped reading, e.g. because it exited.
  bool write(const void* data, size_t size, std::string& error);
  // Closes the program's input and waits for it. True when it exited with
  // status 0; otherwise the reason names its status and its last error line.
  bool finish(std::string& error);
  // Ends the program at once (used when the capture fails on our side).
  void kill();
  bool running() const { return pid_ > 0; }
  // The last non-empty line the program wrote to its standard error.
  std::string lastErrorLine() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;  // an unnamed temporary file holding its standard error
};

// Runs a program (execv, no shell) and gives back what it wrote to its
// standard output. False with a reason (its status and last error line)
// when it could not run or did not exit with status 0.
bool runForOutput(const std::string& program, const std::vector<std::string>& args, std::string& output,
                  std::string& error);

// Takes the write lock of an open output file, without waiting: one writer
// per output. A lock held by another process is not taken; `holder` then
// gives that process's id (0 when the system does not tell). The lock lasts
// until this process closes any descriptor of the file, so the caller keeps
// the one it locked with open while it writes. It is a record lock and an
// flock at once: scripts/export holds an flock on the same file.
bool lockOutputFile(int fd, long& holder);

// The same for a folder (a folder cannot be opened for writing, so it takes
// an flock): fd is the folder opened for reading. holder comes from
// /proc/locks.
bool lockOutputFolder(int fd, long& holder);

// Ctrl+C (SIGINT), a terminate request (SIGTERM) and the terminal going
// away (SIGHUP) while a capture runs, or while developer mode may hold
// sync edits not saved: instead of ending the process on the spot, with a
// partial output left behind or the edits lost, the signal is noted and
// the frame loop ends the run through its normal end (a capture as a
// failed one; developer mode keeping the edits in a copy).
// The handler only stores the signal's number (async-signal-safe); the
// frame loop asks for it once per frame.
class StopSignals {
 public:
  StopSignals() = default;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() { restore(); }

  // Catches the three signals until restore; forgets any noted earlier.
  void install();
  // Gives the signals their earlier handling back.
  void restore();
  // The signal that asked to stop since install, or 0.
  static int caught();
  // "SIGINT", "SIGTERM", "SIGHUP" or "signal N".
  static std::string name(int signal);

 private:
  bool installed_ = false;
  struct sigaction saved_[3] = {};  // SIGINT, SIGTERM, SIGHUP
};

// The X display going away (its server ended, say by the same Ctrl+C that
// reached this process) is fatal to Xlib: its handler ends the process
// from inside whatever X call noticed, and no clean-up of ours would run.
// While a guard is installed, `lost` runs first instead; it must not
// return (it ends the process itself). Without an X library loaded (no X
// display in use) nothing is installed.
class DisplayLossGuard {
 public:
  DisplayLossGuard() = default;
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
  ~DisplayLossGuard() { restore(); }

  void install(void (*lost)());
  void restore();

 private:
  bool installed_ = false;
};

// Encodes top-down RGB rows as a PNG. `level` is the zlib level 0-9: 0
// stores the rows as they are, 1-3 trade size for speed (a capture uses 1),
// 4-9 compress harder. The output carries no time stamp, so equal pictures
// give equal bytes.
bool encodePng(const uint8_t* rgb, int width, int height, int level, std::vector<uint8_t>& out,
               std::string& error);

// Opens path for writing as a regular file only, creating it: without
// waiting (a FIFO at the name is refused at once instead of hanging) and
// never through a symbolic link. truncate empties it once it is known to be
// a regular file. The descriptor blocks again for the writes. -1 with a
// one-line reason naming the path.
int openOutputFile(const std::string& path, bool truncate, std::string& error);

// Writes data to path + ".part", flushes it to the disk, then renames it to
// path, so a reader never finds a torn file under the final name, not even
// after the machine went down. The partial name must be a regular file or
// free. On a failure while writing (a full disk among them) the partial
// file is removed; the reason is returned either way.
bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string& error);

// Writes all of data to an open descriptor; false with the system's reason.
bool writeAll(int fd, const void* data, size_t size, std::string& error);

// The system's text for errno, e.g. "No space left on device".
std::string systemError(int error);

}  // namespace platform
