// `company-car`: the register as the window holds it, the car given by currentCar on screen,
// and one press of Calculate. The cars come as an array, so this adapter checks and builds its
// JSON itself.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "calc/compact_output.h"
#include "calc/line_function.h"
#include "core/field_limits.h"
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
        {.key = "autoSplit3802", .control = "chkAutoCalc3802", .kind = FieldKind::Boolean},
        // The command line's own: the window has no control for it.
        {.key = "currentCar",
         .kind = FieldKind::Integer,
         .digits = 5,
         .min = 1,
         .max = static_cast<double>(kMaxCars)},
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

// The declaration of one car's key (`key` is one of carFields()).
const FieldSpec& carField(std::string_view key) {
    const std::vector<FieldSpec>& specs = CompanyCarModel::carFields();
    return *std::find_if(specs.begin(), specs.end(), [key](const FieldSpec& f) { return f.key == key; });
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
                              "0 (no reading) or an end mileage from the start mileage " +
                                  formatNumber(start) + " to " + formatNumber(carField("endMileage").max)};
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

// The record value each of a car's keys feeds.
struct Number {
    std::string_view key;
    double CompanyCarRecord::*member;
};
constexpr Number kNumbers[] = {
    {"price", &CompanyCarRecord::price},
    {"endMileage", &CompanyCarRecord::endMileage},
    {"startMileage", &CompanyCarRecord::startMileage},
    {"totalDistance", &CompanyCarRecord::totalDistance},
    {"businessDistance", &CompanyCarRecord::businessDistance},
    {"actualFuelEmployee", &CompanyCarRecord::employeeFuelCost},
    {"fuelReimbursedEmployer", &CompanyCarRecord::fuelReimbursedByEmployer},
    {"insuranceEmployee", &CompanyCarRecord::employeeInsurance},
    {"licenceEmployee", &CompanyCarRecord::employeeLicence},
    {"maintenanceEmployee", &CompanyCarRecord::employeeMaintenance},
    {"fb3802ThisCar", &CompanyCarRecord::code3802Share},
};
struct Flag {
    std::string_view key;
    std::int16_t CompanyCarRecord::*member;
};
constexpr Flag kFlags[] = {
    {"maintenancePlan", &CompanyCarRecord::maintenancePlan},
    {"logBook", &CompanyCarRecord::logBook},
    {"sarsFuelTable", &CompanyCarRecord::sarsFuelTable},
};
struct Text {
    std::string_view key;
    std::string CompanyCarRecord::*member;
};
constexpr Text kTexts[] = {
    {"regNumber", &CompanyCarRecord::registration},
    {"make", &CompanyCarRecord::make},
    {"model", &CompanyCarRecord::model},
    {"yearOfManufacture", &CompanyCarRecord::yearOfManufacture},
};

// One key of a car into its record, as number(), text() and dateOf() read it.
void carKey(const std::string& key, const json& v, CompanyCarRecord& c) {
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
            (key == "startDate" ? c.startDate : c.endDate) = *d;
}

// The register as typed, the chosen car on screen.
void setUp(CompanyCarModel& model, const json& input, SharedState& shared) {
    model.load();
    auto& r = shared.vehicle.companyCar;
    const json* cars = carsOf(input);
    const std::size_t count = cars ? cars->size() : 0;
    r.cars.reserve(r.cars.size() + count);
    r.derived.reserve(r.derived.size() + count);
    // A car without dates is in use over the register's own year, which a caller may have set
    // to another year than the process's.
    const YearFigures& year = shared.year ? *shared.year : processYearFigures();
    for (std::size_t i = 0; i < count; ++i) {
        CompanyCarRecord c;
        c.startDate = year.firstDay;
        c.endDate = year.lastDay;
        // One pass over the keys given; a key left out keeps the value above.
        const json& car = (*cars)[i];
        for (auto it = car.begin(); it != car.end(); ++it)
            carKey(it.key(), it.value(), c);
        r.cars.push_back(std::move(c));
        r.derived.emplace_back();
    }
    r.carCount = static_cast<std::int16_t>(count);
    r.actual3802 = number(input, "actual3802", 0);
    // Adding a second car turns the split on.
    r.autoSplit3802 = number(input, "autoSplit3802", count > 1 ? 1 : 0) != 0 ? 1 : 0;
    if (count > 0)
        model.showCar(static_cast<std::int16_t>(number(input, "currentCar", 1)));
}

