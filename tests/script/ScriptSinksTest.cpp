// What the reader hands to the sinks it is given: each declaration at the
// point of the script that makes it, between the parse errors around it,
// and nothing at all when it was given no sinks.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ScriptTestSupport.h"
#include "base/Log.h"
#include "script/ScriptSinks.h"

namespace {

// Writes every call it receives to the log, so the calls and the parse
// errors can be read back as one sequence.
class RecordingSinks : public ResourceSink, public ProductionSink {
 public:
  // Each field is streamed with no separator, so the expected "Logo.png 10010" reads as upload,
  // retain, filter, wrap and mipmap, in that order.
  void setTextureSettings(const std::string& name, const TextureBlock& t) override {
    record("texture ", name, " ", t.upload, t.retain, t.filter, t.wrap, t.mipmap);
  }
  void declareRenderTarget(const std::string& name, int width, int height) override {
    record("rendertarget ", name, " ", width, "x", height);
  }
  void setMeshSettings(const std::string& name, const MeshBlock& m) override {
    record("mesh ", name, " ", m.usevbo, m.autotexture, m.usefacenormals, m.calculatenormals, m.retain, " ",
           m.texture);
  }
  void setMaterial(const std::string& name, const MaterialBlock& m) override {
    // Only the full diffuse colour, ambient's y, specular's z and shininess are recorded. In the
    // expected "1,0.5,0.25 1 1 8", ambient.y is still 1 after its line failed to parse, and
    // specular.z is the 1 from "0 0 1".
    record("material ", name, " ", m.diffuse.x, ",", m.diffuse.y, ",", m.diffuse.z, " ", m.ambient.y, " ",
           m.specular.z, " ", m.shininess);
  }
  void setSoundOn(bool on) override { record("sound ", on); }
  void setDevMode(bool on) override { record("devmode ", on); }
  void setSongName(const std::string& name) override { record("song ", name); }
  void setEndTime(int ms) override { record("endtime ", ms); }
  void setJumpTime(int ms) override { record("jumptime ", ms); }
  void addTimelineEntry(const std::string& scene, int start, int end, int priority) override {
    record("timeline ", scene, " ", start, " ", end, " ", priority);
  }

 private:
  // The parts are joined with a C++17 fold and logged behind "sink: ". Sink calls and parse errors
  // therefore land in one log, in the order they happen, and the second test removes sink lines by
  // that prefix.
  template <typename... Parts>
  static void record(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    logEntry("sink: ", text.str());
  }
};

// Most blocks carry one bad value. "half" has no height, "huge" is 100000 wide, and "cut" writes
// "height 64" without "=", so the parse errors fall on known lines.
const char* const kScript =
    "democonfig\n{\nsound = false\ndevelopermode = maybe\nsong = Track.OGG\nendtime = x\njumptime = 250\n}\n"
    "timeline\n{\ntitle 0 1000 1\nmordvale 1000 oops 2\n}\n"
    "texture Logo.png\n{\nfilter = nearest\nwrap = sideways\n}\n"
    "rendertarget glow\n{\nwidth = 256\nheight = 128\n}\n"
    "rendertarget half\n{\nwidth = 64\n}\n"
    "rendertarget huge\n{\nwidth = 100000\nheight = 64\n}\n"
    "rendertarget cut\n{\nwidth = 64\nheight 64\n}\n"
    "mesh Rock\n{\nusevbo = false\ntexture = Stone.PNG\n}\n"
    "material Glow\n{\ndiffuse = 1 0.5 0.25\nambient = 0.5\nspecular = 0 0 1\nshininess = 8\n}\n";

// The CapturedLog is made before the loader, so it holds everything from readText and interpret
// and nothing logged earlier.
std::vector<std::string> readScript(const ScriptSinks& sinks, democore::DemoContext* production) {
  CapturedLog log{0};
  ScriptLoader loader(sinks);
  loader.readText(kScript);
  loader.interpret(production);
  return log.messages();
}

}  // namespace

TEST(ScriptSinks, EachDeclarationArrivesWhereTheScriptMakesIt) {
  ScriptRun run;  // Params and SyncManager start and end empty
  RecordingSinks recording;
  ScriptSinks sinks;
  sinks.resources = &recording;
  sinks.production = &recording;
  NullProduction demo(democore::kDemoProduction);
  // A refused value still reaches its sink with whatever the reader holds, for example endtime
  // 100, mordvale's end 0, and 0x0 for each failed rendertarget. The syntax error in "cut" ends
  // that block early, so its closing brace is read as an unknown block. Song and mesh texture
  // names come back lower-cased, while the texture block's name keeps its case.
  const std::vector<std::string> expected = {
      "sink: sound 0",
      "!! parse error on line(4) : cannot parse developermode",
      "sink: song track.ogg",
      "!! parse error on line(6) : cannot parse endtime number",
      "sink: endtime 100",
      "sink: jumptime 250",
      "sink: timeline title 0 1000 1",
      "!! parse error on line(12) : cannot parse timeline entry end time",
      "sink: timeline mordvale 1000 0 2",
      "!! parse error on line(17) : cannot parse texture wrap mode",
      "sink: texture Logo.png 10010",
      "sink: rendertarget glow 256x128",
      "!! parse error on line(27) : rendertarget definition incomplete!",
      "sink: rendertarget half 0x0",
      "!! parse error on line(32) : rendertarget too large!",
      "sink: rendertarget huge 0x0",
      "!! parse error on line(36) : syntax error",
      "sink: rendertarget cut 0x0",
      "!! parse error on line(37) : unknown block = }",
      "sink: mesh Rock 00000 stone.png",
      "!! parse error on line(46) : cannot parse material ambient",
      "sink: material Glow 1,0.5,0.25 1 1 8",
  };
  EXPECT_EQ(readScript(sinks, &demo), expected);
}

TEST(ScriptSinks, WithoutSinksTheBlocksAreOnlyCheckedAndReported) {
  ScriptRun run;
  RecordingSinks recording;
  ScriptSinks sinks;
  sinks.resources = &recording;
  sinks.production = &recording;
  NullProduction demo(democore::kDemoProduction);
  // Both runs use the same script, so the first run, with its sink lines removed, gives the exact
  // log a run without sinks has to produce.
  std::vector<std::string> withSinks = readScript(sinks, &demo);
  withSinks.erase(std::remove_if(withSinks.begin(), withSinks.end(),
                                 [](const std::string& m) { return m.compare(0, 6, "sink: ") == 0; }),
                  withSinks.end());
  // An empty ScriptSinks must give the same parse errors in the same order and no "sink: " line.
  EXPECT_EQ(readScript(ScriptSinks{}, &demo), withSinks);
}
