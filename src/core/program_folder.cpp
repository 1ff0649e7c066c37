#include "core/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gx {

namespace fs = std::filesystem;

namespace {

// The executable does not move while it runs: read the link once (a calc asks for the program's
// and the data's folder several times, and every lookup was a system call).
const fs::path& executableFolder() {
    static const fs::path folder = [] {
        std::error_code ec;
        auto exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec)
            return fs::current_path(ec);
        return exe.parent_path();
    }();
    return folder;
}

// <prefix>/share/grossup for an executable in <prefix>/bin (or a helper program in
// <prefix>/lib/grossup); empty when there is none.
fs::path installedShare() {
    const fs::path exeDir = executableFolder();
    fs::path prefix;
    if (exeDir.filename() == "bin")
        prefix = exeDir.parent_path();
    else if (exeDir.filename() == "grossup" && exeDir.parent_path().filename() == "lib")
        prefix = exeDir.parent_path().parent_path();
    else
        return {};
    fs::path share = prefix / "share" / "grossup";
    std::error_code ec;
    return fs::is_directory(share, ec) ? share : fs::path();
}

fs::path userDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "grossup";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "grossup";
}

} // namespace

std::string programFolder() {
    if (fs::path share = installedShare(); !share.empty())
        return share.string();
    return executableFolder().string();
}

bool runsInstalled() { return !installedShare().empty(); }

std::string dataFolder() {
    if (const char* env = std::getenv("GROSSUP_DATA_DIR"); env && *env)
        return env;
    const fs::path share = installedShare();
    if (share.empty())
        return executableFolder().string();
    const fs::path dir = userDataFolder();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Seeded once: a store already there holds the user's own settings. The copy is made
    // writable (the delivered file is read-only, and a read-only store refuses every save).
    // The copy is made whole under a name of its own and linked into place, so that another
    // run starting at the same moment never meets an empty or half-written store (which it
    // would keep aside as damaged).
    const fs::path settings = dir / "Settings.db";
    if (!fs::exists(settings, ec) && fs::exists(share / "Settings.db", ec)) {
        const fs::path copy = dir / ("Settings.db.new-" + std::to_string(::getpid()));
        fs::remove(copy, ec);
        if (fs::copy_file(share / "Settings.db", copy, ec)) {
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            if (::link(copy.c_str(), settings.c_str()) != 0 && errno != EEXIST && !fs::exists(settings, ec))
                fs::rename(copy, settings, ec);
        }
        fs::remove(copy, ec);
    }
    return dir.string();
}

std::string programFile(const std::string& name) { return (fs::path(programFolder()) / name).string(); }
std::string dataFile(const std::string& name) { return (fs::path(dataFolder()) / name).string(); }

}  // namespace gx
