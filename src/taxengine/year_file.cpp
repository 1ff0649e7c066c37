/*
 * Turns a tax year's JSON file into a YearFigures, or into a fault that names the file, the field
 * and the reason. Loading the bytes is kept apart from parsing them, so text already in memory
 * goes through the same checks. The parser screens the raw text first, then reads dates, bands and
 * the remaining sections in that order through one shared Reader, and the first fault ends the
 * work. Figures are handed out only when every stage has passed, which is what lets the
 * calculators use them without checking again.
 */
#include "taxengine/year_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "taxengine/day_number.h"

namespace gx {

namespace {

using json = nlohmann::json;

// Nesting a year file never needs; refused before parsing so no input can nest deep.
constexpr int kMaxDepth = 8;
// The last band has no upper bound; this marker stands in (it is never compared with).
constexpr double kTopBandMarker = 9999999999.0;

// A fault inside the document, without the file name; parseYearFile adds that when it builds the
// YearFileFault.
struct Bad {
    std::string field;
    std::string reason;
};

// Counts open brackets in one pass without recursion. Brackets inside strings are skipped, and
// mismatched ones are left for the JSON parser to refuse. Eight levels pass; the ninth opening
// bracket returns true.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return false;
}

// Reads fields and keeps the first fault in `bad`. Once that is set, member returns nullptr and
// every later read gives 0 or nullptr without replacing the fault, so a caller may read several
// fields in a row and test `bad` once, before it uses the values. It holds a reference to the
// document, which must outlive it, and the pointers it returns point into that document.
class Reader {
public:
    explicit Reader(const json& root) : root_(root) {}
    std::optional<Bad> bad;

    const json* member(const json& obj, const std::string& path, const char* key) {
        if (bad)
            return nullptr;
        auto it = obj.find(key);
        if (it == obj.end()) {
            bad = Bad{join(path, key), "missing"};
            return nullptr;
        }
        return &*it;
    }

    // A finite number >= 0 (whole when `whole`).
    double number(const json& obj, const std::string& path, const char* key, bool whole = false) {
        const json* v = member(obj, path, key);
        if (!v)
            return 0;
        const std::string f = join(path, key);
        if (!v->is_number()) {
            bad = Bad{f, "not a number"};
            return 0;
        }
        const double d = v->get<double>();
        // The value is returned even when one of these tests records a fault, so the caller must
        // look at `bad` before relying on it.
        if (!std::isfinite(d))
            bad = Bad{f, "not a finite number"};
        else if (d < 0)
            bad = Bad{f, "negative"};
        else if (whole && std::floor(d) != d)
            bad = Bad{f, "not a whole number"};
        return d;
    }

    // The limit is tested before the cast, so with a max that fits an int the cast cannot
    // overflow. 65.0 counts as whole and 65.5 does not; a fault gives 0.
    int wholeInt(const json& obj, const std::string& path, const char* key, double max) {
        const double d = number(obj, path, key, true);
        if (!bad && d > max)
            bad = Bad{join(path, key), "above " + std::to_string(static_cast<long long>(max))};
        return bad ? 0 : static_cast<int>(d);
    }

    const json* object(const json& obj, const std::string& path, const char* key) {
        const json* v = member(obj, path, key);
        if (v && !v->is_object()) {
            bad = Bad{join(path, key), "not an object"};
            return nullptr;
        }
        return v;
    }

    // An optional section: its figures, or nullptr when marked "not published".
    const json* section(const char* key, bool array, bool& unpublished) {
        unpublished = false;
        const json* v = member(root_, "", key);
        if (!v)
            return nullptr;
        // The marker is a string where a list or object belongs, so it is looked for before the
        // type test. Only the marker leaves a section out without a fault; a key that is absent is
        // reported by member as missing.
        if (v->is_string() && v->get<std::string>() == kNotPublished) {
            unpublished = true;
            return nullptr;
        }
        if (array ? !v->is_array() : !v->is_object()) {
            bad = Bad{key, std::string(array ? "not a list" : "not an object") + " and not \"" + kNotPublished + "\""};
            return nullptr;
        }
        return v;
    }

