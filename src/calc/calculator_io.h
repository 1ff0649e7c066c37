#pragma once
// The command-line face of a calculator model: its keys, and how a JSON object of inputs
// becomes a calculation, a refusal or a usage error. The command line and the table-driven
// model tests both go through here, so a key means the same thing to both.
//
// An adapter (src/<subsystem>/<name>_io.cpp) builds one `Calculator`. It declares every input
// as a FieldSpec in `inputs` and then gives one of two calculation functions:
//
//  - `calculateRow` (preferred whenever the outputs have a fixed set of columns): it reads the
//    already-checked inputs by position from a `Row`, runs the model and puts the outputs by
//    position into a `RowOut`. The batch runner feeds it straight from the CSV cells without a
//    JSON object per row, and `calculators()` derives `calculate` and `validate` from it, so
//    the adapter writes the model call once.
//  - `calculate` (with `validate`) for outputs of varying shape (lists of cars, schedules):
//    it takes the JSON object, checks it (checkInput) and builds the JSON output itself.
//
// Nested inputs are declared with dotted keys: "beneficiaries.Jan" is the key Jan of the
// object beneficiaries; a segment of digits is a 0-based array position ("otherExpenses.0.amount").
// The same dotted names are the CSV columns of batch. Dotted `outputs` names build nested
// objects in the same way.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chart_data.h"
#include "core/field_spec.h"
#include "core/message.h"
#include "store/report_store.h"
#include "store/settings_store.h"
#include "core/shared_state.h"

