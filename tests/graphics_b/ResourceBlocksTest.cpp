// The texture, rendertarget, mesh and material blocks of the script, read
// through the script loader into the texture and mesh managers.

#include <gtest/gtest.h>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "render/Image.h"
#include "render/MeshManager.h"
#include "render/TextureManager.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"

namespace {

// Reads scripts straight through the loader with no window. Both managers are emptied before and
// after each test, so blocks stored by one test are not found by the next.
class ResourceBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    TextureManager::instance().clear();
    MeshManager::instance().clear();
  }
  void TearDown() override {
    TextureManager::instance().clear();
    MeshManager::instance().clear();
  }
  // Reads a script file with this text; the log of the read is kept in `log`.
  void read(const std::string& script) {
    folder.write("script.txt", script);
    // The log is cleared before each read, so checks after a second read see only that read's
    // messages.
    log.clear();
    EngineScriptSinks sinks(DemoSystem::instance(), nullptr);
    ScriptLoader loader(sinks);
    // The loader gets the absolute path of the file written into the temporary folder.
    loader.load((folder.path() / "script.txt").string(), nullptr);
  }
  TextureSettings texture(const std::string& name) {
    const TextureSettings* settings = TextureManager::instance().getTextureSettings(name);
    // EXPECT rather than ASSERT: a missing block fails the test, but the defaults are returned so
    // the remaining checks still run.
    EXPECT_NE(settings, nullptr) << name;
    return settings ? *settings : TextureSettings();
  }
  TempFolder folder;
  CapturedLog log;
};

// Builds the exact line the loader logs: error(3, "syntax error") gives "!! parse error on line(3)
// : syntax error" followed by a newline.
std::string error(int line, const std::string& message) {
  return "!! parse error on line(" + std::to_string(line) + ") : " + message + "\n";
}

}  // namespace

TEST_F(ResourceBlocks, TextureKeysSetOnlyTheirOwnField) {
  read("texture Logo.png\n{\nfilter = nearest\nwrap = clamp\n}\n"
       "texture b.png\n{\nupload = false\nretain = TRUE\nmipmap = true\nfilter = linear\nwrap = repeat\n}\n");
  const TextureSettings logo = texture("Logo.png");
  // "nearest" and "clamp" read as false for filter and wrap. The keys not written keep their
  // defaults: upload true, retain and mipmap false.
  EXPECT_FALSE(logo.filter);
  EXPECT_FALSE(logo.wrap);
  EXPECT_TRUE(logo.upload);
  EXPECT_FALSE(logo.retain);
  EXPECT_FALSE(logo.mipmap);
  // The block name keeps its case, so it does not reach the picture logo.png.
  EXPECT_EQ(TextureManager::instance().getTextureSettings("logo.png"), nullptr);

  const TextureSettings b = texture("b.png");
  EXPECT_FALSE(b.upload);
  EXPECT_TRUE(b.retain);  // block lines are read lower-cased
  EXPECT_TRUE(b.mipmap);
  EXPECT_TRUE(b.filter);
  EXPECT_TRUE(b.wrap);
  EXPECT_EQ(log.text().find("parse error"), std::string::npos) << log.text();
}

TEST_F(ResourceBlocks, BadValuesAreReportedAndLeaveTheFieldAlone) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"upload = yes", "cannot parse texture upload"},
      {"retain = 1", "cannot parse texture retain"},
      {"filter = bilinear", "cannot parse texture filter"},
      {"wrap = true", "cannot parse texture wrap mode"},
      {"mipmap = on", "cannot parse texture mipmap "},
      {"colour = red", "unknown symbol \"colour\""},
  };
  for (const Case& c : cases) {
    read(std::string("texture t.png\n{\n") + c.line + "\n}\n");
    EXPECT_TRUE(log.contains(error(3, c.message))) << c.line << "\n" << log.text();
    const TextureSettings t = texture("t.png");
    // A default-constructed TextureSettings holds the values that a rejected line must leave
    // untouched.
    const TextureSettings defaults;
    EXPECT_EQ(t.upload, defaults.upload);
    EXPECT_EQ(t.retain, defaults.retain);
    EXPECT_EQ(t.filter, defaults.filter);
    EXPECT_EQ(t.wrap, defaults.wrap);
    EXPECT_EQ(t.mipmap, defaults.mipmap);
  }
}

