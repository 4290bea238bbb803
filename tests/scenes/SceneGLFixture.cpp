/*
 * Gives the drawing scene tests their window, resources and pixel checks. SceneGLTest::SetUp
 * builds a temporary working folder linked to the repository's data, opens the window, empties the
 * texture, shader, post-processing and font singletons, registers the blank render targets, loads
 * and uploads everything and sets the projection, and only then runs SceneTest::SetUp; TearDown
 * empties the same singletons before dropping the folder. Frames come back from readFrame as
 * RgbImage, bottom row first, which can be shrunk, averaged and stored as PPM. logIsClean searches
 * the captured log for phrases that mean a broken frame.
 */
#include "SceneGLFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "render/RenderStats.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "platform/Platform.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "support/TestWindow.h"

namespace {

// A post-processing target: a square blank picture `side` pixels wide, registered under `name`.
struct Target {
  const char* name;
  int side;
};

const Target kRenderTargets[] = {
    {"postprocess_1024", 1024}, {"postprocess_1024_2", 1024}, {"postprocess_1024_3", 1024},
    {"postprocess_1024_4", 1024}, {"postprocess_512", 512},    {"postprocess_256", 256},
    {"postprocess_128", 128},     {"postprocess_128_2", 128},
};

}  // namespace

// Box filter: each output channel is the truncated mean of a factor x factor block. Sizes divide
// down, so leftover columns and rows are dropped: at factor 3 a 640 x 480 frame gives 213 x 160
// and its last column is never read, and a block of 10, 11, 11, 11 gives 43 / 4 = 10.
RgbImage RgbImage::downsampled(int factor) const {
  RgbImage out;
  out.width = width / factor;
  out.height = height / factor;
  out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy) {
          for (int dx = 0; dx < factor; ++dx) {
            sum += rgb[((y * factor + dy) * width + x * factor + dx) * 3 + c];
          }
        }
        out.rgb[(y * out.width + x) * 3 + c] = static_cast<unsigned char>(sum / (factor * factor));
      }
    }
  }
  return out;
}

// Rows go out from the last stored row down, so the bottom-first buffer lands top row first as PPM
// expects, width x 3 bytes each with no padding. The stream state is returned, so a failed open or
// write gives false.
bool RgbImage::writePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int y = height - 1; y >= 0; --y) {
    out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), width * 3);
  }
  return static_cast<bool>(out);
}

// Only P6 with a maximum of 255 is accepted; rows fill from the last down, undoing writePpm's
// flip. A file shorter than its header says leaves the stream failed, so the result is false.
bool RgbImage::readPpm(const std::string& path, RgbImage& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> out.width >> out.height >> maxValue) || magic != "P6" || maxValue != 255) {
    return false;
  }
  in.get();  // the single white-space byte before the pixels
  out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  for (int y = out.height - 1; y >= 0; --y) {
    in.read(reinterpret_cast<char*>(&out.rgb[static_cast<size_t>(y) * out.width * 3]), out.width * 3);
  }
  return static_cast<bool>(in);
}

double RgbImage::meanLevel() const {
  double sum = 0;
  for (unsigned char v : rgb) sum += v;
  // An empty image gives 0 instead of dividing by zero.
  return rgb.empty() ? 0.0 : sum / rgb.size();
}

void SceneGLTest::SetUp() {
  // A working folder whose data is the repository's.
  workDir_ = std::make_unique<TempWorkFolder>("lh-scenes");
  // Scene code opens relative paths such as "data/fonts/din.fnt"; the link lets them reach the
  // repository's files from the temporary folder.
  std::filesystem::create_directory_symlink(std::filesystem::path(LH_SOURCE_DIR) / "data",
                                            workDir_->path() / "data");
  {
    QuietLog quiet;  // start-up lines are not what is tested
    // A fatal failure returns from SetUp before SceneTest::SetUp runs, so subclasses check
    // HasFatalFailure before going on.
    ASSERT_TRUE(openTestWindow(kWidth, kHeight)) << "these tests need a display: run them under xvfb-run";

    TextureManager& textures = TextureManager::instance();
    textures.clear();
    ShaderManager::instance().clear();
    PostProcess::instance().clear();
    textures.startFBOManager();
    for (const Target& target : kRenderTargets) {
      textures.setImage(target.name, Image::blank(target.side, target.side));
    }
    textures.loadImages();
    FontManager::instance().clearFonts();
    FontManager::instance().addFont("din", "data/fonts/din.fnt", "din.png");
    textures.uploadTextures();
    ShaderManager::instance().loadShaders();
    render::perspective();
  }
  // Runs last, so the captured log holds only what the test causes, not the quieted start-up.
  SceneTest::SetUp();  // parameters, sync, the clock and the captured log
}

void SceneGLTest::TearDown() {
  {
    QuietLog quiet;
    TextureManager::instance().clear();
    ShaderManager::instance().clear();
    PostProcess::instance().clear();
    FontManager::instance().clearFonts();
    // Every singleton is emptied while the log is still quiet and before the folder with its data
    // link goes away.
    DemoSystem::instance().reset();
  }
  workDir_.reset();
  SceneTest::TearDown();
}

RgbImage SceneGLTest::readFrame() {
  // Waits for drawing to finish so the read sees the whole frame; an alignment of 1 keeps rows
  // tightly packed to match the kWidth x kHeight x 3 byte buffer.
  glFinish();
  RgbImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.rgb.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
  return image;
}

void SceneGLTest::clearFrame() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneGLTest::addProductionSync() {
  // Times and lengths are in milliseconds; triggers given no length get 100 ms at power 1.
  addEvent("grouplogo", 0, 4000);
  addEvent("demotitle", 4000, 4000);
  addEvent("fadein", 8000, 3000);
  addEvent("particles", 8000, 10000);
  addEvent("lumenhavenparticles", 12000, 8000);
  addEvent("arrival", 30000, 15000);
  addEvent("lumenhavenparticles2", 50000, 10000);
  addEvent("emitstart", 50000, 1000);
  addEvent("movestart", 60000, 20000);
  addEvent("newworld", 150000, 10000);
  addEvent("breakupstart", 200000, 10000);
  addEvent("apocalypse", 210000, 5000);
  addEvent("fadeout", 215000, 3000);
  addEvent("credits1", 60000, 5000);
  addEvent("credits2", 66000, 5000);
  addEvent("credits3", 72000, 5000);
  addEvent("bellow2", 90000, 2000);
  addEvent("noise", 200000, 10000);
  addEvent("particleblow", 120000, 1000);
  addTriggers("camtrigger", {12000, 20000, 28000, 36000, 44000, 52000});
  addTriggers("heartbeat", {40000, 40500, 41000}, 300);
  addTriggers("beamtriggers", {48000, 48500});
  addTriggers("beamadd", {56000}, 2000);
  addTriggers("psyko", {64000}, 500);
  addTriggers("noisechill", {66000}, 500);
  for (const char* name : {"orange", "bloodred", "ripple", "glimmer"}) addTriggers(name, {});
}

::testing::AssertionResult SceneGLTest::logIsClean() const {
  // Stops at the first phrase found and puts the whole log in the failure message.
  const std::string log = logText();
  for (const char* bad : {"OpenGL error", "stack empty", "stack size too high",
                          "without valid render targets", "Cannot find", "trying to get",
                          "does not exist", "is not bound"}) {
    if (log.find(bad) != std::string::npos) {
      return ::testing::AssertionFailure() << "log has \"" << bad << "\":\n" << log;
    }
  }
  return ::testing::AssertionSuccess();
}
