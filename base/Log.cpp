#include "base/Log.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "base/Files.h"

namespace logging {
namespace {

// The log file as a stream without a buffer of its own: every insertion is
// written at once, so the file is whole after every entry, and the stream
// can sit on a descriptor that was opened with care (see open).
class FileBuffer : public std::streambuf {
 public:
  ~FileBuffer() override { close(); }
  bool isOpen() const { return fd_ >= 0; }
  void attach(int fd) {
    close();
    fd_ = fd;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (fd_ < 0) return 0;
    std::streamsize done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, text + done, static_cast<size_t>(count - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    return done;
  }

 private:
  int fd_ = -1;
};

FileBuffer& fileBuffer() {
  static FileBuffer buffer;
  return buffer;
}
std::ostream& file() {
  static std::ostream stream(&fileBuffer());
  return stream;
}
std::ostream* g_redirect = nullptr;
std::function<std::time_t()> g_clock;
bool g_echo = false;
std::function<void(const std::string&)> g_listener;

std::ostream* target() {
  if (g_redirect) return g_redirect;
  if (fileBuffer().isOpen()) return &file();
  return nullptr;
}

void twoDigits(std::ostream& out, int value) {
  if (value < 10) out << '0';
  out << value;
}

}  // namespace

bool open(const std::string& path) {
  fileBuffer().close();
  file().clear();
  // Without blocking, and only onto a regular file: a FIFO named log.txt
  // must not hang the program before its first frame, and a device must
  // not receive the log.
  std::string problem;
  const int fd = files::openRegularForWriting(path, problem);
  if (fd >= 0) {
    fileBuffer().attach(fd);
    return true;
  }
  // The program has no other place to say it: without this line a run
  // in a read-only folder leaves no trace at all.
  std::cerr << "lumenhaven: cannot write the log " << path << ": " << problem << "; running without a log"
            << std::endl;
  return false;
}

void redirect(std::ostream* stream) { g_redirect = stream; }
void setClock(std::function<std::time_t()> clock) { g_clock = std::move(clock); }
void setEcho(bool echo) { g_echo = echo; }
void setListener(std::function<void(const std::string&)> listener) { g_listener = std::move(listener); }

std::string prefix(const std::tm& utc) {
  std::ostringstream out;
  out << (utc.tm_year + 1900) << '-';
  twoDigits(out, utc.tm_mon + 1);
  out << '-';
  twoDigits(out, utc.tm_mday);
  out << ' ';
  twoDigits(out, utc.tm_hour);
  out << ':';
  twoDigits(out, utc.tm_min);
  out << ':';
  twoDigits(out, utc.tm_sec);
  out << "     ";
  return out.str();
}

void writeEntry(const std::string& message) {
  std::ostream* out = target();
  if (g_echo) std::cerr << message << std::endl;
  if (g_listener) g_listener(message);
  if (!out) return;
  const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Message, flush, line break, flush: the file is whole after every entry.
  *out << prefix(utc) << message;
  out->flush();
  *out << '\n';
  out->flush();
}

void writeRaw(const std::string& line) {
  std::ostream* out = target();
  if (g_echo) std::cerr << line << std::endl;
  if (!out) return;
  *out << line;
  out->flush();
  *out << '\n';
  out->flush();
}

}  // namespace logging
