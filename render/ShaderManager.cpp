/*
 * Builds GLSL programs from pairs of vertex and fragment sources, keeps them by name in the
 * manager, and lets scenes bind them and set uniforms by variable name. loadPairs lists the
 * folder, reads each pair and hands it to build. build compiles and links the pair and condenses
 * any failure into one screen line through firstShaderError. reloadShaders sets the current map
 * aside and loads afresh, then runs trialDraw on each changed pair that built. For any name whose
 * new build failed or was refused as too slow, it puts back the previous working program. Shader
 * methods reach back into the manager through current_, which bind sets and which unbindShader, a
 * reload or deleteAllShaders clear.
 */
#include "render/ShaderManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "render/RenderStats.h"
#include "render/GL.h"
#include "base/Files.h"
#include "render/GLErrors.h"
#include "base/Log.h"

namespace {

// The whole info log goes to the log, however long: the driver is asked
// for its length first (a long list of errors is where the first real one
// hides).
constexpr GLint kMinInfoLogSize = 4096;

// Logs the info log under its header when there is one; returns its text.
std::string printInfoLog(GLhandleARB handle, const char* header) {
  // Anything that is not a shader object yields an empty text and no log entry, so build may call
  // this whatever the create returned.
  if (!glIsShader(handle)) return std::string();
  GLint size = 0;
  glGetShaderiv(handle, GL_INFO_LOG_LENGTH, &size);
  // The buffer holds at least kMinInfoLogSize characters, plus one spare zeroed character beyond
  // what the driver is asked to write.
  size = std::max(size, kMinInfoLogSize);
  std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
  GLsizei length = 0;
  glGetShaderInfoLog(handle, size, &length, text.data());
  // The returned length excludes the terminator; zero means the driver had no text, and then
  // nothing is logged.
  if (length <= 0) return std::string();
  std::string info(text.data(), static_cast<size_t>(length));
  logEntry(header);
  logEntry(info);
  return info;
}

// The status stays GL_FALSE for a handle that is not a shader, so a failed create counts as a
// failed compile.
bool compiledOk(GLhandleARB handle) {
  GLint status = GL_FALSE;
  if (glIsShader(handle)) glGetShaderiv(handle, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE;
}

// Frees the program and both stage objects of one record; the Shader record itself is left to
// whoever owns it.
void deleteObjects(const Shader& shader) {
  glDeleteShader(shader.vertexShader);
  glDeleteShader(shader.fragmentShader);
  glDeleteProgram(shader.program);
}

// The path as a person reads it on Linux (the engine writes '\').
std::string shownPath(std::string enginePath) {
  // For example, "data\shaders\glow.fs" becomes "data/shaders/glow.fs"; the argument is taken by
  // value, so the caller's string is untouched.
  std::replace(enginePath.begin(), enginePath.end(), '\\', '/');
  return enginePath;
}

std::string trimmed(const std::string& text) {
  // Strips spaces, tabs and line ends from both ends; a line made only of those becomes empty,
  // which the caller skips.
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool mentionsError(const std::string& line) {
  std::string lower = line;
  // The search ignores case, so "ERROR:" and "error:" both count; the unsigned char parameter
  // keeps tolower defined for bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("error") != std::string::npos;
}

}  // namespace

// Scans the log once: the first line that mentions an error wins at once, while the first
// non-empty line is held as the fallback for a log with no such line.
std::string firstShaderError(const std::string& infoLog, const std::string& file) {
  std::string chosen;
  std::istringstream lines(infoLog);
  std::string line;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (line.empty()) continue;
    if (mentionsError(line)) {
      chosen = line;
      break;
    }
    // Only the first non-empty line is kept as the fallback; later lines without "error" never
    // replace it.
    if (chosen.empty()) chosen = line;
  }
  // An empty or all-blank log, as when the driver reports a failure without any text.
  if (chosen.empty()) return file + ": did not compile";

  // Mesa: "0:3(5): error: text"; NVIDIA: "0(3) : error C0000: text";
  // others: "ERROR: 0:3: text". The first number is the source string.
  static const std::regex mesa(R"(^\d+:(\d+)\(\d+\):\s*(.*)$)");
  static const std::regex nvidia(R"(^\d+\((\d+)\)\s*:\s*(.*)$)");
  static const std::regex tagged(R"(^(ERROR|WARNING):\s*\d+:(\d+):\s*(.*)$)");
  std::smatch m;
  // With file "data/shaders/glow.fs", "0:3(5): error: x" becomes "data/shaders/glow.fs:3: error:
  // x"; the column in parentheses is dropped.
  if (std::regex_match(chosen, m, mesa)) return file + ":" + m[1].str() + ": " + m[2].str();
  if (std::regex_match(chosen, m, nvidia)) return file + ":" + m[1].str() + ": " + m[2].str();
  if (std::regex_match(chosen, m, tagged)) return file + ":" + m[2].str() + ": " + m[1].str() + ": " + m[3].str();
  // No known format, such as a link message without a line number: the trimmed line is kept as it
  // stands.
  return file + ": " + chosen;
}

// ---- ShaderManager ---------------------------------------------------------

const char* const ShaderManager::kFolder = "data\\shaders\\";

// Constructed on the first call and shared by every caller; Shader::bind reaches the manager the
// same way.
ShaderManager& ShaderManager::instance() {
  static ShaderManager manager;
  return manager;
}

// Unlike deleteAllShaders, the GL names of the dropped programs are not deleted here.
void ShaderManager::clear() {
  current_ = nullptr;
  shaders_.clear();
  errors_.clear();
}

// A first load has no use for the listed names; reloadShaders is the caller that reads them.
void ShaderManager::loadShaders() {
  std::vector<std::string> listed;
  loadPairs(listed);
}

bool ShaderManager::loadPairs(std::vector<std::string>& listed) {
  std::vector<std::string> vertexFiles;
  std::vector<std::string> fragmentFiles;
  // Pairs are made by position, not by name. For example, listings glow.vs, wave.vs and glow.fs,
  // wavy.fs pair wave.vs with wavy.fs, and the program is named "wave".
  listDirectory(std::string(kFolder) + "*.vs", vertexFiles, true);
  listDirectory(std::string(kFolder) + "*.fs", fragmentFiles, true);

  // Returns before errors_ is cleared, so the errors of the last good load stay listed next to the
  // count message under ""; shaders_ is left untouched.
  if (vertexFiles.size() != fragmentFiles.size()) {
    logEntry("Error! Vertex and fragment shader counts do not match!");
    logEntry("    ", vertexFiles.size(), " vertex and ", fragmentFiles.size(), " fragment shaders");
    for (const std::string& file : vertexFiles) logEntry("   vertex shader filename: ", file);
    for (const std::string& file : fragmentFiles) logEntry("   fragment shader filename: ", file);
    errors_[""] = shownPath(kFolder) + ": " + std::to_string(vertexFiles.size()) + " vertex and " +
                  std::to_string(fragmentFiles.size()) + " fragment shaders do not pair up";
    return false;
  }
  // A listing whose counts match starts the error list over, which also removes an earlier ""
  // mismatch line.
  errors_.clear();

  logEntry("");
  logEntry("loadShaders()");
  logEntry("-------------");
  for (size_t i = 0; i < vertexFiles.size(); ++i) {
    const std::string& vertexFile = vertexFiles[i];
    // Drops the three characters of ".vs": "glow.vs" gives the name "glow", under which the
    // program is stored and looked up.
    const std::string name = vertexFile.substr(0, vertexFile.size() - 3);
    logEntry("shader #", i, ": ", name);
    // Every listed name is reported back whether or not its pair reads or builds, so reloadShaders
    // can decide for each one.
    listed.push_back(name);

    std::string vertexSource;
    std::string fragmentSource;
    const std::string vertexPath = kFolder + vertexFile;
    const std::string fragmentPath = kFolder + fragmentFiles[i];
    std::string refusal;
    // Both files are read before either is judged, so each unreadable file gets its own log line.
    const bool vertexRead = files::readText(vertexPath, vertexSource, files::kShaderLimit, &refusal);
    if (!vertexRead) logEntry("Cannot open shader source file ", vertexPath, files::refusalNote(refusal));
    const bool fragmentRead = files::readText(fragmentPath, fragmentSource, files::kShaderLimit, &refusal);
    if (!fragmentRead) logEntry("Cannot open shader source file ", fragmentPath, files::refusalNote(refusal));

    if (vertexRead && fragmentRead) {
      // build returns a record even on failure, so a broken pair still takes its name's slot here,
      // and its problem goes into errors_.
      std::unique_ptr<Shader> shader = build(name, vertexSource, fragmentSource, vertexPath, fragmentPath);
      // The '\0' separates the two texts so that moving text from one file to the other still
      // counts as a change: "ab"+"c" and "a"+"bc" give different strings.
      shader->source = vertexSource + '\0' + fragmentSource;
      if (!shader->works()) errors_[name] = shader->problem;
      auto old = shaders_.find(name);
      // A second load without deleteAllShaders finds the old record. Its GL objects are freed and
      // current_ is dropped before the assignment below destroys it, so no pointer is left to a
      // destroyed Shader.
      if (old != shaders_.end()) {
        if (current_ == old->second.get()) current_ = nullptr;
        deleteObjects(*old->second);
      }
      shaders_[name] = std::move(shader);
    } else {
      logEntry("can't load ", name, ", not compiled, will not work, sky will fall etc");
      errors_[name] = shownPath(vertexRead ? fragmentPath : vertexPath) + ": cannot be read";
    }
  }
  logEntry("");
  return true;
}

void ShaderManager::reloadShaders() {
  // A folder that is gone (moved away for a moment, or half-way through a
  // checkout) lists no pair at all; that is no reason to delete every program.
  std::error_code ec;
  if (!std::filesystem::is_directory(files::resolvePath(kFolder), ec)) {
    logEntry("cannot reload shaders: ", shownPath(kFolder), " is not there; keeping every program");
    // This line is added to the error list, while the entries of the last load stay as they were.
    errors_[""] = shownPath(kFolder) + ": not there, keeping every program";
    return;
  }
  // The old records move aside so that loadPairs fills an empty map; each old program is later
  // either put back or deleted by the last loop.
  std::map<std::string, std::unique_ptr<Shader>> previous;
  previous.swap(shaders_);
  // The current shader may be about to be deleted; as after
  // deleteAllShaders, nothing is current.
  current_ = nullptr;

  std::vector<std::string> listed;
  if (!loadPairs(listed)) {
    // Half-way through renaming or adding a pair: nothing was built, so
    // every program stays as it was.
    shaders_.swap(previous);
    return;
  }
  // Only names of the new listing are walked; a name that disappeared stays in previous and is
  // deleted by the last loop.
  for (const std::string& name : listed) {
    auto fresh = shaders_.find(name);
    if (fresh != shaders_.end() && fresh->second->works()) {
      auto old = previous.find(name);
      // A name new to the listing counts as changed, so it is tried too; unchanged sources skip
      // the trial and keep the fresh build.
      const bool changed = old == previous.end() || old->second->source != fresh->second->source;
      if (!changed) continue;
      const Trial trial = trialDraw(fresh->second->program);
      // An unmeasured trial passes. For example, a 0.5 ms reference and a 40 ms program give a
      // ratio of 80, under 100, and the program is kept; 60 ms gives 120 and is refused.
      if (!trial.measured() || trial.ratio() <= kTrialRatioLimit) continue;
      Shader& slow = *fresh->second;
      // tooSlow makes works() false, so the step below treats this program like one that failed to
      // build.
      slow.tooSlow = true;
      std::ostringstream problem;
      problem << shownPath(std::string(kFolder) + name + ".fs") << ": refused: one draw of " << kTrialSize << "x"
              << kTrialSize << " pixels took " << static_cast<long>(trial.programMs) << " ms, "
              << static_cast<long>(trial.ratio()) << " times as long as a plain pass drawn beside it (the limit is "
              << static_cast<long>(kTrialRatioLimit) << " times)";
      slow.problem = problem.str();
      errors_[name] = slow.problem;
      logEntry("shader ", name, ": ", slow.problem);
    }
    // Reached for fresh builds that failed or were refused. A previous program that worked
    // replaces the fresh one, whose GL objects are freed, while errors_ keeps the new problem so
    // the screen still shows why.
    auto old = previous.find(name);
    if (old == previous.end() || !old->second->works()) continue;  // never worked: as loaded
    if (fresh != shaders_.end()) deleteObjects(*fresh->second);
    // The old unique_ptr moves into shaders_, and its emptied entry is erased so that the final
    // loop does not free that program.
    shaders_[name] = std::move(old->second);
    previous.erase(old);
    logEntry("shader ", name, ": keeping the last working program");
  }
  // What remains are programs that were replaced or are no longer listed; their records are
  // destroyed along with previous on return.
  for (auto& entry : previous) deleteObjects(*entry.second);
}

namespace {
// The reference of a shader trial: a fixed amount of arithmetic for every
// pixel, enough that its draw time is shading rather than the driver's
// overhead (about 0.5 ms for the 16x16 trial on a two-core software
// renderer). A new program is measured against it rather than against the
// clock, so a busy or slow machine, which slows both alike, does not look
// like a slow shader.
const char* const kTrialReferenceVertex = "void main() { gl_Position = ftransform(); }\n";
const char* const kTrialReferenceFragment =
    "uniform float seed;\n"
    "void main() {\n"
    "  float x = seed + gl_FragCoord.x * 0.01 + gl_FragCoord.y * 0.02;\n"
    "  for (int i = 0; i < 500; ++i) x = sin(x * 1.1 + 0.1);\n"
    "  gl_FragColor = vec4(x, 0.0, 0.0, 1.0);\n"
    "}\n";

GLhandleARB compiledShader(GLenum kind, const char* source) {
  GLhandleARB shader = glCreateShaderObjectARB(kind);
  glShaderSourceARB(shader, 1, &source, nullptr);
  glCompileShaderARB(shader);
  return shader;
}
}  // namespace

// Saves the framebuffer, program and texture bindings by query, and the viewport, enable and
// buffer state by glPushAttrib. Everything is restored before returning, whether or not anything
// was drawn.
ShaderManager::Trial ShaderManager::trialDraw(unsigned int program) {
  Trial trial;
  GLint previousFbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFbo);
  GLint previousProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The reference is compiled afresh on each call and deleted at the end; only its link status is
  // checked, and a failed compile shows up there too.
  const GLhandleARB referenceVertex = compiledShader(GL_VERTEX_SHADER_ARB, kTrialReferenceVertex);
  const GLhandleARB referenceFragment = compiledShader(GL_FRAGMENT_SHADER_ARB, kTrialReferenceFragment);
  const GLhandleARB reference = glCreateProgramObjectARB();
  glAttachObjectARB(reference, referenceVertex);
  glAttachObjectARB(reference, referenceFragment);
  glLinkProgramARB(reference);
  GLint referenceLinked = GL_FALSE;
  glGetProgramiv(reference, GL_LINK_STATUS, &referenceLinked);

