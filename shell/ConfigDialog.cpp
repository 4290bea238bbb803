// Running the configuration dialog. Until the dialog window exists, the
// preselection is taken as if the user had confirmed it.

#include "shell/DemoSystem.h"
#include "shell/logic/CommandLine.h"
#include "shell/logic/StartupSettings.h"

bool StartupSettings::runDialog() {
  takePreselection(DemoSystem::instance().devMode);
  applyCommandLine();
  return ok;
}
