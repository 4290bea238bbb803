// Feeds arbitrary bytes to the script reader as a whole script, with a demo
// production or a poem-disk-like one (chosen by the first byte), so every
// block reader sees hostile input. Any crash, sanitizer report or hang is a
// fault in the reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Demo.h"
#include "app/EngineScriptSinks.h"
#include "sync/DemoContext.h"
#include "script/PoemRecords.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"

namespace {

class FuzzDemo : public democore::Demo {
 public:
  FuzzDemo() : Demo(democore::kDemoProduction, NoStartup{}) {}
};

class FuzzPoemDisk : public democore::DemoContext, public PoemReceiver {
 public:
  FuzzPoemDisk() : DemoContext(democore::kPoemDiskProduction) {}
  void handleKeys(const democore::KeyState&) override {}
  bool isInitialised() override { return true; }
  bool isRunning() override { return false; }
  void initScenes() override {}
  void start() override {}
  void stop() override {}
  void update(const democore::Frame&) override {}
  void draw(const democore::Frame&) override {}
  void addSongInfo(const SongInfo&) override {}
  void addPoem(const Poem&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto run = [&text](democore::DemoContext* production) {
    EngineScriptSinks sinks(DemoSystem::instance(), production);
    ScriptLoader loader(sinks);
    loader.readText(text);
    loader.interpret(production);
  };
  if (data[0] & 1) {
    FuzzPoemDisk disk;
    run(&disk);
  } else {
    FuzzDemo demo;
    run(&demo);
  }
  return 0;
}