namespace gx::io {

using json = nlohmann::json;

// Bad usage or bad input (exit 2): names the key, the value and what is allowed.
struct UsageError {
    std::string key;
    std::string value;
    std::string allowed;
    std::string line() const; // "key: value 'x' is not allowed; allowed: ..."
};

struct CalcContext {
    SharedState& shared;
    Settings settings; // the Setup row (or delivered values); settings keys in the input override it
};

// Success (output set) or a refusal the way the window refuses (exit 1).
struct CalcResult {
    json output;
    std::optional<Message> refusal; // a silent refusal has empty title and text
};

struct PrintResult {
    std::optional<PrintJob> job;
    std::optional<Message> refusal;
};

using CalcOutcome = std::variant<UsageError, CalcResult>;
using PrintOutcome = std::variant<UsageError, PrintResult>;

// The picture of a calculation (grossup-cli chart): the window's picture after its Calculate;
// empty where the window would show none.
struct ChartResult {
    ChartData chart;
    std::optional<Message> refusal;
};
using ChartOutcome = std::variant<UsageError, ChartResult>;

// ---- the fast row path ----

// One checked input value. Numbers, numeric choices, dates (as day numbers) and booleans (0/1)
// are in `number`; texts, text choices and dates also in `text`, which points into storage the
// caller keeps alive for the call.
struct Slot {
    bool present = false;
    double number = 0;
    std::string_view text;
};

// The inputs of one calculation, slot i for Calculator::inputs[i]. Every present value has
// passed its FieldSpec; an absent one means "left out" and the adapter uses the window's value.
class Row {
public:
    explicit Row(std::size_t size = 0) : slots_(size) {}
    std::size_t size() const { return slots_.size(); }
    bool has(std::size_t i) const { return slots_[i].present; }
    double number(std::size_t i, double fallback) const { return has(i) ? slots_[i].number : fallback; }
    bool boolean(std::size_t i, bool fallback) const { return has(i) ? slots_[i].number != 0 : fallback; }
    std::string_view text(std::size_t i, std::string_view fallback) const {
        return has(i) ? slots_[i].text : fallback;
    }
    Slot& slot(std::size_t i) { return slots_[i]; }
    void resize(std::size_t size) { slots_.assign(size, Slot{}); }
    void clear() {
        for (auto& s : slots_)
            s = Slot{};
    }

private:
    std::vector<Slot> slots_;
};

// The outputs of one calculation, value i for Calculator::outputs[i]. A value never set stays
// empty (an empty CSV cell, a key left out of the JSON object).
class RowOut {
public:
    enum class Kind { None, Number, Boolean, Text };
    struct Value {
        Kind kind = Kind::None;
        double number = 0;
        std::string text;
    };
    explicit RowOut(std::size_t size = 0) : values_(size) {}
    std::size_t size() const { return values_.size(); }
    void number(std::size_t i, double v) {
        values_[i].kind = Kind::Number;
        values_[i].number = v;
    }
    void boolean(std::size_t i, bool v) {
        values_[i].kind = Kind::Boolean;
        values_[i].number = v ? 1 : 0;
    }
    void text(std::size_t i, std::string_view v) {
        values_[i].kind = Kind::Text;
        values_[i].text.assign(v);
    }
    const Value& at(std::size_t i) const { return values_[i]; }
    void resize(std::size_t size) { values_.assign(size, Value{}); }
    void clear() {
        for (auto& v : values_)
            v.kind = Kind::None;
    }

private:
    std::vector<Value> values_;
};

// What a row calculation ends in: success (both empty), a refusal (exit 1, or the error columns
// of a batch row), or a usage error found by a check across keys that no single FieldSpec can
// make (exit 2).
struct RowOutcome {
    std::optional<Message> refusal;
    std::optional<UsageError> usage;
};

using RowFunction = std::function<RowOutcome(const Row& in, CalcContext& ctx, RowOut& out)>;
// calculateRow for row after row on one thread (batch, one per worker), bound to that thread's
// context when made. Each call gives exactly what calculateRow gives for the row on a fresh
// shared state, but keeps its model from row to row instead of making one (and a fresh shared
// state) per row.
using RowRunner = std::function<RowOutcome(const Row& in, RowOut& out)>;

struct Calculator {
    std::string name;                 // "monthly"
    std::string summary;              // one line for --help
    std::vector<FieldSpec> inputs;    // every input key with its limits (settings keys included)
    std::vector<std::string> outputs; // output keys in order (the CSV columns of batch)
    bool hasLanguage = false;         // the printout has an Afrikaans form
    bool hasName = false;             // the print panel has a name box ("name" key)
    // The most bytes of JSON calc and print read; 0: the command line's usual cap (4 MiB). A
    // calculator whose input holds a long list (the company-car register) sets its own.
    std::size_t maxInput = 0;
    // The fast path; see the top of this file. When set, calculators() fills `calculate` and
    // `validate` from it unless the adapter gave its own.
    RowFunction calculateRow;
    // Optional, with calculateRow: makes a RowRunner on a context that outlives it.
    std::function<RowRunner(CalcContext& ctx)> rowRunner;
    // Every check `calculate` makes before it computes, without computing: the command line runs
    // it before it opens any store. Empty: checkInput(input, inputs).
    std::function<std::optional<UsageError>(const json& input)> validate;
    std::function<CalcOutcome(const json& input, CalcContext& ctx)> calculate;
    // language: 0 English, 1 Afrikaans. Empty function: no printout from the command line.
    // The input may carry "name" when hasName is set.
    std::function<PrintOutcome(const json& input, CalcContext& ctx, int language)> print;
    // Empty function: the calculator has no picture.
    std::function<ChartOutcome(const json& input, CalcContext& ctx)> chart;
};

// Every calculator the command line knows, in --help order (composed in src/app/calculator_list.cpp).
const std::vector<Calculator>& calculators();
const Calculator* findCalculator(std::string_view name);

// Fills `calculate` and `validate` of a calculator that has `calculateRow` (calculators() does
// this for every entry; a test that builds a Calculator by hand can call it too).
void completeFromRow(Calculator& calc);

// ---- helpers for the adapters ----

// Checks one value against its declaration: type, digits, decimals, range, date form and range,
// text length, choice. For dates min and max are day numbers (both 0: any date).
// A Choice whose choices are all numbers takes a JSON number equal to one of them.
std::optional<UsageError> checkValue(const FieldSpec& spec, const json& value);

// Keys present in `input` that no field declaration names -> UsageError naming the first one. `extra` lists
// further keys the adapter accepts itself (e.g. "name" for print, nested objects).
std::optional<UsageError> checkKnownKeys(const json& input, const std::vector<FieldSpec>& specs,
                                         const std::vector<std::string>& extra = {});

// The whole check of an input object: it is an object, every key is declared (or in `extra`,
// which is then left to the adapter), nested objects and arrays reach only declared dotted
// keys, and every value passes checkValue.
std::optional<UsageError> checkInput(const json& input, const std::vector<FieldSpec>& specs,
                                     const std::vector<std::string>& extra = {});

// The value at a dotted key, or nullptr.
const json* find(const json& input, std::string_view dottedKey);

// Fills a Row from a checked input object (texts point into `input`).
void fillRow(const json& input, const std::vector<FieldSpec>& specs, Row& row);
// Builds the JSON output object from a RowOut (dotted names become nested objects).
json toJson(const RowOut& out, const std::vector<std::string>& outputs);

// One CSV cell (already unquoted) for a declared input: an empty cell is a value left out.
// Whole and decimal numbers are read as a window's number edit reads typed text
// (core/amount_text.h), or in the exponent form programs write ("4e1"); a numeric choice as JSON
// writes it; booleans as true/false. `slot.text` points into `cell`.
std::optional<UsageError> parseCell(const FieldSpec& spec, std::string_view cell, Slot& slot);

// A text a name or text box takes: UTF-8 without control characters (C0, DEL or C1).
bool plainText(std::string_view text);

// Writes -0 as 0 throughout a JSON output (completeFromRow applies it to every `calculate`).
void withoutNegativeZero(json& value);

// The CSV columns batch writes for the outputs: an output named like an input key (the loans'
// principal, period, rate, repayment and schedule; loan-buster's extra; annual's beneficiaries
// months; company-car's cars) is "result" + its name ("resultPrincipal",
// "resultBeneficiaries.Jan"), so that no column name stands for both an input and an output.
std::vector<std::string> batchOutputColumns(const Calculator& calc);

// A refusal the window makes without a word, as the command line gives it: the title and one
// line that says why nothing was calculated.
Message silentRefusal(std::string why);
// A refusal as the command line and batch report it: a silent one says in one line that
// nothing was calculated, and a text of several lines becomes one line.
Message explained(Message m);

// The text that describes what a key allows ("a whole number from 0 to 99").
std::string describeAllowed(const FieldSpec& spec);

// The settings keys shared by the tax windows, with their limits, in this order:
// employeeUIF, employerUIF, uifLimit, skillsLevy, travelInclusionRate.
const std::vector<FieldSpec>& taxSettingsSpecs();
// Applies settings keys present in `input` onto ctx.settings (after they were checked).
void applyTaxSettings(const json& input, Settings& settings);
// The same for a Row whose slots first .. first + 4 hold taxSettingsSpecs() in their order.
void applyTaxSettings(const Row& row, std::size_t first, Settings& settings);

// Reads a checked value (dotted keys reach into nested objects and arrays).
double number(const json& input, const std::string& key, double fallback);
std::string text(const json& input, const std::string& key, const std::string& fallback);

// Reads a JSON text as the command line takes it: nesting deeper than kMaxJsonDepth, a number
// a double cannot hold (1e400) or cannot hold as typed (more digits than a double keeps) and
// malformed JSON are a UsageError naming the key (dotted, "input" for the whole text). A NUL
// byte anywhere is refused naming its place (nulByte).
inline constexpr std::size_t kMaxJsonDepth = 64;
bool parseJsonText(std::string_view text, json& value, UsageError& error);
// The refusal of a NUL byte at offset `at` of a text (named counting from byte 1).
UsageError nulByte(std::size_t at);

// Shortest text that reads back as the same double, never in exponent form below 1e16
// (CSV cells; the JSON output uses the library's own shortest form).
std::string formatNumber(double v);
// Appends formatNumber(v) to out without a temporary.
void appendNumber(std::string& out, double v);

} // namespace gx::io
