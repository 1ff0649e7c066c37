// `company-car`: the register as the window holds it, the car given by currentCar on screen,
// and one press of Calculate. The cars come as an array, so this adapter checks and builds its
// JSON itself.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "calc/compact_output.h"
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

// One car's keys, as checkInput(car, carFields()) checks them, member by member in the same
// order: a key that is not one car's key goes to checkInput itself, which names it.
std::optional<UsageError> checkCar(const json& car) {
    const std::vector<FieldSpec>& specs = CompanyCarModel::carFields();
    for (auto it = car.begin(); it != car.end(); ++it) {
        const std::string& key = it.key();
        const FieldSpec* spec = nullptr;
        for (const FieldSpec& f : specs)
            if (f.key == key) {
                spec = &f;
                break;
            }
        if (!spec)
            return checkInput(car, specs);
        if (auto e = checkValue(*spec, it.value()))
            return e;
    }
    return std::nullopt;
}

// A value of one car object (the cars were checked: each is an object).
const json* member(const json& car, std::string_view key) {
    auto it = car.find(key);
    return it == car.end() ? nullptr : &*it;
}

// number() and text() of calculator_io.h, on one car's key.
double numberOf(const json& car, std::string_view key, double fallback) {
    const json* v = member(car, key);
    if (!v)
        return fallback;
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    return fallback;
}