  GLuint texture = 0;
  GLuint fbo = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // A kTrialSize square colour target with no data uploaded; at 16x16 each draw shades 256 pixels.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTrialSize, kTrialSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffersEXT(1, &fbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  // Without a linked reference or a complete framebuffer nothing is drawn and both times stay -1,
  // so measured() is false and reloadShaders accepts the program.
  if (referenceLinked == GL_TRUE && glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Identity matrices make the quad's corners at -1 and 1 fall on the viewport's edges, so every
    // pixel of it is shaded once.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const auto quad = [] {
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0); glVertex2f(-1, -1);
      glTexCoord2f(1, 0); glVertex2f(1, -1);
      glTexCoord2f(1, 1); glVertex2f(1, 1);
      glTexCoord2f(0, 1); glVertex2f(-1, 1);
      glEnd();
    };
    const auto timed = [&](GLhandleARB which) {
      glUseProgramObjectARB(which);
      const auto start = std::chrono::steady_clock::now();
      quad();
      // glFinish waits until the draw is done, so the clock spans the shading itself rather than
      // only the queuing of the command.
      glFinish();
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // A first draw of one pixel each, which the driver's compilation of the
    // program may slow.
    glViewport(0, 0, 1, 1);
    timed(reference);
    timed(program);
    // Then the reference and the new program in turn, three times, keeping
    // the quickest draw of each: a moment of load slows one draw, not every
    // one, so neither a good shader is refused nor a slow one taken for a
    // busy machine's sake. A program far over the limit twice is not drawn
    // a third time (each of its draws freezes the program).
    glViewport(0, 0, kTrialSize, kTrialSize);
    for (int turn = 0; turn < kTrialTurns; ++turn) {
      const double referenceMs = timed(reference);
      const double programMs = timed(program);
      // The first turn sets each time and later turns keep the minimum; for example, reference
      // draws of 0.6, 0.5 and 0.7 ms give 0.5.
      trial.referenceMs = turn == 0 ? referenceMs : std::min(trial.referenceMs, referenceMs);
      trial.programMs = turn == 0 ? programMs : std::min(trial.programMs, programMs);
      // Checked from the second turn on: a ratio above 10 * kTrialRatioLimit, that is 1000, stops
      // the loop. For example, 600 ms against 0.5 ms gives 1200.
      if (turn >= 1 && trial.ratio() > 10.0 * kTrialRatioLimit) break;
    }
    // Pops only inside this branch, matching its pushes; the matrix mode is left at GL_MODELVIEW,
    // since the pushed attribute bits do not include it.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  // The previous bindings go back before the trial's objects are deleted, so no deleted name stays
  // bound.
  glUseProgramObjectARB(static_cast<GLhandleARB>(previousProgram));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFbo));
  glDeleteFramebuffersEXT(1, &fbo);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  glDeleteTextures(1, &texture);
  glDeleteObjectARB(reference);
  glDeleteObjectARB(referenceVertex);
  glDeleteObjectARB(referenceFragment);
  // Restores the viewport, the depth-test and blend switches and the colour and depth buffer state
  // pushed on entry.
  glPopAttrib();
  return trial;
}

