#include "app/SplineFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>

#include "base/Files.h"
#include "base/Log.h"
#include "math/SplineManager.h"
#include "script/ScriptLoader.h"

namespace fs = std::filesystem;

using demomath::ControlPoint;
using demomath::Spline;
using demomath::SplineManager;

namespace splinefiles {
namespace {

const char* const kSplineFolder = "data\\splines\\";

std::string token(const std::vector<std::string>& tokens, size_t i) {
  return i < tokens.size() ? tokens[i] : std::string();
}

float floatToken(const std::vector<std::string>& tokens, size_t i) {
  float v = 0.0f;
  if (!ScriptLoader::parseFloat(token(tokens, i), v)) v = 0.0f;
  return v;
}

int intToken(const std::vector<std::string>& tokens, size_t i, int fallback) {
  int v = fallback;
  if (!ScriptLoader::parseInt(token(tokens, i), v)) v = fallback;
  return v;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces `target` with `text` so that, whatever happens, the file is
// either the old one or the new one, never half of either: the text goes to
// a fresh temporary file beside it, is flushed to the disk, and the
// temporary file is then renamed over the target.
bool replaceFile(const fs::path& target, const std::string& text) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return false;
  }

  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  const std::string temporary = pattern;

  // mkstemp makes the file private; give it the old file's permissions, or
  // those a newly created file would get.
  struct stat old {};
  mode_t mode;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string splinePath(const std::string& name) {
  return kSplineFolder + name + ".txt";
}

bool loadSpline(const std::string& name, Spline* spline) {
  if (!spline) return false;
  if (!SplineManager::isSafeName(name)) {
    logEntry("cannot load spline \"", name, "\": not a plain file name");
    return false;
  }
  const std::string path = splinePath(name);
  std::vector<std::string> lines;
  const bool read = readLines(path, lines, true);
  logEntry("loadspline file ", path);
  readSplineLines(lines, *spline);
  return read;
}

void readSplineLines(const std::vector<std::string>& lines, Spline& spline) {
  std::vector<std::string> tokens;
  // Points are gathered and added with one sort at the end: sorting after
  // every line froze the editor for half a minute on a long spline.
  std::vector<ControlPoint> points;
  for (const std::string& line : lines) {
    tokens.clear();
    splitTokens(line, tokens);
    if (tokens.empty()) continue;
    const std::string& key = tokens[0];
    if (key == "name") {
      // A name line without a value keeps the name: an empty one would make
      // the next save write a hidden ".txt".
      if (tokens.size() > 2) spline.setName(tokens[2]);
    } else if (key == "points") {
      // The count follows from the controlpoint lines.
    } else if (key == "type") {
      spline.setType(static_cast<unsigned>(intToken(tokens, 2, 0)));
    } else if (key == "stiffness") {
      spline.setStiffness(floatToken(tokens, 2));
    } else if (key == "tension") {
      spline.setTension(floatToken(tokens, 2));
    } else if (key == "bias") {
      spline.setBias(floatToken(tokens, 2));
    } else if (key == "controlpoint") {
      // A line cut off before its time and value is no point at all.
      if (tokens.size() < 5) continue;
      ControlPoint p;
      p.time = intToken(tokens, 3, 0);
      p.value = floatToken(tokens, 4);
      p.split = token(tokens, 5) == "true";
      p.partner = intToken(tokens, 6, -1);
      points.push_back(p);
    }
  }
  spline.addPoints(points);
}

std::vector<std::string> splineFileLines(const Spline& spline) {
  std::vector<std::string> lines;
  const auto format = [](auto... parts) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    (out << ... << parts);
    return out.str();
  };
  lines.push_back(format("name = ", spline.name()));
  lines.push_back(format("points = ", spline.pointCount()));
  lines.push_back(format("type = ", spline.type()));
  lines.push_back(format("stiffness = ", spline.stiffness()));
  lines.push_back(format("tension = ", spline.tension()));
  lines.push_back(format("bias = ", spline.bias()));
  for (int i = 0; i < spline.pointCount(); ++i) {
    const ControlPoint& p = spline.point(i);
    lines.push_back(format("controlpoint ", i, " = ", p.time, " ", p.value, " ", p.split ? "true" : "false", " ",
                           p.partner));
  }
  return lines;
}

bool saveSpline(const Spline& spline) {
  if (!SplineManager::isSafeName(spline.name())) return false;
  std::string text;
  for (const std::string& line : splineFileLines(spline)) text += line + '\n';
  return replaceFile(files::resolvePath(splinePath(spline.name())), text);
}

}  // namespace splinefiles
