// The entry point: reads the command line (usage, --help and --version end
// here), finds the data folder, opens the log, then hands the options to
// runProduction (app/MainLoop.h), which starts the production up in the
// fixed order, runs the frame loop and shuts down.

#include <iostream>
#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "app/CommandLine.h"
#include "app/Locations.h"
#include "base/Files.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine options;
  std::string error;
  if (!parseCommandLine(args, options, error)) {
    std::cerr << "lumenhaven: " << error << "\n" << usageText();
    return 2;
  }
  if (options.help) {
    std::cout << "the lumenhaven: a real-time demo\n" << usageText();
    return 0;
  }
  if (options.version) {
    std::cout << "lumenhaven " << LH_VERSION << "\n";
    return 0;
  }
  // The configuration dialog reads the options of the run from here.
  setCommandLine(options);
  const Locations locations = findLocations(options.dataFolder, machineFacts());
  if (!locations.error.empty()) {
    std::cerr << "lumenhaven: " << locations.error << "\n";
    return 2;
  }
  files::setDataFolder(locations.dataFolder);
  openLog(locations);
  return runProduction(options);
}