// Each stage compiles even if the other failed, and linking is always attempted. problem keeps the
// first failure in the order vertex, fragment, link, so a vertex error hides a later fragment one.
std::unique_ptr<Shader> ShaderManager::build(const std::string& name, const std::string& vertexSource,
                                             const std::string& fragmentSource, const std::string& vertexPath,
                                             const std::string& fragmentPath) {
  auto shader = std::make_unique<Shader>();
  shader->name = name;
  shader->used = false;

  render::checkGLError("vertex1");
  shader->vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
  render::checkGLError("vertex2");
  const GLcharARB* vertexText = vertexSource.c_str();
  glShaderSourceARB(shader->vertexShader, 1, &vertexText, nullptr);
  render::checkGLError("vertex3");
  glCompileShaderARB(shader->vertexShader);
  render::checkGLError("vertex4");
  // The info log is fetched and logged before the status check, so the warnings of a stage that
  // compiled are logged too.
  const std::string vertexLog = printInfoLog(shader->vertexShader, "output from vertex shader:");
  const bool vertexOk = compiledOk(shader->vertexShader);
  if (!vertexOk) {
    logEntry("shader ", name, ": vertex shader did not compile");
    shader->problem = firstShaderError(vertexLog, shownPath(vertexPath));
  }

  render::checkGLError("fragment1");
  shader->fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  render::checkGLError("fragment2");
  const GLcharARB* fragmentText = fragmentSource.c_str();
  glShaderSourceARB(shader->fragmentShader, 1, &fragmentText, nullptr);
  render::checkGLError("fragment3");
  glCompileShaderARB(shader->fragmentShader);
  render::checkGLError("fragment4");
  const std::string fragmentLog = printInfoLog(shader->fragmentShader, "output from fragment shader:");
  const bool fragmentOk = compiledOk(shader->fragmentShader);
  if (!fragmentOk) {
    logEntry("shader ", name, ": fragment shader did not compile");
    if (shader->problem.empty()) shader->problem = firstShaderError(fragmentLog, shownPath(fragmentPath));
  }
  // works() needs both compiled and linked, and bind looks only at linked to decide whether the
  // program can be made current.
  shader->compiled = vertexOk && fragmentOk;

  render::checkGLError("program1");
  shader->program = glCreateProgramObjectARB();
  render::checkGLError("program2");
  glAttachObjectARB(shader->program, shader->vertexShader);
  render::checkGLError("program3");
  glAttachObjectARB(shader->program, shader->fragmentShader);
  render::checkGLError("program4");
  glLinkProgramARB(shader->program);
  render::checkGLError("program5");

  GLint linked = GL_FALSE;
  glGetProgramiv(shader->program, GL_LINK_STATUS, &linked);
  shader->linked = linked == GL_TRUE;
  // The program log is read the same way printInfoLog reads a shader log, but without its
  // glIsShader test.
  if (!shader->linked) {
    logEntry("shader ", name, ": program did not link");
    GLint size = 0;
    glGetProgramiv(shader->program, GL_INFO_LOG_LENGTH, &size);
    size = std::max(size, kMinInfoLogSize);
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    GLsizei length = 0;
    glGetProgramInfoLog(shader->program, size, &length, text.data());
    std::string linkLog;
    if (length > 0) {
      linkLog.assign(text.data(), static_cast<size_t>(length));
      logEntry("output from program link:");
      logEntry(linkLog);
    }
    // A link error names both files, as in "data/shaders/glow.vs + data/shaders/glow.fs: ..."; an
    // empty link log gives "<both files>: did not compile".
    if (shader->problem.empty()) {
      shader->problem = firstShaderError(linkLog, shownPath(vertexPath) + " + " + shownPath(fragmentPath));
    }
  }
  // A fresh record is neither bound nor used; bind sets both.
  shader->bound = false;
  return shader;
}