std::string textOf(const json& car, std::string_view key) {
    const json* v = member(car, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

const json* carsOf(const json& input) {
    const json* cars = find(input, "cars");
    return cars && cars->is_array() ? cars : nullptr;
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
            const json& car = (*cars)[i];
            if (!car.is_object())
                return UsageError{"cars." + std::to_string(i), car.dump().substr(0, 60), "an object"};
            if (auto e = checkCar(car)) {
                e->key = "cars." + std::to_string(i) + "." + e->key;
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

double dateOf(const json& car, std::string_view key, double fallback) {
    const std::string t = textOf(car, key);
    if (t.empty())
        return fallback;
    auto d = parseDate(t);
    return d ? *d : fallback;
}

// End dates before their start dates are refused as the window's end date refuses them.
std::optional<UsageError> checkDates(const json& input) {
    const json* cars = carsOf(input);
    if (!cars)
        return std::nullopt;
    for (std::size_t i = 0; i < cars->size(); ++i) {
        const json& car = (*cars)[i];
        const double start = dateOf(car, "startDate", processYearFigures().firstDay);
        const double end = dateOf(car, "endDate", processYearFigures().lastDay);
        if (end < start)
            return UsageError{"cars." + std::to_string(i) + ".endDate", formatDate(end),
                              "a dd/mm/yyyy date from " + formatDate(start) + " to " + processYearFigures().lastDayText};
    }
    return std::nullopt;
}

// An end mileage below the start mileage is refused as the window's end mileage refuses it
// (an end mileage of 0 is no reading: the total distance is typed instead).
std::optional<UsageError> checkMileage(const json& input) {
    const json* cars = carsOf(input);
    if (!cars)
        return std::nullopt;
    for (std::size_t i = 0; i < cars->size(); ++i) {
        const json& car = (*cars)[i];
        const double start = numberOf(car, "startMileage", 0);
        const double end = numberOf(car, "endMileage", 0);
        if (!CompanyCarModel::mileageFits(start, end))
            return UsageError{"cars." + std::to_string(i) + ".endMileage", formatNumber(end),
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

// A number as number() reads it (a flag as 1 or 0); nullopt for any other value, which leaves
// the record's value as it was.
std::optional<double> numberValue(const json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return std::nullopt;
}

// One key of a car into its record, as number(), text() and dateOf() read it.
void carKey(const std::string& key, const json& v, CompanyCarRecord& c) {
    struct Number {
        std::string_view key;
        double CompanyCarRecord::*member;
    };
    static constexpr Number kNumbers[] = {
        {"price", &CompanyCarRecord::CCPrice},
        {"endMileage", &CompanyCarRecord::EndMileage},
        {"startMileage", &CompanyCarRecord::StartMileage},
        {"totalDistance", &CompanyCarRecord::TotalDistance},
        {"businessDistance", &CompanyCarRecord::BusDistance},
        {"actualFuelEmployee", &CompanyCarRecord::ActualExpEmployee},
        {"fuelReimbursedEmployer", &CompanyCarRecord::FuelReimbEmployer},
        {"insuranceEmployee", &CompanyCarRecord::EmpPaidInsurance},
        {"licenceEmployee", &CompanyCarRecord::EmpPaidLicence},
        {"maintenanceEmployee", &CompanyCarRecord::EmpPaidMaintenance},
        {"fb3802ThisCar", &CompanyCarRecord::FB3802ThisCar},
    };
    struct Flag {
        std::string_view key;
        std::int16_t CompanyCarRecord::*member;
    };
    static constexpr Flag kFlags[] = {
        {"maintenancePlan", &CompanyCarRecord::MaintIncluded},
        {"logBook", &CompanyCarRecord::BussMilage},
        {"sarsFuelTable", &CompanyCarRecord::SARSTable},
    };
    struct Text {
        std::string_view key;
        std::string CompanyCarRecord::*member;
    };
    static constexpr Text kTexts[] = {
        {"regNumber", &CompanyCarRecord::CCRegNumber},
        {"make", &CompanyCarRecord::CCMake},
        {"model", &CompanyCarRecord::CCModel},
        {"yearOfManufacture", &CompanyCarRecord::YearOfManfact},
    };
    for (const Number& n : kNumbers)
        if (key == n.key) {
            if (auto d = numberValue(v))
                c.*n.member = *d;
            return;
        }
    for (const Flag& f : kFlags)
        if (key == f.key) {
            if (auto d = numberValue(v))
                c.*f.member = *d != 0 ? 1 : 0;
            return;
        }
    for (const Text& t : kTexts)
        if (key == t.key) {
            if (v.is_string())
                c.*t.member = v.get_ref<const std::string&>();
            return;
        }
    if ((key == "startDate" || key == "endDate") && v.is_string() && !v.get_ref<const std::string&>().empty())
        if (auto d = parseDate(v.get_ref<const std::string&>()))
            (key == "startDate" ? c.CCStartDate : c.CCEndDate) = *d;
}

// The register as typed, the chosen car on screen.
void setUp(CompanyCarModel& model, const json& input, SharedState& shared) {
    model.load();
    auto& r = shared.vehicle.companyCar;
    const json* cars = carsOf(input);
    const std::size_t count = cars ? cars->size() : 0;
    r.cars.reserve(r.cars.size() + count);
    r.derived.reserve(r.derived.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        CompanyCarRecord c;
        c.CCStartDate = processYearFigures().firstDay;
        c.CCEndDate = processYearFigures().lastDay;
        // One pass over the keys given; a key left out keeps the value above.
        const json& car = (*cars)[i];
        for (auto it = car.begin(); it != car.end(); ++it)
            carKey(it.key(), it.value(), c);
        r.cars.push_back(std::move(c));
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

// The same output as one line of text, written as dump(-1) writes carsOut's objects (keys in
// the objects' sorted order, -0 as 0, numbers in the library's own shortest form), for calc
// --lines: a large register in bulk spends most of its time building and walking JSON objects.
struct CarOutput {
    std::string_view key;
    double (*value)(const CompanyCarRecord&, const CompanyCarDerived&);
    bool whole; // written as an integer, as the 16-bit days are
};

const std::vector<CarOutput>& carOutputs() {
    using C = CompanyCarRecord;
    using D = CompanyCarDerived;
    static const std::vector<CarOutput> outputs = [] {
        std::vector<CarOutput> o = {
            {"daysOfUse", [](const C&, const D& d) -> double { return d.DaysOfUse; }, true},
            {"totalDistance", [](const C& c, const D&) { return c.TotalDistance; }, false},
            {"businessDistance", [](const C& c, const D&) { return c.BusDistance; }, false},
            {"privateDistance", [](const C&, const D& d) { return d.PrivateDistance; }, false},
            {"fb3802ThisCar", [](const C& c, const D&) { return c.FB3802ThisCar; }, false},
            {"trueInclusion", [](const C&, const D& d) { return d.TrueInclusion; }, false},
            {"fuelComponent", [](const C& c, const D&) { return c.FuelComponent; }, false},
            {"fuelClaim", [](const C&, const D& d) { return d.Arr_FuelClaim; }, false},
            {"totalAdditionalExpense", [](const C&, const D& d) { return d.TotAddExpense; }, false},
            {"fuelExpense", [](const C&, const D& d) { return d.FuelExp; }, false},
            {"adjustTaxableIncome", [](const C& c, const D&) { return c.AdjustTaxableInc; }, false},
            {"sarsDeductionClaim", [](const C&, const D& d) { return d.SARSDeductionClaim; }, false},
            {"irp53802", [](const C&, const D& d) { return d.IRP53802; }, false},
            {"monthly80", [](const C&, const D& d) { return d.MonFB80; }, false},
            {"monthly20", [](const C&, const D& d) { return d.MonFB20; }, false},
            {"fortnightly80", [](const C&, const D& d) { return d.FortFB80; }, false},
            {"fortnightly20", [](const C&, const D& d) { return d.FortFB20; }, false},
            {"weekly80", [](const C&, const D& d) { return d.WeekFB80; }, false},
            {"weekly20", [](const C&, const D& d) { return d.WeekFB20; }, false},
        };
        // A JSON object keeps its keys sorted, and dump writes them in that order.
        std::sort(o.begin(), o.end(), [](const CarOutput& a, const CarOutput& b) { return a.key < b.key; });
        return o;
    }();
    return outputs;
}

void appendJsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null"; // what dump writes for a value that is no number
        return;
    }
    if (v == 0)
        v = 0.0; // withoutNegativeZero
    char buf[64];
    // Whole rand, the usual figure: the serializer writes them as their digits and ".0" (checked
    // against it for every whole number below 10^8 and twenty million random ones below 10^15).
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        out.append(buf, static_cast<std::size_t>(r.ptr - buf));
        out += ".0";
        return;
    }
    // The serializer's own routine, so that every figure reads exactly as dump writes it.
    const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(end - buf));
}

void writeCompact(const CompanyCarRegister& r, std::string& out) {
    out.reserve(64 + 560 * static_cast<std::size_t>(r.CMVMaxNum));
    out += "{\"cars\":[";
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.CMVMaxNum); ++i) {
        out += i == 1 ? "{" : ",{";
        bool first = true;
        for (const CarOutput& o : carOutputs()) {
            if (!first)
                out += ',';
            first = false;
            out += '"';
            out += o.key;
            out += "\":";
            const double v = o.value(r.cars[i], r.derived[i]);
            if (o.whole)
                out += std::to_string(static_cast<long long>(v));
            else
                appendJsonNumber(out, v);
        }
        out += '}';
    }
    out += "],\"totalAdjustment\":";
    appendJsonNumber(out, r.TotalAdjustment);
    out += ",\"totalSarsClaim\":";
    appendJsonNumber(out, r.TotalSARSClaim);
    out += '}';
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
        if (std::string* line = compactOutput()) {
            writeCompact(r, *line);
            return CalcResult{json(), std::nullopt};
        }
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
        // The register is printed once and let go of: its rows are made as the store takes them.
        return PrintResult{model.viewReportReleasing(), std::nullopt};
    };
    return c;
}

} // namespace gx::io
