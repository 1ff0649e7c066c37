#pragma once
// The pieces of grossup-cli that its commands share.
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
// The whole input as text (calc, print), at most kMaxInput bytes.
inline constexpr std::size_t kMaxInput = 4u << 20;
bool readAll(int fd, std::string& text, io::UsageError& error);
// The input text as a JSON value; malformed JSON is a usage error.
bool parseJson(const std::string& text, io::json& value, io::UsageError& error);

// The Setup row from the settings store in the data folder; what the store says about itself
// (created, moved aside, values replaced) goes to standard error. nullopt with `failure` set
// when the user's settings could not be read: the command then refuses (exit 1).
std::optional<Settings> loadStoreSettings(Message& failure);

// A SharedState with the store paths of this run.
SharedState freshSharedState();

// Prints {"error": {"title", "message"}} on standard output and returns kExitRefused.
int refused(const Message& m);

int runBatch(const io::Calculator& calc, const std::string& inputPath);
// language: 0 English, 1 Afrikaans.
// chart NAME --svg FILE | --png FILE [--input FILE]: the arguments after "chart".
int runChart(const std::vector<std::string>& args);
int runPrint(const io::Calculator& calc, const std::string& inputPath, int language,
             const std::string& pdfPath);

} // namespace gx::cli
