/*
 * Writes timestamped log entries to a redirected stream if one is set, else to the opened file,
 * and can echo each one to standard error; the clock is replaceable, so timestamps can be fixed.
 */
#include "shell/logic/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace logging {
namespace {

std::ofstream& file() {
  static std::ofstream stream;
  return stream;
}
std::ostream* g_redirect = nullptr;
std::function<std::time_t()> g_clock;
bool g_echo = false;

std::ostream* target() {
  if (g_redirect) return g_redirect;
  if (file().is_open()) return &file();
  return nullptr;
}

void twoDigits(std::ostream& out, int value) {
  if (value < 10) out << '0';
  out << value;
}

}  // namespace

void open(const std::string& path) {
  if (file().is_open()) file().close();
  // Clears the error flags a failed earlier open left behind, so the new open can succeed; the
  // file is truncated.
  file().clear();
  file().open(path, std::ios::out | std::ios::trunc);
}

void redirect(std::ostream* stream) { g_redirect = stream; }
void setClock(std::function<std::time_t()> clock) { g_clock = std::move(clock); }
void setEcho(bool echo) { g_echo = echo; }

// UTC time as year-month-day hours:minutes:seconds with two-digit fields, then five spaces before
// the message.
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
  // The echo happens even when there is nowhere to write.
  if (g_echo) std::cerr << message << std::endl;
  if (!out) return;
  const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
  std::tm utc{};
  // gmtime_r writes the conversion into the caller's own struct.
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
