#pragma once
#include <string>

namespace gx {

// The folder that holds the executable, where the delivered files lie (templates, the
// background picture, the help document).
std::string programFolder();

// The folder of the stores (Settings.db, Crysprin.db, the start-up state). It is the program
// folder, unless GROSSUP_DATA_DIR names another one: tests and scripted runs use that to keep
// their stores apart.
std::string dataFolder();

// programFolder() + "/" + name and dataFolder() + "/" + name.
std::string programFile(const std::string& name);
std::string dataFile(const std::string& name);

}  // namespace gx