    // Builds the field name shown in a fault: an empty path gives "year", the path "rebates" gives
    // "rebates.primary".
    static std::string join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

private:
    const json& root_;
};

// The year fixes both dates, so the dates in the file are compared with it rather than taken on
// their own. For 2025 they must be 01/03/2024 and 28/02/2025.
std::optional<Bad> readDates(Reader& r, const json& root, YearFigures& y) {
    y.year = r.wholeInt(root, "", "year", 9999);
    if (r.bad)
        return r.bad;
    if (y.year < 1901)
        return Bad{"year", "not a tax year (from 1901)"};
    auto date = [&](const char* key, double& day, std::string& text) -> std::optional<Bad> {
        const json* v = r.member(root, "", key);
        if (!v)
            return r.bad;
        if (!v->is_string())
            return Bad{key, "not a dd/mm/yyyy date"};
        auto d = parseDate(v->get<std::string>());
        if (!d)
            return Bad{key, "not a real dd/mm/yyyy date"};
        day = *d;
        // The text is written back from the day number, so "1/3/2024" is kept as "01/03/2024" and
        // label and span see one form.
        text = formatDate(*d);
        return std::nullopt;
    };
    if (auto b = date("firstDay", y.firstDay, y.firstDayText))
        return b;
    if (auto b = date("lastDay", y.lastDay, y.lastDayText))
        return b;
    // Day numbers are whole, so the doubles can be compared exactly.
    if (y.firstDay != dayNumber(y.year - 1, 3, 1))
        return Bad{"firstDay", "not 01/03/" + std::to_string(y.year - 1)};
    // The last day of February: the day before 1 March of the year.
    if (y.lastDay != dayNumber(y.year, 3, 1) - 1)
        return Bad{"lastDay", "not the last day of February " + std::to_string(y.year) + " (" +
                                  formatDate(dayNumber(y.year, 3, 1) - 1) + ")"};
    y.firstMonthEnd = dayNumber(y.year - 1, 3, 31);
    // Both end days count, hence the 1: 01/03/2023 to 29/02/2024 gives 366.
    y.daysInYear = y.lastDay - y.firstDay + 1;
    return std::nullopt;
}

// Each band is checked against the one before it, so a finished table starts at 0, ascends and has
// no gaps. fillTaxOnAnnualIncome depends on this when it finds a band by counting the upper bounds
// passed.
std::optional<Bad> readBands(Reader& r, const json& root, YearFigures& y) {
    const json* t = r.member(root, "", "rateTable");
    if (!t)
        return r.bad;
    if (!t->is_array() || t->empty())
        return Bad{"rateTable", "not a list of bands"};
    if (t->size() > 64)
        return Bad{"rateTable", "more than 64 bands"};
    for (std::size_t i = 0; i < t->size(); ++i) {
        const std::string p = "rateTable." + std::to_string(i);
        const json& b = (*t)[i];
        if (!b.is_object())
            return Bad{p, "not an object"};
        TaxBand band;
        band.lower = r.number(b, p, "from");
        const bool last = i + 1 == t->size();
        if (last) {
            // An upper bound on the last band is refused, not ignored, as incomes above it would
            // have no band.
            if (b.contains("to"))
                return Bad{p + ".to", "the last band has no upper bound"};
            band.upper = kTopBandMarker;
        } else {
            band.upper = r.number(b, p, "to");
        }
        band.base = r.number(b, p, "base");
        band.rate = r.number(b, p, "rate");
        // One test covers the four reads above. It must come before the comparisons below, since a
        // failed read leaves 0 in the band.
        if (r.bad)
            return r.bad;
        if (band.rate > 100)
            return Bad{p + ".rate", "above 100 per cent"};
        if (i == 0) {
            if (band.lower != 0)
                return Bad{p + ".from", "the first band starts at 0"};
            if (band.base != 0)
                return Bad{p + ".base", "the first band's base is 0"};
        } else {
            const TaxBand& prev = y.bands.back();
            // Compared exactly: the same figure typed as one band's "to" and the next one's "from"
            // gives the same double.
            if (band.lower != prev.upper)
                return Bad{p + ".from", "does not touch the band before (which ends at " +
                                            std::to_string(static_cast<long long>(prev.upper)) + ")"};
            // The tax due at the top of the band before. A band from 0 to 1000 at 18 per cent
            // gives 0 + 18 * 1000 / 100 = 180; a next base of 180.6 passes, as a base may be
            // rounded to whole rand, and 181 is refused.
            const double expected = prev.base + prev.rate * (prev.upper - prev.lower) / 100;
            if (std::fabs(band.base - expected) >= 1)
                return Bad{p + ".base", "not the band before's base plus its rate times its width (" +
                                            std::to_string(static_cast<long long>(std::llround(expected))) + ")"};
        }
        if (!last && !(band.upper > band.lower))
            return Bad{p + ".to", "not above the band's lower bound"};
        if (!last && band.upper >= kTopBandMarker)
            return Bad{p + ".to", "too large"};
        // Added only after its checks, so the band taken with back() in the next round has already
        // passed.
        y.bands.push_back(band);
    }
    return std::nullopt;
}

// Reads the sections one by one and stops after the first that has a fault. Rebates, medical
// credits, retirement funds and levies must be present; the company-car and cost-scale sections
// may carry the marker instead.
std::optional<Bad> readSections(Reader& r, const json& root, YearFigures& y) {
    if (const json* rb = r.object(root, "", "rebates")) {
        y.primaryRebate = r.number(*rb, "rebates", "primary");
        y.secondaryRebate = r.number(*rb, "rebates", "secondary");
        y.secondaryRebateAge = r.wholeInt(*rb, "rebates", "secondaryAge", 150);
        y.tertiaryRebate = r.number(*rb, "rebates", "tertiary");
        y.tertiaryRebateAge = r.wholeInt(*rb, "rebates", "tertiaryAge", 150);
        // rebateForAge tests the tertiary age first and then adds both rebates. With equal ages
        // its secondary-only case could never be reached, so equal is refused too.
        if (!r.bad && y.tertiaryRebateAge <= y.secondaryRebateAge)
            return Bad{"rebates.tertiaryAge", "not above secondaryAge"};
    }
    // Catches a section that is absent or of the wrong type, where the block above was skipped, as
    // well as a bad field inside it.
    if (r.bad)
        return r.bad;
    if (const json* m = r.object(root, "", "medicalCredits")) {
        // The monthly credit is summed in 16 bits by the rules: keep each figure well inside.
        y.mtcFirstTwo = r.wholeInt(*m, "medicalCredits", "firstTwoMembers", 9999);
        y.mtcFurther = r.wholeInt(*m, "medicalCredits", "furtherMember", 9999);
        y.amtcFactor = r.number(*m, "medicalCredits", "additionalFactor");
        y.amtcMinAge = r.wholeInt(*m, "medicalCredits", "additionalAge", 150);
        y.amtcMtcMultiple = r.wholeInt(*m, "medicalCredits", "additionalCreditMultiple", 99);
        // This is a factor, not a percentage: 0.25 passes and 25 is refused.
        if (!r.bad && y.amtcFactor > 1)
            return Bad{"medicalCredits.additionalFactor", "above 1"};
    }
    if (r.bad)
        return r.bad;
    if (const json* f = r.object(root, "", "retirementFunds")) {
        y.fundPercent = r.number(*f, "retirementFunds", "percent");
        y.fundAnnualCap = r.number(*f, "retirementFunds", "annualCap");
        if (!r.bad && y.fundPercent > 100)
            return Bad{"retirementFunds.percent", "above 100"};
        // Worked out here, not read, so the share and the percentage cannot disagree: 27.5 gives
        // 0.275.
        y.fundShare = y.fundPercent / 100;
    }
    if (r.bad)
        return r.bad;
    if (const json* l = r.object(root, "", "payrollLevies")) {
        y.uifMonthlyCeiling = r.number(*l, "payrollLevies", "uifMonthlyCeiling");
        y.uifEmployeePercent = r.number(*l, "payrollLevies", "uifEmployee");
        y.uifEmployerPercent = r.number(*l, "payrollLevies", "uifEmployer");
        y.sdlPercent = r.number(*l, "payrollLevies", "sdl");
    }
    if (r.bad)
        return r.bad;

    bool unpublished = false;
    // A null result means either the marker, with no fault set, or a fault. In the first case
    // carBenefit stays empty and reading goes on; in the second the test after the block returns
    // the fault.
    if (const json* c = r.section(kCompanyCarSection, false, unpublished)) {
        CarBenefitRates rates;
        rates.withoutPlan = r.number(*c, kCompanyCarSection, "monthlyPercent");
        rates.withPlan = r.number(*c, kCompanyCarSection, "monthlyPercentWithMaintenancePlan");
        if (!r.bad && (rates.withoutPlan > 100 || rates.withPlan > 100))
            return Bad{kCompanyCarSection, "a rate above 100 per cent"};
        y.carBenefit = rates;
    }
    if (r.bad)
        return r.bad;
    if (const json* s = r.section(kCostScaleSection, true, unpublished)) {
        if (s->empty() || s->size() > 64)
            return Bad{kCostScaleSection, "not 1 to 64 rows"};
        std::vector<CostScaleBand> rows;
        for (std::size_t i = 0; i < s->size(); ++i) {
            const std::string p = std::string(kCostScaleSection) + "." + std::to_string(i);
            const json& row = (*s)[i];
            if (!row.is_object())
                return Bad{p, "not an object"};
            CostScaleBand b;
            const bool last = i + 1 == s->size();
            if (!row.contains("upTo")) {
                // The band above the last bound: only as the last row, after a bounded one.
                if (!last)
                    return Bad{p + ".upTo", "missing (only the last row, the band above the last bound, has none)"};
                // This also guards the back() below, which needs at least one row. A scale made
                // only of an open row is therefore refused.
                if (rows.empty())
                    return Bad{p + ".upTo", "missing (the band above the last bound follows a bounded row)"};
                b.aboveLast = true;
                // The open row takes the bound it starts above: after rows up to 100 and 200, a
                // row without "upTo" gets 200 and the aboveLast flag.
                b.upTo = rows.back().upTo;
            } else {
                b.upTo = r.number(row, p, "upTo");
            }
            b.fixedCost = r.number(row, p, "fixedCost");
            // In rand a kilometre as the rules use them (a cents figure divided here would not
            // always land on the same double as the rand figure typed).
            b.fuelPerKm = r.number(row, p, "fuelRandPerKm");
            b.maintPerKm = r.number(row, p, "maintenanceRandPerKm");
            if (r.bad)
                return r.bad;
            // Bounds must rise strictly. The open row is left out of the test because it shares
            // its bound with the row before.
            if (!b.aboveLast && !rows.empty() && !(b.upTo > rows.back().upTo))
                return Bad{p + ".upTo", "not above the row before"};
            rows.push_back(b);
        }
        // Set only once all rows have passed, so a scale is either whole or absent.
        y.costScale = std::move(rows);
    }
    return r.bad;
}

} // namespace