json carsOut(const CompanyCarRegister& r) {
    json cars = json::array();
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount); ++i) {
        const auto& c = r.cars[i];
        const auto& d = r.derived[i];
        cars.push_back({
            {"daysOfUse", d.daysOfUse},
            {"totalDistance", c.totalDistance},
            {"businessDistance", c.businessDistance},
            {"privateDistance", d.privateDistance},
            {"fb3802ThisCar", c.code3802Share},
            {"trueInclusion", d.taxableBenefit},
            {"fuelComponent", c.fuelComponent},
            {"fuelClaim", d.fuelClaim},
            {"totalAdditionalExpense", d.additionalExpenses},
            {"fuelExpense", d.expensesClaim},
            {"adjustTaxableIncome", c.taxableIncomeAdjustment},
            {"sarsDeductionClaim", d.sarsDeductionClaim},
            {"irp53802", d.irp5Code3802},
            {"monthly80", d.monthly80},
            {"monthly20", d.monthly20},
            {"fortnightly80", d.fortnightly80},
            {"fortnightly20", d.fortnightly20},
            {"weekly80", d.weekly80},
            {"weekly20", d.weekly20},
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
            {"daysOfUse", [](const C&, const D& d) -> double { return d.daysOfUse; }, true},
            {"totalDistance", [](const C& c, const D&) { return c.totalDistance; }, false},
            {"businessDistance", [](const C& c, const D&) { return c.businessDistance; }, false},
            {"privateDistance", [](const C&, const D& d) { return d.privateDistance; }, false},
            {"fb3802ThisCar", [](const C& c, const D&) { return c.code3802Share; }, false},
            {"trueInclusion", [](const C&, const D& d) { return d.taxableBenefit; }, false},
            {"fuelComponent", [](const C& c, const D&) { return c.fuelComponent; }, false},
            {"fuelClaim", [](const C&, const D& d) { return d.fuelClaim; }, false},
            {"totalAdditionalExpense", [](const C&, const D& d) { return d.additionalExpenses; }, false},
            {"fuelExpense", [](const C&, const D& d) { return d.expensesClaim; }, false},
            {"adjustTaxableIncome", [](const C& c, const D&) { return c.taxableIncomeAdjustment; }, false},
            {"sarsDeductionClaim", [](const C&, const D& d) { return d.sarsDeductionClaim; }, false},
            {"irp53802", [](const C&, const D& d) { return d.irp5Code3802; }, false},
            {"monthly80", [](const C&, const D& d) { return d.monthly80; }, false},
            {"monthly20", [](const C&, const D& d) { return d.monthly20; }, false},
            {"fortnightly80", [](const C&, const D& d) { return d.fortnightly80; }, false},
            {"fortnightly20", [](const C&, const D& d) { return d.fortnightly20; }, false},
            {"weekly80", [](const C&, const D& d) { return d.weekly80; }, false},
            {"weekly20", [](const C&, const D& d) { return d.weekly20; }, false},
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
    // calc --lines hands the same strings back line after line: room for a few cars at once
    // spares growing them again and again as registers of different lengths pass.
    const std::size_t need = 64 + 560 * static_cast<std::size_t>(r.carCount);
    if (out.capacity() < need)
        out.reserve(std::max<std::size_t>(need, 4000));
    out += "{\"cars\":[";
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount); ++i) {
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
                {
                char buf[24];
                const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
                out.append(buf, static_cast<std::size_t>(r.ptr - buf));
            }
            else
                appendJsonNumber(out, v);
        }
        out += '}';
    }
    out += "],\"totalAdjustment\":";
    appendJsonNumber(out, r.totalAdjustment);
    out += ",\"totalSarsClaim\":";
    appendJsonNumber(out, r.totalSarsClaim);
    out += '}';
}


