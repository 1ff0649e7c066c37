// `grossup-cli batch NAME` on a CSV stream. The first byte picks the calculator, the rest is the
// CSV input, handed over as a file the way --input gives it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calculator_io.h"
#include "cli/csv.h"
#include "fuzz/fuzz_support.h"

// Runs the batch command inside the fuzzing process and holds it to what its exit code promises.
// The input goes in as a memory file named by its /proc path, and both output streams are
// captured. Exit 2 must come with a usage line and no output; exit 0 must give CSV that matches
// the input record by record; any other code fails the check. Input and output are read back with
// the same CSV reader, so cells are compared and not raw bytes.
int grossupCliMain(int argc, char** argv);

using namespace gx;

namespace {

int memoryFile(const void* data, std::size_t size) {
    int fd = ::memfd_create("batch", MFD_CLOEXEC);
    // The write leaves the offset at the end, and records() reads from this same descriptor, so it
    // is set back to 0. A short write counts as a failure. The caller closes the descriptor.
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0)
        fuzz::fail("no memory file");
    return fd;
}

// The records of a CSV text, cell by cell (empty when it does not read as CSV).
std::vector<std::vector<std::string>> records(const std::string& text, bool& readable) {
    std::vector<std::vector<std::string>> out;
    int fd = memoryFile(text.data(), text.size());
    cli::CsvReader reader(fd);
    std::vector<std::string_view> cells;
    // The cells are only views, so each record is copied into strings before the next one is read.
    while (reader.next(cells))
        out.emplace_back(cells.begin(), cells.end());
    // next() also returns false on an error, so the error text tells a bad file from a finished
    // one. Records read before the error stay in the result.
    readable = reader.error().empty();
    ::close(fd);
    return out;
}

// "line 3: key: value '...' is not allowed; allowed: ..." or "key: value ..."
void checkUsageLine(const std::string& err, const std::string& who) {
    fuzz::check(!err.empty() && err.back() == '\n', who + ": exit 2 without a line on standard error");
    fuzz::check(err.find('\0') == std::string::npos, who + ": a NUL on standard error");
    // A store notice may come first; the usage line is the last one.
    std::string line = err.substr(0, err.size() - 1);
    line = line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
    const std::string original = line;
    // A record's line starts "line N: " (a header key may itself read "line 00").
    if (line.rfind("line ", 0) == 0) {
        const auto colon = line.find(": ");
        if (colon != std::string::npos && line.find(": value '", colon + 2) != std::string::npos &&
            line.find_first_not_of("0123456789", 5) == colon)
            line = line.substr(colon + 2);
    }
    const auto keyEnd = line.find(": value '");
    fuzz::check(keyEnd != std::string::npos && keyEnd > 0, who + ": a usage line that names no key: " + original);
    fuzz::check(line.find("; allowed: ") != std::string::npos, who + ": a usage line without what is allowed: " + original);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::privateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& list = io::calculators();
    if (size < 1 || list.empty())
        return 0;
    // The remainder keeps any byte in range: with five calculators, 7 picks index 2. Adding or
    // reordering calculators changes which one a saved input runs.
    const io::Calculator& calc = list[data[0] % list.size()];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    int in = memoryFile(input.data(), input.size());
    // The path works only while the descriptor is open, so it is closed after the command has
    // returned.
    std::string path = "/proc/self/fd/" + std::to_string(in);
    // argv needs writable characters, so the strings are held here for the length of the call; the
    // closing null is not counted in the 5.
    std::string args[] = {"grossup-cli", "batch", calc.name, "--input", path};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};

    int code = 0;
    std::string out, err;
    {
        // The block ends both captures before any check runs, so the texts are copied out inside
        // it.
        fuzz::Capture capturedErr(2);
        fuzz::Capture capturedOut(1);
        code = grossupCliMain(5, argv);
        out = capturedOut.text();
        err = capturedErr.text();
    }
    ::close(in);
    const std::string who = "batch " + calc.name;

    if (code == 2) {
        checkUsageLine(err, who);
        // Every record is checked before anything is written.
        fuzz::check(out.empty(), who + ": exit 2 after output was written");
        return 0;
    }
    fuzz::check(code == 0, who + ": exit " + std::to_string(code));

    bool readable = false;
    const auto given = records(input, readable);
    fuzz::check(readable && !given.empty(), who + ": exit 0 on input that is not CSV with a header");
    const auto got = records(out, readable);
    fuzz::check(readable, who + ": the output is not CSV");
    // The header counts as a record on both sides. The loop below relies on the equal counts when
    // it uses one index for both.
    fuzz::check(got.size() == given.size(), who + ": " + std::to_string(given.size()) + " records in, " +
                                                std::to_string(got.size()) + " out");
    const std::size_t inputs = given[0].size();
    // The two extra cells are the title and the message: 3 input columns and 4 outputs make 9.
    const std::size_t width = inputs + calc.outputs.size() + 2;
    for (std::size_t r = 0; r < got.size(); ++r) {
        const auto& row = got[r];
        fuzz::check(row.size() == width, who + ": record " + std::to_string(r) + " has " + std::to_string(row.size()) +
                                            " cells, not " + std::to_string(width));
        // The header is held to the width alone, since its cells are names and not figures.
        if (r == 0)
            continue;
        for (std::size_t k = 0; k < inputs; ++k)
            fuzz::check(row[k] == given[r][k], who + ": input cell changed on the way out");
        for (std::size_t k = inputs; k < inputs + calc.outputs.size(); ++k)
            fuzz::check(!fuzz::looksNonFinite(row[k]),
                        who + ": output " + calc.outputs[k - inputs] + " is '" + row[k] + "'");
        // A message needs a title, but a title may stand without a message.
        const std::string& title = row[width - 2];
        const std::string& message = row[width - 1];
        fuzz::check(message.empty() || !title.empty(), who + ": a refused row without a title: " + message);
    }
    return 0;
}
