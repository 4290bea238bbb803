// The pass floor: the least a frame of the demo can cost on this machine's
// OpenGL, whatever the scenes draw. The post-processing chain makes every
// frame fill four 1024 x 1024 render targets and then the window; this
// program does exactly that and nothing else: each pass is one textured
// quad with a single texture read per pixel, blending and depth off, the
// targets used in turn so that each pass reads what the one before wrote.
// glFinish ends every frame, so a frame's time is the whole of its work.
//
// It prints the median (and 99th percentile) frame time over the measured
// frames after a warm-up. What it does NOT do: draw any scene content, read
// more than one sample per pixel, or stand for a frame the demo could reach;
// a demo frame that costs close to this floor has little left to win.
//
//   bench_pass_floor [--mode WxH] [--size N] [--frames N] [--warmup N]

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
  int width = 1280;
  int height = 720;
  int targetSize = 1024;
  int targetPasses = 4;
  int frames = 300;
  int warmup = 30;
};

bool parseInt(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

bool parseMode(const char* text, int& width, int& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const std::string w(text, x);
  return parseInt(w.c_str(), 16, 16384, width) && parseInt(x + 1, 16, 16384, height);
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (ok && name == "--mode") {
      ok = parseMode(value, options.width, options.height);
    } else if (ok && name == "--size") {
      ok = parseInt(value, 16, 8192, options.targetSize);
    } else if (ok && name == "--frames") {
      ok = parseInt(value, 1, 1000000, options.frames);
    } else if (ok && name == "--warmup") {
      ok = parseInt(value, 0, 1000000, options.warmup);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "bench_pass_floor: bad option %s\n"
                           "usage: bench_pass_floor [--mode WxH] [--size N] [--frames N] [--warmup N]\n",
                   argv[i]);
      return false;
    }
    ++i;
  }
  return true;
}

const char* const kVertexShader =
    "varying vec2 uv;\n"
    "void main() {\n"
    "  uv = gl_MultiTexCoord0.xy;\n"
    "  gl_Position = gl_Vertex;\n"
    "}\n";
const char* const kFragmentShader =
    "uniform sampler2D tex0;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(tex0, uv);\n"
    "}\n";

GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    std::fprintf(stderr, "bench_pass_floor: shader does not compile: %s\n", text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint linkProgram() {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return 0;
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::fprintf(stderr, "bench_pass_floor: shader program does not link\n");
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// A picture with detail everywhere (no flat area a renderer could skip):
// red rises left to right, green bottom to top, blue in a checker.
std::vector<unsigned char> sourcePixels(int size) {
  std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      unsigned char* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<unsigned char>(x * 255 / (size - 1));
      p[1] = static_cast<unsigned char>(y * 255 / (size - 1));
      p[2] = ((x / 8 + y / 8) % 2) ? 255 : 0;
      p[3] = 255;
    }
  }
  return pixels;
}

GLuint makeTexture(int size, const unsigned char* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return texture;
}

struct Target {
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

bool makeTarget(int size, Target& target) {
  target.texture = makeTexture(size, nullptr);
  glGenFramebuffersEXT(1, &target.framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target.texture, 0);
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    std::fprintf(stderr, "bench_pass_floor: render target is not complete (0x%x)\n", status);
    return false;
  }
  return true;
}

void drawQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
}

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return 2;

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_pass_floor: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_Window* window = SDL_CreateWindow("pass floor", 0, 0, options.width, options.height, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bench_pass_floor: no OpenGL window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);  // the demo does not wait for the screen either
  int exitCode = 0;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK || !GLEW_EXT_framebuffer_object || !GLEW_VERSION_2_0) {
    std::fprintf(stderr, "bench_pass_floor: OpenGL 2.0 with frame-buffer objects is needed\n");
    exitCode = 1;
  }

  const int size = options.targetSize;
  GLuint program = 0;
  GLuint source = 0;
  Target targets[2];
  if (exitCode == 0) {
    program = linkProgram();
    const std::vector<unsigned char> pixels = sourcePixels(size);
    source = makeTexture(size, pixels.data());
    if (!program || !makeTarget(size, targets[0]) || !makeTarget(size, targets[1])) exitCode = 1;
  }

  std::vector<double> frameMs;
  if (exitCode == 0) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex0"), 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    // Pass 1 reads the source picture, each later pass the target before;
    // the last pass draws the window.
    auto drawFrame = [&]() {
      GLuint input = source;
      glViewport(0, 0, size, size);
      for (int pass = 0; pass < options.targetPasses; ++pass) {
        const Target& output = targets[pass % 2];
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, output.framebuffer);
        glBindTexture(GL_TEXTURE_2D, input);
        drawQuad();
        input = output.texture;
      }
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
      glViewport(0, 0, options.width, options.height);
      glBindTexture(GL_TEXTURE_2D, input);
      drawQuad();
    };

    const int total = options.warmup + options.frames;
    double last = seconds();
    for (int frame = 0; frame < total; ++frame) {
      drawFrame();
      SDL_GL_SwapWindow(window);
      glFinish();
      const double now = seconds();
      if (frame >= options.warmup) frameMs.push_back((now - last) * 1000.0);
      last = now;
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
    }

    // The chain must have carried the picture through, or the times above
    // measured nothing: one more frame, untimed, whose centre must show the
    // source's centre (red and green half way up).
    drawFrame();
    unsigned char centre[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(options.width / 2, options.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (std::abs(centre[0] - 128) > 8 || std::abs(centre[1] - 128) > 8 || glGetError() != GL_NO_ERROR) {
      std::fprintf(stderr, "bench_pass_floor: the passes did not draw the picture (centre %d %d %d)\n",
                   centre[0], centre[1], centre[2]);
      exitCode = 1;
    }
  }

  if (exitCode == 0) {
    std::printf("pass floor: %.2f ms median, %.2f ms 99th percentile over %d frames after %d warm-up "
                "(%d passes of %dx%d + 1 of %dx%d)\n",
                percentile(frameMs, 0.5), percentile(frameMs, 0.99), options.frames, options.warmup,
                options.targetPasses, size, size, options.width, options.height);
  }

  for (Target& target : targets) {
    if (target.framebuffer) glDeleteFramebuffersEXT(1, &target.framebuffer);
    if (target.texture) glDeleteTextures(1, &target.texture);
  }
  if (source) glDeleteTextures(1, &source);
  if (program) glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return exitCode;
}
