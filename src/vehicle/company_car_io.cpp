// `company-car`: the register as the window holds it, the car given by currentCar on screen,
// and one press of Calculate. The cars come as an array, so this adapter checks and builds its
// JSON itself.
#include <limits>

#include "taxengine/day_number.h"
#include "taxengine/tax_year.h"
#include "vehicle/calculators.h"
#include "vehicle/company_car.h"

namespace gx::io {

namespace {

constexpr std::size_t kMaxCars = std::numeric_limits<std::int16_t>::max();

const std::vector<FieldSpec>& topSpecs() {
    static const std::vector<FieldSpec> s = {
        CompanyCarModel::actual3802Field(),
        {"autoSplit3802", "chkAutoCalc3802", FieldKind::Boolean, 0, 0, 0, 0, 0, {}},
        {"currentCar", "", FieldKind::Integer, 5, 0, 1, static_cast<double>(kMaxCars), 0, {}},
    };
    return s;
}

// The keys as --help lists them: the register-wide ones, then one car's as cars.N.key.
std::vector<FieldSpec> helpSpecs() {
    std::vector<FieldSpec> s = topSpecs();
    for (FieldSpec f : CompanyCarModel::carFields()) {
        f.key = "cars.N." + f.key;
        s.push_back(f);
    }
    return s;
}

// Every check the window's edits would make. Each car is checked against one car's keys, so a
// long register costs no more per car than a short one.
std::optional<UsageError> validateInput(const json& input) {
    if (!input.is_object())
        return UsageError{"input", input.dump().substr(0, 60), "a JSON object"};
    if (auto e = checkInput(input, topSpecs(), {"cars"}))
        return e;
    std::size_t count = 0;
    if (const json* cars = find(input, "cars")) {
        if (!cars->is_array() || cars->size() > kMaxCars)
            return UsageError{"cars", cars->dump().substr(0, 60),
                              "an array of at most " + std::to_string(kMaxCars) + " cars"};
        count = cars->size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string at = "cars." + std::to_string(i);
            const json& car = (*cars)[i];
            if (!car.is_object())
                return UsageError{at, car.dump().substr(0, 60), "an object"};
            if (auto e = checkInput(car, CompanyCarModel::carFields())) {
                e->key = at + "." + e->key;
                return e;
            }
        }
    }
    const double current = number(input, "currentCar", 1);
    if (find(input, "currentCar") && current > static_cast<double>(count))
        return UsageError{"currentCar", std::to_string(static_cast<long long>(current)),
                          count == 0 ? "no car number without cars"
                                     : "a car number from 1 to " + std::to_string(count)};
    return std::nullopt;
}

double dateOf(const json& input, const std::string& key, double fallback) {
    const std::string t = text(input, key, "");
    if (t.empty())
        return fallback;
    auto d = parseDate(t);
    return d ? *d : fallback;
}

// End dates before their start dates are refused as the window's end date refuses them.
std::optional<UsageError> checkDates(const json& input) {
    const json* cars = find(input, "cars");
    if (!cars)
        return std::nullopt;
    for (std::size_t i = 0; i < cars->size(); ++i) {
        const std::string at = "cars." + std::to_string(i) + ".";
        const double start = dateOf(input, at + "startDate", processYearFigures().firstDay);
        const double end = dateOf(input, at + "endDate", processYearFigures().lastDay);
        if (end < start)
            return UsageError{at + "endDate", formatDate(end),
                              "a dd/mm/yyyy date from " + formatDate(start) + " to " + processYearFigures().lastDayText};
    }
    return std::nullopt;
}

// An end mileage below the start mileage is refused as the window's end mileage refuses it
// (an end mileage of 0 is no reading: the total distance is typed instead).
std::optional<UsageError> checkMileage(const json& input) {
    const json* cars = find(input, "cars");
    if (!cars)
        return std::nullopt;
    for (std::size_t i = 0; i < cars->size(); ++i) {
        const std::string at = "cars." + std::to_string(i) + ".";
        const double start = number(input, at + "startMileage", 0);
        const double end = number(input, at + "endMileage", 0);
        if (!CompanyCarModel::mileageFits(start, end))
            return UsageError{at + "endMileage", formatNumber(end),
                              "0 (no reading) or an end mileage from the start mileage " + formatNumber(start) +
                                  " to 999999999"};
    }
    return std::nullopt;
}

std::optional<UsageError> validateAll(const json& input) {
    if (auto e = validateInput(input))
        return e;
    if (auto e = checkDates(input))
        return e;
    return checkMileage(input);
}

// The register as typed, the chosen car on screen.
void setUp(CompanyCarModel& model, const json& input, SharedState& shared) {
    model.load();
    auto& r = shared.vehicle.companyCar;
    const json* cars = find(input, "cars");
    const std::size_t count = cars ? cars->size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string at = "cars." + std::to_string(i) + ".";
        CompanyCarRecord c;
        c.CCRegNumber = text(input, at + "regNumber", "");
        c.CCMake = text(input, at + "make", "");
        c.CCModel = text(input, at + "model", "");
        c.YearOfManfact = text(input, at + "yearOfManufacture", "");
        c.CCPrice = number(input, at + "price", 0);
        c.MaintIncluded = number(input, at + "maintenancePlan", 0) != 0 ? 1 : 0;
        c.CCStartDate = dateOf(input, at + "startDate", processYearFigures().firstDay);
        c.CCEndDate = dateOf(input, at + "endDate", processYearFigures().lastDay);
        c.EndMileage = number(input, at + "endMileage", 0);
        c.StartMileage = number(input, at + "startMileage", 0);
        c.TotalDistance = number(input, at + "totalDistance", 0);
        c.BusDistance = number(input, at + "businessDistance", 0);
        c.BussMilage = number(input, at + "logBook", 0) != 0 ? 1 : 0;
        c.SARSTable = number(input, at + "sarsFuelTable", 0) != 0 ? 1 : 0;
        c.ActualExpEmployee = number(input, at + "actualFuelEmployee", 0);
        c.FuelReimbEmployer = number(input, at + "fuelReimbursedEmployer", 0);
        c.EmpPaidInsurance = number(input, at + "insuranceEmployee", 0);
        c.EmpPaidLicence = number(input, at + "licenceEmployee", 0);
        c.EmpPaidMaintenance = number(input, at + "maintenanceEmployee", 0);
        c.FB3802ThisCar = number(input, at + "fb3802ThisCar", 0);
        r.cars.push_back(c);
        r.derived.emplace_back();
    }
    r.CMVMaxNum = static_cast<std::int16_t>(count);
    r.Actual3802 = number(input, "actual3802", 0);
    // Adding a second car turns the split on.
    r.AutoSplit3802 = number(input, "autoSplit3802", count > 1 ? 1 : 0) != 0 ? 1 : 0;
    if (count > 0)
        model.showCar(static_cast<std::int16_t>(number(input, "currentCar", 1)));
}

