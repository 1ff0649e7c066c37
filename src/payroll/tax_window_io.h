#pragma once
// What the command-line adapters of the five tax windows share: the amounts every window takes
// (the first nine inputs of each), the five Setup keys after the window's own inputs, the
// print panel's name box, and the print call.
#include <cstddef>
#include <optional>
#include <vector>

#include "payroll/tax_window_common.h"
#include "calc/calculator_io.h"

namespace gx::io::taxwindow {

// Positions of the amounts at the head of every tax window's fields().
enum Amount : std::size_t {
    kAge,
    kSalary,
    kEmployerMedical,
    kEmployeeMedical,
    kEmployerFund,
    kEmployeeFund,
    kCommissions,
    kBonus,
    kTravelAllowance,
};

// The window's fields followed by the five Setup keys (taxSettingsSpecs order).
std::vector<FieldSpec> withSettings(std::vector<FieldSpec> fields);

// Loads the model as the window does, with the Setup row of the run overridden by the settings
// keys in slots first .. first + 4 (for this calculation only). Returns the load's refusal.
std::optional<Message> load(TaxWindowModel& model, const Row& in, std::size_t firstSetting,
                            const CalcContext& ctx);

// Types the amounts present in the row into their edits.
void applyAmounts(TaxWindowModel& model, const Row& in);

// Text1, the employee name of the print panel ("name" key of print).
const FieldSpec& nameSpec();

// The print of a tax window: checks the input (with "name"), loads a model, runs `fill` (which
// types the inputs and presses Calculate, returning a refusal), then prints as cmdVR does.
template <class Model, class Make, class Fill>
PrintOutcome print(const json& input, CalcContext& ctx, int language, const std::vector<FieldSpec>& specs,
                   Make make, Fill fill) {
    if (auto e = checkInput(input, specs, {"name"}))
        return *e;
    if (const json* name = find(input, "name")) {
        if (auto e = checkValue(nameSpec(), *name))
            return *e;
    }
    Row row(specs.size());
    fillRow(input, specs, row);
    Model model = make(ctx);
    if (auto refusal = fill(model, row, ctx))
        return PrintResult{std::nullopt, refusal};
    model.setName(text(input, "name", ""));
    if (language == kAfrikaansPrint)
        model.selectAfrikaansPrint();
    else
        model.selectEnglishPrint();
    model.showPrintPanel();
    return PrintResult{model.viewReport(), std::nullopt};
}

} // namespace gx::io::taxwindow
