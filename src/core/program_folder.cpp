#include "core/program_folder.h"

#include <cstdlib>
#include <filesystem>

namespace gx {

std::string programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string dataFolder() {
    if (const char* env = std::getenv("GROSSUP_DATA_DIR"); env && *env)
        return env;
    return programFolder();
}

std::string programFile(const std::string& name) { return (std::filesystem::path(programFolder()) / name).string(); }
std::string dataFile(const std::string& name) { return (std::filesystem::path(dataFolder()) / name).string(); }

}  // namespace gx
