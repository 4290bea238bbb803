#include "script/ScriptLoader.h"

// The reader of the script language comes with the script subsystem; until
// then a production reads no settings and ends at time 0.
bool ScriptLoader::loadScript(const std::string&) {
  (void)production_;
  return false;
}
