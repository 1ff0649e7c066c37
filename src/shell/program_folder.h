#pragma once
#include <string>

namespace gx {

// The folder that holds the executable: the delivered files are read from it and the stores are
// kept in it. GROSSUP_DATA_DIR, when set and not empty, names another folder (tests and
// scripted runs use it to keep their stores apart).
std::string programFolder();

// programFolder() + "/" + name.
std::string programFile(const std::string& name);

}  // namespace gx
