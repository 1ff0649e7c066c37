#pragma once
// What every fuzz target shares: a private data folder for the stores, the checks a result must
// pass, and a way to capture what a command writes to its standard output and error.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gx::fuzz {

// Stops the run with the input kept: libFuzzer reports an abort as a crash and saves the input.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "\ninvariant broken: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok)
        fail(what);
}

// A fresh folder for the stores of this process, named in GROSSUP_DATA_DIR so the program's own
// lookup (dataFile) finds it.
inline std::string privateDataFolder() {
    static const std::string dir = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "grossup-fuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            fail("no temporary folder");
        ::setenv("GROSSUP_DATA_DIR", templ.c_str(), 1);
        return templ;
    }();
    return dir;
}

// Every number anywhere in the value is finite.
inline bool allFinite(const nlohmann::json& v, std::string& where, const std::string& path = "") {
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        where = path.empty() ? "/" : path;
        return false;
    }
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!allFinite(it.value(), where, path + "/" + it.key()))
                return false;
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!allFinite(v[i], where, path + "/" + std::to_string(i)))
                return false;
    }
    return true;
}

// A cell or text that is a number written as not finite ("nan", "-inf", "inf", "infinity").
inline bool looksNonFinite(std::string_view cell) {
    std::string t;
    for (char c : cell)
        if (c != ' ')
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        t.erase(0, 1);
    return t == "nan" || t == "inf" || t == "infinity" || t.rfind("nan(", 0) == 0;
}

// Points a standard descriptor at an in-memory file for the life of the object; text() reads
// what was written there.
class Capture {
public:
    explicit Capture(int target) : target_(target) {
        std::fflush(nullptr);
        saved_ = ::dup(target);
        file_ = ::memfd_create("capture", MFD_CLOEXEC);
        if (saved_ < 0 || file_ < 0 || ::dup2(file_, target) < 0)
            fail("cannot capture a standard descriptor");
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        restore();
        ::close(file_);
    }

    // Puts the descriptor back and returns everything written meanwhile.
    std::string text() {
        restore();
        std::string out;
        char buf[65536];
        ::lseek(file_, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(file_, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(nullptr);
            ::dup2(saved_, target_);
            ::close(saved_);
            saved_ = -1;
        }
    }
    int target_;
    int saved_ = -1;
    int file_ = -1;
};

} // namespace gx::fuzz
