// The entry point: wires the system together in its fixed start-up order,
// runs the frame loop, and tears down in the fixed shutdown order.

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
  setCommandLine(options);
  const Locations locations = findLocations(options.dataFolder, machineFacts());
  if (!locations.error.empty()) {
    std::cerr << "lumenhaven: " << locations.error << "\n";
    return 2;
  }
  files::setDataFolder(locations.dataFolder);
  openLog(locations);
  return runProduction();
}
