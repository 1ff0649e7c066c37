#pragma once
// The pieces of grossup-cli that its commands share.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/calculator_io.h"

namespace gx::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// Prints the one line of a usage error on standard error and returns kExitUsage.
int usage(const io::UsageError& e);

// The input: standard input when path is empty. Returns the descriptor, or -1 after filling
// `error` (a file that cannot be opened is a usage error).
int openInput(const std::string& path, io::UsageError& error);
// The whole input of calc, print and chart as one JSON value, at most `limit` bytes of text:
// kMaxInput, or the calculator's own io::Calculator::maxInput when it holds a longer list.
// False after filling `error`: an input that cannot be opened or read, one too long, or
// malformed JSON is a usage error.
inline constexpr std::size_t kMaxInput = 4u << 20;
bool readJsonInput(const std::string& path, std::size_t limit, io::json& value, io::UsageError& error);
inline std::size_t inputLimit(const io::Calculator& calc) {
    return calc.maxInput ? calc.maxInput : kMaxInput;
}

// The Setup row from the settings store in the data folder; what the store says about itself
// (created, moved aside, values replaced) goes to standard error. nullopt with `failure` set
// when the user's settings could not be read: the command then refuses (exit 1).
std::optional<Settings> loadStoreSettings(Message& failure);

// A SharedState with the store paths of this run.
SharedState freshSharedState();

// Prints {"error": {"title", "message"}} on standard output and returns kExitRefused; `compact`:
// on one line, as JSON Lines writes it.
int refused(const Message& m, bool compact = false);

// Calculates a checked input on a fresh shared state as calc does. A usage error or a refusal
// is reported (usage(), refused()) and its exit code returned; otherwise nullopt, with `result`.
std::optional<int> calculate(const io::Calculator& calc, const io::json& input, const Settings& settings,
                             io::CalcResult& result);

// --year: the tax year this run works in (text as typed; given false: the default year), chosen
// before any calculator is built. kExitOk, or the usage error's exit code after reporting it.
int chooseYear(const std::string& text, bool given);

// jobs: threads that calculate (1: this one); the output keeps the input's order.
inline constexpr int kMaxJobs = 64;
int runBatch(const io::Calculator& calc, const std::string& inputPath, int jobs = 1);
// calc --lines: one JSON object a line in, one result object a line out, in the same order.
int runLines(const io::Calculator& calc, const std::string& inputPath, int jobs = 1);

// Runs work(slice, first, last) over [0, count) split into `jobs` contiguous slices, slice 0 on
// this thread and the others on threads of their own; returns when all are done.
void inSlices(int jobs, std::size_t count, const std::function<void(int, std::size_t, std::size_t)>& work);

// Everything this program writes on standard output goes through here. The first write that
// fails is kept and nothing is written after it: false from then on, so that a long run can
// stop. finishStandardOutput, at the end of every run, flushes and closes standard output and
// turns a failure into one line on standard error and exit 1 (for a `code` of 0).
bool writeStandardOutput(std::string_view bytes);
bool standardOutputFailed();
int finishStandardOutput(int code);

// Standard output through a large buffer (written when it passes kFlushAt, and by flush()).
// False from each write once standard output has failed.
class Output {
public:
    Output();
    std::string& buf() { return buf_; }
    bool maybeFlush() { return buf_.size() < kFlushAt || flush(); }
    bool flush();
    // Writes what is held, then `bytes` as they stand (a block of output already gathered).
    bool writeThrough(std::string_view bytes);

private:
    // Small enough that the pages it touches stay few, large enough that write() calls are rare.
    static constexpr std::size_t kFlushAt = 256u << 10;
    std::string buf_;
};

// The calls that need Qt run in a second executable (qt_part.cpp); grossup-cli hands them the
// command line it was started with. main() remembers it first.
inline constexpr const char* kQtPartName = "grossup-cli-qt";
void rememberCommandLine(char** argv);
char** rememberedCommandLine();
// Replaces this process with the Qt part, same arguments and standard streams; returns only
// when that cannot be done (a usage error when the build has no Qt part). `call` is the command
// ("print", "chart"), `name` the calculator named.
int handOffToQtPart(const std::string& call, const std::string& name);
// The Qt application print and chart draw with (grossup-cli-qt only; in print.cpp), started
// the first time either needs it.
void startQt();
// language: 0 English, 1 Afrikaans.
// chart NAME --svg FILE | --png FILE [--input FILE]: the arguments after "chart".
int runChart(const std::vector<std::string>& args);
int runPrint(const io::Calculator& calc, const std::string& inputPath, int language,
             const std::string& pdfPath);

} // namespace gx::cli
