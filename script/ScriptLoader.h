#pragma once
// ScriptLoader: reads data/script.txt into the parameter store, the sync
// manager, the resource managers, the production's timeline and settings.

#include <string>

namespace democore {
class DemoContext;
}

class ScriptLoader {
 public:
  explicit ScriptLoader(democore::DemoContext* production) : production_(production) {}
  bool loadScript(const std::string& path);

 private:
  democore::DemoContext* production_;
};
