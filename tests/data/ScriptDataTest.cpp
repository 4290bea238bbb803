// The production script as the engine reads it: no line is refused, the
// render targets of the post-processing exist at their sizes, and every
// picture the script names ships in data/graphics.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "app/Demo.h"
#include "render/TextureManager.h"
#include "script/Params.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "base/Log.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "app/DemoSystem.h"

namespace {

namespace fs = std::filesystem;

class ProductionScript : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureManager::instance().clear();
    Params::instance().reset();
    logging::redirect(&log);
    WorkingDirectory here(datatest::sourceDir());
    EngineScriptSinks sinks(DemoSystem::instance(), &demo);
    ScriptLoader(sinks).load("data/script.txt", &demo);
  }
  void TearDown() override {
    logging::redirect(nullptr);
    TextureManager::instance().clear();
    Params::instance().reset();
  }
  std::ostringstream log;
  BareDemo demo;
};

TEST_F(ProductionScript, ReadsWithoutAParseError) {
  EXPECT_NE(log.str().find("Parsing done!"), std::string::npos);
  EXPECT_EQ(log.str().find("parse error"), std::string::npos) << log.str();
}

// The render targets of the post-processing and their sides.
const std::vector<std::pair<std::string, int>> kRenderTargets = {
    {"postprocess_1024", 1024}, {"postprocess_1024_2", 1024}, {"postprocess_1024_3", 1024},
    {"postprocess_1024_4", 1024}, {"postprocess_512", 512},     {"postprocess_256", 256},
    {"postprocess_128", 128},    {"postprocess_128_2", 128},
};

TEST_F(ProductionScript, DeclaresEveryRenderTargetAtTheSideInItsName) {
  // The frame buffer is chosen by the texture's size, so each must be square
  // and exactly as large as its name says.
  for (const auto& [name, side] : kRenderTargets) {
    const Image* image = TextureManager::instance().getImage(name);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->width, side) << name;
    EXPECT_EQ(image->height, side) << name;
  }
}

TEST_F(ProductionScript, RenderTargetsClampAtTheirEdges) {
  // The colour split and the glow blur read past the picture's edges; a
  // repeating target would let the opposite edge show there.
  for (const auto& target : kRenderTargets) {
    const TextureSettings* settings = TextureManager::instance().getTextureSettings(target.first);
    ASSERT_NE(settings, nullptr) << target.first;
    EXPECT_FALSE(settings->wrap) << target.first;
    EXPECT_TRUE(settings->upload) << target.first;
    EXPECT_FALSE(settings->mipmap) << target.first;  // drawn into at level 0 only
  }
}

TEST_F(ProductionScript, PicturesItNamesShipInTheGraphicsFolder) {
  // The ground texture is looked up by the name the script gives; a texture
  // block for a picture that does not exist sets nothing.
  const fs::path graphics = datatest::dataDir() / "graphics";
  const std::string ground = Params::instance().getString("mordvale", "groundtexture");
  EXPECT_FALSE(ground.empty());
  EXPECT_TRUE(fs::exists(graphics / ground)) << ground;

  const std::string script = readFile(datatest::dataDir() / "script.txt");
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line);
    std::string keyword, name;
    tokens >> keyword >> name;
    if (keyword == "texture") {
      // Render targets are declared by the script itself (the images are
      // not loaded here, so only they are present), not shipped.
      const bool renderTarget = TextureManager::instance().getImage(name) != nullptr;
      EXPECT_TRUE(fs::exists(graphics / name) || renderTarget) << "texture block for " << name;
    }
  }
}

}  // namespace
