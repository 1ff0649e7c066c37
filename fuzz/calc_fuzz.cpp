// Every calculator of the list through its JSON path. The first byte picks the calculator (and
// whether its printout's row is made too), the rest is the input text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "calc/calculator_io.h"
#include "fuzz/fuzz_support.h"
#include "store/settings_store.h"

using namespace gx;

namespace {

const Settings& storeSettings() {
    static const Settings s = loadSettings(fuzz::privateDataFolder() + "/Settings.db").settings;
    return s;
}

SharedState freshShared() {
    SharedState s;
    s.settingsStorePath = fuzz::privateDataFolder() + "/Settings.db";
    s.reportStorePath = fuzz::privateDataFolder() + "/Crysprin.db";
    return s;
}

// The one line the command line prints names a key, fits on one line and says what is allowed.
void checkUsage(const io::UsageError& e, const std::string& who) {
    const std::string line = e.line();
    fuzz::check(line.find(": value '") > 0 && line.find(": value '") != std::string::npos,
                who + ": a usage error that names no key: " + line);
    fuzz::check(line.find('\0') == std::string::npos && line.find('\n') == std::string::npos,
                who + ": a usage line with a control character: " + line);
    fuzz::check(!e.allowed.empty(), who + ": a usage error that says nothing about what is allowed: " + line);
}

// A refusal that says something has a title. A silent one (empty title and text) is the
// window doing nothing, as its Print does on a zero amount; the command line then exits 1 with
// both strings empty, as its contract says.
void checkRefusal(const Message& m, const std::string& who) {
    fuzz::check(!m.title.empty() || m.text.empty(), who + ": a refusal without a title: " + m.text);
}

// One run of calculate; returns the output as text for the repeat check ("" after a refusal).
std::string calculateOnce(const io::Calculator& calc, const io::json& input, bool& ok) {
    SharedState shared = freshShared();
    io::CalcContext ctx{shared, storeSettings()};
    io::CalcOutcome outcome = calc.calculate(input, ctx);
    if (auto* e = std::get_if<io::UsageError>(&outcome)) {
        checkUsage(*e, calc.name);
        ok = false;
        return "usage " + e->line();
    }
    auto& r = std::get<io::CalcResult>(outcome);
    if (r.refusal) {
        checkRefusal(*r.refusal, calc.name);
        ok = false;
        return "refused " + r.refusal->title + r.refusal->text;
    }
    std::string where;
    fuzz::check(fuzz::allFinite(r.output, where),
                calc.name + ": not a finite number at " + where + " in " + r.output.dump());
    ok = true;
    return r.output.dump(-1, ' ', false, io::json::error_handler_t::replace);
}

void printOnce(const io::Calculator& calc, const io::json& input, int language) {
    SharedState shared = freshShared();
    io::CalcContext ctx{shared, storeSettings()};
    io::PrintOutcome outcome = calc.print(input, ctx, language);
    if (auto* e = std::get_if<io::UsageError>(&outcome)) {
        checkUsage(*e, calc.name + " print");
        return;
    }
    auto& p = std::get<io::PrintResult>(outcome);
    if (p.refusal) {
        checkRefusal(*p.refusal, calc.name + " print");
        return;
    }
    fuzz::check(p.job.has_value(), calc.name + " print: neither a job nor a refusal");
    fuzz::check(!p.job->table.empty() && !p.job->templateName.empty(), calc.name + " print: a job without a table or template");
    for (const auto& row : p.job->rows)
        for (const auto& [column, value] : row)
            if (auto* d = std::get_if<double>(&value))
                fuzz::check(std::isfinite(*d), calc.name + " print: column " + column + " is not a finite number");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::privateDataFolder();
    storeSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& list = io::calculators();
    if (size < 1 || list.empty())
        return 0;
    const io::Calculator& calc = list[data[0] % list.size()];
    const bool alsoPrint = (data[0] / list.size()) % 2 == 1;
    io::json input = io::json::parse(data + 1, data + size, nullptr, false);
    if (input.is_discarded())
        return 0; // the command line refuses it as unreadable JSON before any calculator sees it

    // validate is what the command line runs before it opens a store; calculate must agree.
    if (auto e = calc.validate(input)) {
        checkUsage(*e, calc.name + " validate");
        return 0;
    }
    bool ok = false;
    const std::string first = calculateOnce(calc, input, ok);
    // Nothing is carried from one calculation to the next: the same input gives the same answer.
    bool again = false;
    fuzz::check(calculateOnce(calc, input, again) == first, calc.name + ": a second run answered differently");
    if (ok && alsoPrint && calc.print) {
        printOnce(calc, input, 0);
        if (calc.hasLanguage)
            printOnce(calc, input, 1);
    }
    return 0;
}
