#pragma once
// The command-line face of a calculator model: its keys, and how a JSON object of inputs
// becomes a calculation, a refusal or a usage error. The command line and the table-driven
// model tests both go through here, so a key means the same thing to both.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/field_spec.h"
#include "shell/message.h"
#include "shell/report_store.h"
#include "shell/settings_store.h"
#include "shell/shared_state.h"

namespace gx::io {

using json = nlohmann::json;

// Bad usage or bad input (exit 2): names the key, the value and what is allowed.
struct UsageError {
    std::string key;
    std::string value;
    std::string allowed;
    std::string line() const;  // "key: value 'x' is not allowed; allowed: ..."
};

struct CalcContext {
    SharedState& shared;
    Settings settings;  // the Setup row (or delivered values); settings keys in the input override it
};

// Success (output set) or a refusal the way the window refuses (exit 1).
struct CalcResult {
    json output;
    std::optional<Message> refusal;  // a silent refusal has empty title and text
};

struct PrintResult {
    std::optional<PrintJob> job;
    std::optional<Message> refusal;
};

using CalcOutcome = std::variant<UsageError, CalcResult>;
using PrintOutcome = std::variant<UsageError, PrintResult>;

struct Calculator {
    std::string name;     // "monthly"
    std::string summary;  // one line for --help
    std::vector<FieldSpec> inputs;     // every input key with its limits (settings keys included)
    std::vector<std::string> outputs;  // output keys in order (the CSV columns of batch)
    bool hasLanguage = false;          // the printout has an Afrikaans form
    bool hasName = false;              // the print panel has a name box ("name" key)
    std::function<CalcOutcome(const json& input, CalcContext& ctx)> calculate;
    // language: 0 English, 1 Afrikaans. Empty function: no printout from the command line.
    std::function<PrintOutcome(const json& input, CalcContext& ctx, int language)> print;
};

// Every calculator the command line knows, in --help order.
const std::vector<Calculator>& calculators();
const Calculator* findCalculator(std::string_view name);

// ---- helpers for the adapters ----

// Checks one value against its declaration: type, digits, decimals, range, date form and range,
// text length, choice. `dateMin`/`dateMax` override the declaration's range for dates.
std::optional<UsageError> checkValue(const FieldSpec& spec, const json& value);

// Keys present in `input` that no spec declares -> UsageError naming the first one. `extra` lists
// further keys the adapter accepts itself (e.g. "name" for print, nested objects).
std::optional<UsageError> checkKnownKeys(const json& input, const std::vector<FieldSpec>& specs,
                                         const std::vector<std::string>& extra = {});

// The settings keys shared by the tax windows, with their limits.
const std::vector<FieldSpec>& taxSettingsSpecs();
// Applies settings keys present in `input` onto ctx.settings (after they were checked).
void applyTaxSettings(const json& input, Settings& settings);

// Reads a checked value.
double number(const json& input, const std::string& key, double fallback);
std::string text(const json& input, const std::string& key, const std::string& fallback);

}  // namespace gx::io