std::string YearFileFault::text() const { return file + ": " + field + ": " + reason; }

// `file` only names the source in faults and in the figures; nothing is opened here. The checks on
// size, NUL bytes and depth work on the raw text and must run before the JSON parser sees it.
YearFileResult parseYearFile(std::string_view text, const std::string& file) {
    YearFileResult out;
    // out.figures is not set until the very end, so a result returned through here carries no
    // half-read figures.
    auto fail = [&](std::string field, std::string reason) {
        out.fault = YearFileFault{file, std::move(field), std::move(reason)};
        return out;
    };
    if (text.size() > kMaxYearFileBytes)
        return fail("file", "larger than " + std::to_string(kMaxYearFileBytes / 1024) + " KB");
    // The JSON reader would take a NUL for the end of the file and pass over what follows.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return fail("file", "a NUL byte at byte " + std::to_string(nul + 1));
    if (tooDeep(text))
        return fail("file", "nested deeper than a year file is");
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value, tested next.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
        return fail("file", "not JSON");
    // A bare number or a list is valid JSON too, but the readers look up named fields in the root.
    if (!root.is_object())
        return fail("file", "not a JSON object");
    YearFigures y;
    y.source = file;
    Reader r(root);
    std::optional<Bad> bad = readDates(r, root, y);
    if (!bad)
        bad = readBands(r, root, y);
    if (!bad)
        bad = readSections(r, root, y);
    if (bad)
        return fail(bad->field, bad->reason);
    out.figures = std::move(y);
    return out;
}