void ShaderManager::deleteAllShaders() {
  for (auto& entry : shaders_) deleteObjects(*entry.second);
  // The current shader dies with the rest; keeping a pointer to it would let
  // the next unbindShader write into a destroyed record.
  current_ = nullptr;
  shaders_.clear();
  errors_.clear();
}

// A reload or deleteAllShaders can destroy the record behind the returned pointer.
Shader* ShaderManager::getShader(const std::string& name) {
  auto found = shaders_.find(name);
  if (found == shaders_.end()) {
    logEntry("Cannot find shader ", name, "!");
    return nullptr;
  }
  return found->second.get();
}

Shader* ShaderManager::findShader(const std::string& name) {
  auto found = shaders_.find(name);
  return found == shaders_.end() ? nullptr : found->second.get();
}

// glUseProgramObjectARB(0) runs in both branches, so unbinding always ends on the fixed pipeline,
// even when the manager had no current shader.
void ShaderManager::unbindShader() {
  if (current_) {
    current_->bound = false;
    current_ = nullptr;
  } else {
    logEntry("trying to unbind a shader when none are bound!");
  }
  glUseProgramObjectARB(0);
}

// used is set by bind and never cleared, even across a reload that keeps the record; freshly built
// records start unused.
void ShaderManager::dumpUnusedShaders() {
  logEntry("");
  logEntry("ShaderManager::dumpUnusedShaders()");
  logEntry("-------------------");
  for (const auto& [name, shader] : shaders_) {
    if (!shader->used) logEntry("  unused shader: ", name);
  }
  logEntry("");
}

