// The calls that need Qt (print, and any later one that draws) are not run by grossup-cli itself:
// it hands them, with its own arguments, standard input and output untouched, to a second
// executable. So calc and batch start without mapping Qt, fonts and the window system's
// libraries, which took nearly all of a calculation's time as a whole process.
//
// The second program sits beside grossup-cli in the build tree and in <prefix>/lib/grossup when
// installed (not on PATH: it is not a command of its own). It parses the same arguments with
// the same code, so a usage error reads the same from either.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace gx::cli {

namespace {

std::string qtPartPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exeDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec)
        return {};
    if (exeDir.filename() == "bin")
        return (exeDir.parent_path() / "lib" / "grossup" / kQtPartName).string();
    return (exeDir / kQtPartName).string();
}

} // namespace

int handOffToQtPart(const std::string& call, const std::string& name) {
    const std::string path = qtPartPath();
    char** argv = rememberedCommandLine();
    if (argv && !path.empty() && ::access(path.c_str(), X_OK) == 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::execv(path.c_str(), argv);
        // Only reached when the program could not be started.
        const int err = errno;
        std::fprintf(stderr, "%s: %s could not be started (%s)\n", kProgramTitle, path.c_str(), std::strerror(err));
        return kExitRefused;
    }
    const std::string what = call == "print" ? "printing" : call;
    return usage({call, name, "calc or batch: " + what + " is not available in this build"});
}

int runPrint(const io::Calculator& calc, const std::string&, int, const std::string&) {
    return handOffToQtPart("print", calc.name);
}

int runChart(const std::vector<std::string>& args) {
    std::string name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option's value is no calculator name ("chart --year 2027 rozuzeze").
        if (a == "--svg" || a == "--png" || a == "--input" || a == "--year") {
            ++i;
            continue;
        }
        if (!a.empty() && a[0] != '-') {
            name = a;
            break;
        }
    }
    return handOffToQtPart("chart", name);
}

} // namespace gx::cli