// Loads the whole file into `text` and returns nothing on success. After a fault `text` may hold
// part of the file, so the caller should use it only when no fault came back.
std::optional<YearFileFault> readYearFileText(const std::string& path, std::string& text) {
    text.clear();
    auto fail = [&](const std::string& reason) -> std::optional<YearFileFault> {
        return YearFileFault{path, "file", reason};
    };
    // O_NONBLOCK: a FIFO put where a year file belongs must not hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(std::string("cannot be opened (") + std::strerror(errno) + ")");
    struct stat st {};
    // The open descriptor is examined, not the path, so the file checked is the one that is read.
    // A directory can be opened read-only and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxYearFileBytes) {
        ::close(fd);
        return fail("larger than " + std::to_string(kMaxYearFileBytes / 1024) + " KB");
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt a read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        // Tested after every block, so `text` never goes more than one buffer past the limit,
        // whatever size fstat gave.
        if (text.size() > kMaxYearFileBytes) { // grew while being read
            ::close(fd);
            return fail("larger than " + std::to_string(kMaxYearFileBytes / 1024) + " KB");
        }
    }
    ::close(fd);
    return std::nullopt;
}

// The path doubles as the name shown in faults and kept in YearFigures::source.
YearFileResult readYearFile(const std::string& path) {
    std::string text;
    if (auto fault = readYearFileText(path, text)) {
        YearFileResult out;
        out.fault = std::move(*fault);
        return out;
    }
    return parseYearFile(text, path);
}

std::string YearFigures::label() const {
    return std::to_string(year) + " (" + firstDayText + " - " + lastDayText + ")";
}

std::string YearFigures::span() const {
    // The calendar years of the first and the last day (dd/mm/yyyy).
    auto calendarYear = [](const std::string& date) { return date.size() >= 4 ? date.substr(date.size() - 4) : date; };
    // Both texts are empty in a YearFigures that was never filled; without this test the result
    // would be a lone "/".
    if (firstDayText.empty() || lastDayText.empty())
        return {};
    return calendarYear(firstDayText) + "/" + calendarYear(lastDayText);
}

// Tells absent sections by their empty optionals, so a YearFigures that was never filled lists
// both.
std::vector<std::string> YearFigures::missingSections() const {
    std::vector<std::string> m;
    if (!carBenefit)
        m.push_back(kCompanyCarSection);
    if (!costScale)
        m.push_back(kCostScaleSection);
    return m;
}

} // namespace gx