// ---- calc --lines: a register line read straight into the register ----

// The record value behind each of carFields(), by position.
struct CarKey {
    double CompanyCarRecord::*number = nullptr;
    std::int16_t CompanyCarRecord::*flag = nullptr;
    std::string CompanyCarRecord::*text = nullptr;
    int date = 0; // 1 start date, 2 end date
};

const std::vector<CarKey>& carKeys() {
    static const std::vector<CarKey> keys = [] {
        std::vector<CarKey> k;
        for (const FieldSpec& f : CompanyCarModel::carFields()) {
            CarKey c;
            for (const Number& n : kNumbers)
                if (f.key == n.key)
                    c.number = n.member;
            for (const Flag& g : kFlags)
                if (f.key == g.key)
                    c.flag = g.member;
            for (const Text& t : kTexts)
                if (f.key == t.key)
                    c.text = t.member;
            c.date = f.key == "startDate" ? 1 : f.key == "endDate" ? 2 : 0;
            k.push_back(c);
        }
        return k;
    }();
    return keys;
}

// The plain JSON a register line usually is: strings of printable ASCII without escapes,
// whole numbers without sign, fraction or exponent, true and false. Anything else is not read
// here (the reader says false) and the line goes the usual way, which reads and checks all of
// JSON and names what is wrong.
class PlainJson {
public:
    explicit PlainJson(std::string_view t) : p_(t.data()), end_(t.data() + t.size()) {}

    bool take(char c) {
        space();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool atEnd() {
        space();
        return p_ == end_;
    }
    bool string(std::string_view& out) {
        if (!take('"'))
            return false;
        const char* start = p_;
        for (; p_ < end_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20 || c >= 0x7f || c == '\\')
                return false;
        }
        return false;
    }
    // At most 15 digits: the double holds the figure exactly, as the usual way reads it.
    bool whole(double& v) {
        space();
        const char* start = p_;
        std::int64_t n = 0;
        for (; p_ < end_ && *p_ >= '0' && *p_ <= '9'; ++p_) {
            if (p_ - start >= 15)
                return false;
            n = n * 10 + (*p_ - '0');
        }
        const auto digits = p_ - start;
        if (digits == 0 || (digits > 1 && *start == '0'))
            return false;
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E'))
            return false;
        v = static_cast<double>(n);
        return true;
    }
    bool boolean(bool& b) {
        space();
        const auto left = static_cast<std::size_t>(end_ - p_);
        if (left >= 4 && std::memcmp(p_, "true", 4) == 0) {
            p_ += 4;
            b = true;
            return true;
        }
        if (left >= 5 && std::memcmp(p_, "false", 5) == 0) {
            p_ += 5;
            b = false;
            return true;
        }
        return false;
    }

private:
    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    const char* p_;
    const char* end_;
};

// One car object into a new record at the register's end, with every check validateAll makes
// on it; false where any fails or the reader cannot tell.
bool readCar(PlainJson& in, const std::vector<FieldSpec>& specs, CompanyCarRegister& r) {
    if (!in.take('{') || r.cars.size() > kMaxCars)
        return false;
    const std::vector<CarKey>& keys = carKeys();
    CompanyCarRecord& c = r.cars.emplace_back();
    r.derived.emplace_back();
    c.startDate = processYearFigures().firstDay;
    c.endDate = processYearFigures().lastDay;
    if (!in.take('}')) {
        std::uint32_t seen = 0;
        do {
            std::string_view key;
            if (!in.string(key) || !in.take(':'))
                return false;
            std::size_t i = 0;
            while (i < specs.size() && specs[i].key != key)
                ++i;
            if (i == specs.size() || i >= 32 || (seen >> i & 1u) != 0)
                return false; // not a car's key, or a key twice: the usual way decides
            seen |= 1u << i;
            const FieldSpec& f = specs[i];
            const CarKey& k = keys[i];
            switch (f.kind) {
            case FieldKind::Integer: {
                double v = 0;
                if (!k.number || !in.whole(v) || !numberFits(f, v))
                    return false;
                c.*k.number = v;
                break;
            }
            case FieldKind::Boolean: {
                bool b = false;
                if (!k.flag || !in.boolean(b))
                    return false;
                c.*k.flag = b ? 1 : 0;
                break;
            }
            case FieldKind::Text: {
                std::string_view t;
                if (!k.text || !in.string(t) || (f.maxLength > 0 && t.size() > static_cast<std::size_t>(f.maxLength)))
                    return false;
                (c.*k.text).assign(t);
                break;
            }
            case FieldKind::Date: {
                std::string_view t;
                if (k.date == 0 || !in.string(t))
                    return false;
                const auto d = parseDate(std::string(t));
                if (!d || ((f.min != 0 || f.max != 0) && (*d < f.min || *d > f.max)))
                    return false;
                (k.date == 1 ? c.startDate : c.endDate) = *d;
                break;
            }
            default:
                return false;
            }
        } while (in.take(','));
        if (!in.take('}'))
            return false;
    }
    // checkDates and checkMileage.
    return c.endDate >= c.startDate && CompanyCarModel::mileageFits(c.startMileage, c.endMileage);
}

