#pragma once
#include <string>

namespace gx {

// The folder of the delivered files (templates, the background picture, the help document,
// the delivered Settings.db). Run from the build tree it is the executable's own folder, where
// the build copies them; installed (the executable in <prefix>/bin beside <prefix>/share/grossup)
// it is <prefix>/share/grossup.
std::string programFolder();

// True when the program runs from an installed copy (see programFolder).
bool runsInstalled();

// The folder of the stores (Settings.db, Crysprin.db, the start-up state). GROSSUP_DATA_DIR
// names it when set (tests and scripted runs keep their stores apart that way). Otherwise it is
// the program folder in the build tree, and for an installed copy the user's own data folder,
// $XDG_DATA_HOME/grossup (default ~/.local/share/grossup): the installed files are read-only.
// That folder is made on first use and given the delivered Settings.db, so a new user starts
// from the delivered rates.
std::string dataFolder();

// programFolder() + "/" + name and dataFolder() + "/" + name.
std::string programFile(const std::string& name);
std::string dataFile(const std::string& name);

}  // namespace gx
