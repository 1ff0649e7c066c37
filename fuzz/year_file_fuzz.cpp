// The tax-year file reader: any bytes are either a year that passes every check or a fault that
// names its field and reason; nothing crashes, hangs or lets a broken table through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "taxengine/tax_table.h"
#include "taxengine/year_file.h"

using namespace gx;

namespace {

bool finiteNonNegative(double v) { return std::isfinite(v) && v >= 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const YearFileResult r = parseYearFile(text, "fuzz.json");
    fuzz::check(r.figures.has_value() != r.fault.has_value(), "neither or both of figures and fault");
    if (r.fault) {
        fuzz::check(!r.fault->field.empty() && !r.fault->reason.empty(), "a fault without field or reason");
        fuzz::check(r.fault->text().rfind("fuzz.json: ", 0) == 0, "a fault that does not name the file");
        return 0;
    }
    const YearFigures& y = *r.figures;
    fuzz::check(y.daysInYear == 365 || y.daysInYear == 366, "a year of " + std::to_string(y.daysInYear) + " days");
    fuzz::check(y.firstMonthEnd == y.firstDay + 30, "the first month does not end on 31 March");
    fuzz::check(!y.bands.empty() && y.bands.front().lower == 0 && y.bands.front().base == 0, "a table not from 0");
    for (std::size_t i = 0; i < y.bands.size(); ++i) {
        const TaxBand& b = y.bands[i];
        fuzz::check(finiteNonNegative(b.lower) && finiteNonNegative(b.base) && b.rate >= 0 && b.rate <= 100,
                    "a band figure out of range");
        if (i > 0) {
            const TaxBand& p = y.bands[i - 1];
            fuzz::check(b.lower == p.upper && p.upper > p.lower, "bands that do not ascend and touch");
            fuzz::check(std::fabs(b.base - (p.base + p.rate * (p.upper - p.lower) / 100)) < 1, "a base off its band");
            // The table is continuous to the rand at every bound.
            const TaxBandResult at = taxOnAnnualIncome(b.lower, y);
            fuzz::check(std::isfinite(at.totalTax) && std::fabs(at.totalTax - b.base) < 1, "a jump at a bound");
        }
    }
    for (double v : {y.primaryRebate, y.secondaryRebate, y.tertiaryRebate, y.amtcFactor, y.fundShare, y.fundAnnualCap,
                     y.uifMonthlyCeiling, y.sdlPercent})
        fuzz::check(finiteNonNegative(v), "a negative or non-finite figure");
    fuzz::check(y.mtcFirstTwo >= 0 && y.mtcFurther >= 0, "a negative credit");
    // The 16-bit credit sums stay in range for every count the edits allow.
    fuzz::check(monthlyMedicalCredit(99, y) <= 32767 * 32, "a monthly credit out of range");
    if (y.costScale) {
        fuzz::check(!y.costScale->empty(), "an empty cost scale");
        const auto& scale = *y.costScale;
        fuzz::check(!scale.front().aboveLast, "a cost scale that opens with the band above the last bound");
        for (std::size_t i = 1; i < scale.size(); ++i) {
            if (scale[i].aboveLast) // the band above the last bound: last, starting where the row before ends
                fuzz::check(i + 1 == scale.size() && scale[i].upTo == scale[i - 1].upTo, "an open band not last");
            else
                fuzz::check(scale[i].upTo > scale[i - 1].upTo, "a cost scale out of order");
        }
        for (const CostScaleBand& b : scale)
            fuzz::check(finiteNonNegative(b.upTo) && finiteNonNegative(b.fixedCost) && finiteNonNegative(b.fuelPerKm) &&
                            finiteNonNegative(b.maintPerKm),
                        "a negative or non-finite cost");
    }
    return 0;
}