// ---- Shader ----------------------------------------------------------------

void Shader::bind() {
  // Counts every call in RenderStats, including repeated binds of the same shader.
  ++RenderStats::instance().shadersBound;
  used = true;
  bound = true;
  ShaderManager::instance().current_ = this;
  // A program that did not link cannot be made current: GL would refuse with
  // an error and keep whatever program was current before. Drawing with the
  // fixed pipeline instead is the harmless stand-in.
  glUseProgramObjectARB(linked ? program : 0);
}

// Only warns when unbound: the lookup still runs, since it needs the program name rather than its
// binding.
int Shader::uniformLocation(const std::string& variable) {
  if (!bound) {
    logEntry("trying to set uniforms or vertex attributes but shader ", name, " is not bound");
  }
  // An unlinked program has no uniforms to look up (asking is a GL error).
  const GLint location = linked ? glGetUniformLocationARB(program, variable.c_str()) : -1;
  // GL also returns -1 for a uniform the GLSL compiler removed as unused, so this message appears
  // for variables that are declared but not used.
  if (location == -1) logEntry("Cannot find uniform variable ", variable, " in shader ", name);
  return location;
}

int Shader::attribLocation(const std::string& variable) {
  if (!bound) {
    logEntry("trying to set uniforms or vertex attributes but shader ", name, " is not bound");
  }
  // The same rule as uniformLocation, applied to vertex attributes.
  const GLint location = linked ? glGetAttribLocationARB(program, variable.c_str()) : -1;
  if (location == -1) logEntry("Cannot find attrib ", variable, " in shader ", name);
  return location;
}