json carsOut(const CompanyCarRegister& r) {
    json cars = json::array();
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.CMVMaxNum); ++i) {
        const auto& c = r.cars[i];
        const auto& d = r.derived[i];
        cars.push_back({
            {"daysOfUse", d.DaysOfUse},
            {"totalDistance", c.TotalDistance},
            {"businessDistance", c.BusDistance},
            {"privateDistance", d.PrivateDistance},
            {"fb3802ThisCar", c.FB3802ThisCar},
            {"trueInclusion", d.TrueInclusion},
            {"fuelComponent", c.FuelComponent},
            {"fuelClaim", d.Arr_FuelClaim},
            {"totalAdditionalExpense", d.TotAddExpense},
            {"fuelExpense", d.FuelExp},
            {"adjustTaxableIncome", c.AdjustTaxableInc},
            {"sarsDeductionClaim", d.SARSDeductionClaim},
            {"irp53802", d.IRP53802},
            {"monthly80", d.MonFB80},
            {"monthly20", d.MonFB20},
            {"fortnightly80", d.FortFB80},
            {"fortnightly20", d.FortFB20},
            {"weekly80", d.WeekFB80},
            {"weekly20", d.WeekFB20},
        });
    }
    return cars;
}

} // namespace

Calculator companyCarCalculator() {
    Calculator c;
    c.name = "company-car";
    c.summary = "Company car: the code 3802 fringe benefit and the assessment adjustment of every car in a register";
    c.inputs = helpSpecs();
    c.outputs = {"cars", "totalAdjustment", "totalSarsClaim"};
    // A register of the largest size (32 767 cars, every key filled, texts at their longest in
    // any UTF-8) is about 32 MiB of JSON; the usual 4 MiB held fewer than 9 000 cars.
    c.maxInput = std::size_t{64} << 20;
    c.validate = validateAll;
    c.calculate = [](const json& input, CalcContext& ctx) -> CalcOutcome {
        if (auto e = validateAll(input))
            return *e;
        CompanyCarModel model(ctx.shared);
        setUp(model, input, ctx.shared);
        if (auto refusal = model.yearRefusal())
            return CalcResult{json::object(), refusal};
        model.calculate();
        const auto& r = ctx.shared.vehicle.companyCar;
        json out = {{"cars", carsOut(r)}, {"totalAdjustment", r.TotalAdjustment}, {"totalSarsClaim", r.TotalSARSClaim}};
        return CalcResult{out, std::nullopt};
    };
    c.print = [](const json& input, CalcContext& ctx, int /*English only*/) -> PrintOutcome {
        if (auto e = validateAll(input))
            return *e;
        CompanyCarModel model(ctx.shared);
        setUp(model, input, ctx.shared);
        if (auto refusal = model.yearRefusal())
            return PrintResult{std::nullopt, refusal};
        model.print();
        return PrintResult{model.viewReport(), std::nullopt};
    };
    return c;
}

} // namespace gx::io