// The whole line: the register-wide keys and the cars, as setUp() fills them, then the
// calculation and the line as writeCompact() writes it. False for anything that is not a
// success the reader is sure of (the usual way then gives the answer, error or refusal).
bool calculateRegisterLine(std::string_view text, CalcContext& ctx, std::string& out) {
    auto& r = ctx.shared.vehicle.companyCar;
    if (r.carCount != 0 || r.cars.size() != 1 || r.derived.size() != 1)
        return false; // not the empty register setUp() starts from
    const std::vector<FieldSpec>& specs = CompanyCarModel::carFields();
    PlainJson in(text);
    if (!in.take('{'))
        return false;
    double actual = 0;
    std::optional<bool> autoSplit;
    std::optional<double> current;
    unsigned seen = 0;
    if (!in.take('}')) {
        do {
            std::string_view key;
            if (!in.string(key) || !in.take(':'))
                return false;
            unsigned bit = 0;
            if (key == "cars") {
                bit = 1;
                if ((seen & bit) != 0 || !in.take('['))
                    return false;
                if (!in.take(']')) {
                    do {
                        if (!readCar(in, specs, r))
                            return false;
                    } while (in.take(','));
                    if (!in.take(']'))
                        return false;
                }
            } else if (key == "actual3802") {
                bit = 2;
                if ((seen & bit) != 0 || !in.whole(actual) || !numberFits(topSpecs()[0], actual))
                    return false;
            } else if (key == "autoSplit3802") {
                bit = 4;
                bool b = false;
                if ((seen & bit) != 0 || !in.boolean(b))
                    return false;
                autoSplit = b;
            } else if (key == "currentCar") {
                bit = 8;
                double v = 0;
                if ((seen & bit) != 0 || !in.whole(v) || !numberFits(topSpecs()[2], v))
                    return false;
                current = v;
            } else {
                return false;
            }
            seen |= bit;
        } while (in.take(','));
        if (!in.take('}'))
            return false;
    }
    if (!in.atEnd())
        return false;
    const std::size_t count = r.cars.size() - 1;
    if (count > kMaxCars || (current && *current > static_cast<double>(count)))
        return false;
    r.carCount = static_cast<std::int16_t>(count);
    r.actual3802 = actual;
    r.autoSplit3802 = autoSplit ? (*autoSplit ? 1 : 0) : (count > 1 ? 1 : 0);
    CompanyCarModel model(ctx.shared);
    if (model.yearRefusal())
        return false;
    model.calculateFilled(count > 0 ? static_cast<std::int16_t>(current.value_or(1)) : std::int16_t{0});
    writeCompact(r, out);
    return true;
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
    setLineFunction(c.name, calculateRegisterLine);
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
        json out = {{"cars", carsOut(r)},
                    {"totalAdjustment", r.totalAdjustment},
                    {"totalSarsClaim", r.totalSarsClaim}};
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