// Every setter: find the location, then one GL call with it.
#define LH_UNIFORM_SETTER(signature, call)      \
  bool Shader::signature {                      \
    const GLint location = uniformLocation(variable); \
    if (location == -1) return false;           \
    call;                                       \
    return true;                                \
  }

// Each expansion defines one setter that returns false, with no GL call, when the location is -1.
// glUniform calls apply to whichever program is current, so bind has to come first.
LH_UNIFORM_SETTER(setUniform1f(const std::string& variable, float v0), glUniform1fARB(location, v0))
LH_UNIFORM_SETTER(setUniform2f(const std::string& variable, float v0, float v1),
                  glUniform2fARB(location, v0, v1))
LH_UNIFORM_SETTER(setUniform3f(const std::string& variable, float v0, float v1, float v2),
                  glUniform3fARB(location, v0, v1, v2))
LH_UNIFORM_SETTER(setUniform4f(const std::string& variable, float v0, float v1, float v2, float v3),
                  glUniform4fARB(location, v0, v1, v2, v3))
LH_UNIFORM_SETTER(setUniform1i(const std::string& variable, int v0), glUniform1i(location, v0))
LH_UNIFORM_SETTER(setUniform2i(const std::string& variable, int v0, int v1),
                  glUniform2i(location, v0, v1))