TEST_F(ResourceBlocks, BlocksCutShortStillDeliverWhatWasRead) {
  // A syntax error ends the block; its remaining lines are top-level lines.
  read("texture a.png\n{\nfilter = nearest\nwrap clamp\nmipmap = true\n}\n");
  EXPECT_TRUE(log.contains(error(4, "syntax error")));
  EXPECT_TRUE(log.contains(error(5, "unknown block = mipmap")));
  EXPECT_FALSE(texture("a.png").filter);
  EXPECT_TRUE(texture("a.png").wrap);
  EXPECT_FALSE(texture("a.png").mipmap);

  // A missing "{" delivers the defaults; a key line without a value is a syntax error.
  read("texture b.png\nfilter = nearest\nmesh m\n{\nusevbo =\n}\nmaterial mat\n(\n");
  EXPECT_TRUE(log.contains(error(2, "config must start with {")));
  EXPECT_TRUE(texture("b.png").filter);
  EXPECT_TRUE(log.contains(error(5, "syntax error")));
  EXPECT_NE(MeshManager::instance().getMeshSettings("m"), nullptr);
  EXPECT_TRUE(log.contains(error(8, "material must start with {")));
  EXPECT_NE(MeshManager::instance().getMaterial("mat"), nullptr);

  // The end of the file inside a block ends it.
  read("material end\n{\ndiffuse = 0 0.5 0");
  const Material* end = MeshManager::instance().getMaterial("end");
  ASSERT_NE(end, nullptr);
  EXPECT_FLOAT_EQ(end->diffuse[1], 0.5f);

  // A header without a name is reported and its block passed over.
  read("mesh\n{\nusevbo = false\n}\ntexture c.png\n{\n}\n");
  EXPECT_TRUE(log.contains(error(1, "syntax error")));
  EXPECT_FALSE(log.contains("unknown"));
  texture("c.png");
}

