// Running the configuration dialog: the preselection and the command line's
// overrides become the dialog's opening state; what the user leaves in it
// becomes the settings.

#include <cstdio>

#include "platform/ConfigDialog.h"
#include "app/DemoSystem.h"
#include "app/CommandLine.h"
#include "app/StartupSettings.h"

namespace {

const char* const kDialogCaption = "the lumenhaven";

}  // namespace

bool StartupSettings::runDialog() {
  const bool developerMode = DemoSystem::instance().devMode();
  if (commandLine().noDialog) {
    takePreselection(developerMode);
    applyCommandLine();
    return ok;
  }

  preselect(developerMode);
  applyCommandLine();

  platform::ConfigDialogRequest request;
  request.caption = kDialogCaption;
  request.initial = dialogState();
  request.alwaysOnTopEnabled = &StartupSettings::alwaysOnTopEnabled;

  platform::ConfigDialogState left;
  std::string reason;
  switch (platform::runConfigDialog(request, left, reason)) {
    case platform::ConfigDialogResult::Confirmed:
      confirm(left);
      break;
    case platform::ConfigDialogResult::Cancelled:
      cancel();
      break;
    case platform::ConfigDialogResult::CannotShow:
      // Nobody could answer, so nothing was confirmed. Say why on standard
      // error; the log keeps its usual lines.
      std::fprintf(stderr, "lumenhaven: the configuration dialog cannot be shown (%s); "
                           "--no-dialog runs with the preselected settings\n", reason.c_str());
      cancel();
      break;
  }
  return ok;
}