LH_UNIFORM_SETTER(setUniform3i(const std::string& variable, int v0, int v1, int v2),
                  glUniform3i(location, v0, v1, v2))
LH_UNIFORM_SETTER(setUniform4i(const std::string& variable, int v0, int v1, int v2, int v3),
                  glUniform4i(location, v0, v1, v2, v3))
LH_UNIFORM_SETTER(setUniform1fv(const std::string& variable, int count, const float* values),
                  glUniform1fv(location, count, values))
LH_UNIFORM_SETTER(setUniform2fv(const std::string& variable, int count, const float* values),
                  glUniform2fv(location, count, values))
LH_UNIFORM_SETTER(setUniform3fv(const std::string& variable, int count, const float* values),
                  glUniform3fv(location, count, values))
LH_UNIFORM_SETTER(setUniform4fv(const std::string& variable, int count, const float* values),
                  glUniform4fv(location, count, values))
LH_UNIFORM_SETTER(setUniform1iv(const std::string& variable, int count, const int* values),
                  glUniform1iv(location, count, values))
LH_UNIFORM_SETTER(setUniform2iv(const std::string& variable, int count, const int* values),
                  glUniform2iv(location, count, values))
LH_UNIFORM_SETTER(setUniform3iv(const std::string& variable, int count, const int* values),
                  glUniform3iv(location, count, values))
LH_UNIFORM_SETTER(setUniform4iv(const std::string& variable, int count, const int* values),
                  glUniform4iv(location, count, values))
LH_UNIFORM_SETTER(setUniformMatrix2fv(const std::string& variable, int count, bool transpose,
                                      const float* values),
                  glUniformMatrix2fv(location, count, transpose ? GL_TRUE : GL_FALSE, values))
LH_UNIFORM_SETTER(setUniformMatrix3fv(const std::string& variable, int count, bool transpose,
                                      const float* values),
                  glUniformMatrix3fv(location, count, transpose ? GL_TRUE : GL_FALSE, values))
LH_UNIFORM_SETTER(setUniformMatrix4fv(const std::string& variable, int count, bool transpose,
                                      const float* values),
                  glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values))
#undef LH_UNIFORM_SETTER

#define LH_ATTRIB_SETTER(signature, call)       \
  bool Shader::signature {                      \
    const GLint location = attribLocation(variable); \
    if (location == -1) return false;           \
    call;                                       \
    return true;                                \
  }

LH_ATTRIB_SETTER(setVertexAttrib1f(const std::string& variable, float v0),
                 glVertexAttrib1f(static_cast<GLuint>(location), v0))
LH_ATTRIB_SETTER(setVertexAttrib2f(const std::string& variable, float v0, float v1),
                 glVertexAttrib2f(static_cast<GLuint>(location), v0, v1))
LH_ATTRIB_SETTER(setVertexAttrib3f(const std::string& variable, float v0, float v1, float v2),
                 glVertexAttrib3f(static_cast<GLuint>(location), v0, v1, v2))
LH_ATTRIB_SETTER(setVertexAttrib4f(const std::string& variable, float v0, float v1, float v2, float v3),
                 glVertexAttrib4f(static_cast<GLuint>(location), v0, v1, v2, v3))
#undef LH_ATTRIB_SETTER