TEST_F(ResourceBlocks, RenderTargetsAreBlankImagesThatKeepContentsAtTheSameSize) {
  TextureManager& textures = TextureManager::instance();
  read("rendertarget glow\n{\nwidth = 256\nheight = 256\n}\n");
  Image* glow = textures.getImage("glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->width, 256);
  EXPECT_EQ(glow->height, 256);
  // A blank 256 × 256 target holds 4 bytes per pixel, all zero.
  ASSERT_EQ(glow->pixels.size(), 256u * 256u * 4u);
  EXPECT_EQ(glow->pixels[1000], 0);

  // Reading the same size again keeps what was rendered.
  glow->pixels[1000] = 77;
  // The same size in the other key order keeps the stored image and the marked byte.
  read("rendertarget glow\n{\nheight = 256\nwidth = 256\n}\n");
  glow = textures.getImage("glow");
  EXPECT_EQ(glow->pixels[1000], 77);

  // A new size replaces it by a blank image.
  read("rendertarget glow\n{\nwidth = 512\nheight = 512\n}\n");
  glow = textures.getImage("glow");
  EXPECT_EQ(glow->width, 512);
  ASSERT_EQ(glow->pixels.size(), 512u * 512u * 4u);
  EXPECT_EQ(glow->pixels[1000], 0);
}

TEST_F(ResourceBlocks, IncompleteOrBadRenderTargetsChangeNothing) {
  struct Case {
    const char* body;
    const char* message;  // expected on line 4
    bool closedBySyntaxError;
  };
  const Case cases[] = {
      {"width = 256\n", "rendertarget definition incomplete!", false},
      {"width = 64\nheight = 0\n", "rendertarget definition incomplete!", false},
      {"width = wide\nheight = 64\n", "cannot parse rendertarget width!", false},
      {"width = 64\nheight = -\n", "cannot parse rendertarget height!", false},
      {"width = 100000\nheight = 100000\n", "rendertarget too large!", false},
      {"width = 64\nheight 64\n", "syntax error", true},
  };
  for (const Case& c : cases) {
    // A target not seen before is stored as 0 x 0.
    read(std::string("rendertarget fresh\n{\n") + c.body + "}\n");
    EXPECT_TRUE(log.contains(c.message)) << c.body << log.text();
    const Image* fresh = TextureManager::instance().getImage("fresh");
    ASSERT_NE(fresh, nullptr) << c.body;
    EXPECT_EQ(fresh->width, 0) << c.body;
    EXPECT_TRUE(fresh->pixels.empty()) << c.body;

    // An existing target is left as it was.
    TextureManager::instance().setImage("kept", Image::blank(32, 16));
    read(std::string("rendertarget kept\n{\n") + c.body + "}\n");
    const Image* kept = TextureManager::instance().getImage("kept");
    EXPECT_EQ(kept->width, 32) << c.body;
    EXPECT_EQ(kept->height, 16) << c.body;
    EXPECT_EQ(kept->pixels.size(), 32u * 16u * 4u) << c.body;
  }
  read("rendertarget r\nwidth = 64\n");
  EXPECT_TRUE(log.contains(error(2, "Rendertarget must start with {")));
}

TEST_F(ResourceBlocks, MeshSettingsKeysAndTheirMessages) {
  read("mesh rock.obj\n{\nusevbo = false\nautotexture = true\nusefacenormals = true\n"
       "calculatenormals = true\nretain = true\ntexture = Rock.PNG\n}\n");
  const MeshSettings* rock = MeshManager::instance().getMeshSettings("rock.obj");
  ASSERT_NE(rock, nullptr);
  EXPECT_FALSE(rock->usevbo);
  EXPECT_TRUE(rock->autotexture);
  EXPECT_TRUE(rock->usefacenormals);
  EXPECT_TRUE(rock->calculatenormals);
  EXPECT_TRUE(rock->retain);
  // The texture value is lower-cased: "Rock.PNG" is stored as "rock.png".
  EXPECT_EQ(rock->texture, "rock.png");

  struct Case {
    const char* line;
    const char* message;
  };
  // retain shares the usevbo message and calculatenormals shares the facenormals message, so the
  // message alone does not tell those keys apart.
  const Case cases[] = {
      {"usevbo = maybe", "cannot parse mesh vbo"},
      {"retain = maybe", "cannot parse mesh vbo"},
      {"usefacenormals = 2", "cannot parse mesh facenormals"},
      {"calculatenormals = 2", "cannot parse mesh facenormals"},
      {"autotexture = x", "cannot parse mesh autotexture"},
      {"scale = 2", "unknown symbol \"scale\""},
  };
  for (const Case& c : cases) {
    read(std::string("mesh m\n{\n") + c.line + "\n}\n");
    EXPECT_TRUE(log.contains(error(3, c.message))) << c.line;
    const MeshSettings* m = MeshManager::instance().getMeshSettings("m");
    ASSERT_NE(m, nullptr);
    // After a rejected line the mesh keeps its defaults: usevbo on, every other flag off, and no
    // texture.
    EXPECT_TRUE(m->usevbo);
    EXPECT_FALSE(m->retain || m->autotexture || m->usefacenormals || m->calculatenormals);
    EXPECT_EQ(m->texture, "");
  }
}

TEST_F(ResourceBlocks, MaterialColoursNeedAllThreeNumbers) {
  // Script lines: 3 is diffuse with two numbers, 4 is a valid ambient, 5 is specular with "x", 6
  // is a bad shininess and 7 is emission.
  read("material stone\n{\ndiffuse = 1 0.5\nambient = 0.25 0.5 0.75\nspecular = 1 1 x\nshininess = shiny\n"
       "emission = 1 1 1\n}\n");
  EXPECT_TRUE(log.contains(error(3, "cannot parse material diffuse")));
  EXPECT_TRUE(log.contains(error(5, "cannot parse material specular")));
  EXPECT_FALSE(log.contains("line(6)"));  // a bad shininess is ignored silently
  EXPECT_TRUE(log.contains(error(7, "unknown symbol \"emission\"")));  // not settable from the script
  const Material* stone = MeshManager::instance().getMaterial("stone");
  ASSERT_NE(stone, nullptr);
  // Rejected colours keep the material defaults: diffuse (1, 1, 1, 1), specular and emission (0,
  // 0, 0, 1), and shininess 1.
  EXPECT_EQ(stone->diffuse, (Material::Rgba{1, 1, 1, 1}));
  EXPECT_EQ(stone->ambient, (Material::Rgba{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(stone->specular, (Material::Rgba{0, 0, 0, 1}));
  EXPECT_EQ(stone->emission, (Material::Rgba{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(stone->shininess, 1.0f);

  // Reading the material again builds a new one: ambient returns to its default (1, 1, 1, 1)
  // instead of keeping 0.25, 0.5, 0.75.
  read("material stone\n{\ndiffuse = 0.5 0.5 0.5\nshininess = 20\n}\n");
  stone = MeshManager::instance().getMaterial("stone");  // replaced, not merged
  EXPECT_EQ(stone->diffuse, (Material::Rgba{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(stone->ambient, (Material::Rgba{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(stone->shininess, 20.0f);

  // Material lookup is case-sensitive, and a miss returns null and is logged.
  EXPECT_EQ(MeshManager::instance().getMaterial("Stone"), nullptr);
  EXPECT_TRUE(log.contains("Cannot find material Stone!\n"));
}
