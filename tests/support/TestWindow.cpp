/*
 * Opens a windowed test window through DemoSystem with fixed settings, and redirects the log into
 * a private buffer for a scope.
 */
#include "TestWindow.h"

#include "app/DemoSystem.h"
#include "base/Log.h"
#include "app/StartupSettings.h"

bool openTestWindow(int width, int height) {
  DemoSystem& system = DemoSystem::instance();
  system.reset();
  // The desktop mode is the only mode offered; the size comes from the overrides.
  platform::DisplayMode desktop{32, 1920, 1080, 60};
  StartupSettings settings(desktop, {desktop});
  settings.overrideWidth = width;
  settings.overrideHeight = height;
  settings.multisampleIndex = 0;
  settings.fullscreen = false;
  settings.sound = false;
  return system.createWindowAndGL(settings);
}

QuietLog::QuietLog() { logging::redirect(&quiet_); }
QuietLog::~QuietLog() { logging::redirect(nullptr); }
