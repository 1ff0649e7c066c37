/*
 * Breaks the annual tax on one taxable income down into band figures, rebates and average rates
 * before and after the rebates. The setters write the inputs into the shared state and mark the
 * results stale when a value differs; calculate() clears that mark and fills the results, which
 * display(), printout() and the chart then read. printDirect() and viewReport() hand out an empty
 * job while the mark stands, so a Calculate has to follow the last change.
 */
#include "payroll/rozuzeze.h"

#include "payroll/rozuzeze_chart.h"

#include "taxengine/rounding.h"
#include "taxengine/tax_year.h"

namespace gx {

const std::vector<FieldSpec>& RozuzEzeModel::fields() {
    static const std::vector<FieldSpec> f = {
        {.key = "taxableIncome", .control = "sidbEdit1(0)", .kind = FieldKind::Integer,
         .digits = 8, .max = 99999999},
        {.key = "age", .control = "sidbEdit1(1)", .kind = FieldKind::Integer, .digits = 2, .max = 99},
    };
    return f;
}

void RozuzEzeModel::setTaxableIncome(double income) {
    if (s_.tax.taxableIncome != income)
        stale_ = true;
    s_.tax.taxableIncome = income;
    s_.rozuzeze.printedIncome = income;
}

void RozuzEzeModel::setAge(double age) {
    const auto whole = static_cast<std::int16_t>(roundHalfEven(age));
    if (s_.rozuzeze.age != whole)
        stale_ = true;
    s_.rozuzeze.age = whole;
}

void RozuzEzeModel::activated() {
    // In a new window calculatedOn_ is empty, which also compares as different from 0.0. With an
    // income of 0, only a current result worked out on 0 goes on to calculate().
    if (s_.tax.taxableIncome == 0 && (stale_ || calculatedOn_ != 0.0)) {
        stale_ = true;
        return;
    }
    calculate();
}

void RozuzEzeModel::calculate() {
    stale_ = false;
    calculatedOn_ = s_.tax.taxableIncome;
    auto& r = s_.rozuzeze;
    r.printedIncome = s_.tax.taxableIncome;
    const YearFigures& y = year();
    r.primaryRebate = y.primaryRebate;
    // Ages are whole, so with a limit of 75 the age 75 passes as 75 > 74. The higher limit is
    // tested first because its group gets both extra rebates.
    if (r.age > y.tertiaryRebateAge - 1)
        r.additionalRebate = y.secondaryRebate + y.tertiaryRebate;
    else if (r.age > y.secondaryRebateAge - 1)
        r.additionalRebate = y.secondaryRebate;
    else
        r.additionalRebate = 0;
    r.rebate = floorWhole(r.primaryRebate + r.additionalRebate);

    fillTaxOnAnnualIncome(s_.tax, y);
    r.totalTax = s_.tax.totalTax;
    const double income = s_.tax.taxableIncome;
    // Testing for a tax above 0 keeps an income of 0 out of the division. A tax of 36000 on 200000
    // gives 18 percent.
    r.averageRateBefore = r.totalTax > 0 ? r.totalTax / income * 100 : s_.tax.bandRate;
    r.taxCommitment = r.totalTax - r.rebate;
    if (r.taxCommitment < 0)
        r.taxCommitment = 0;
    // This takes the difference before it was raised to 0, so a rebate larger than the tax gives a
    // negative rate, which the next step sets to 0.
    r.averageRateAfter = r.totalTax > 0 ? (r.totalTax - r.rebate) / income * 100 : 0;
    if (r.averageRateAfter < 0)
        r.averageRateAfter = 0;
}

RozuzEzeModel::Display RozuzEzeModel::display() const {
    const auto& r = s_.rozuzeze;
    return Display{s_.tax.taxableIncome, static_cast<double>(r.age), s_.tax.bandBase, s_.tax.bandRate,
                   s_.tax.taxAboveLower, r.totalTax, r.rebate, r.taxCommitment, r.averageRateBefore,
                   r.averageRateAfter};
}

PrintJob RozuzEzeModel::printDirect() {
    printChoice_.printDirect(s_);
    return stale_ ? PrintJob{} : printout();
}

PrintJob RozuzEzeModel::viewReport() {
    printChoice_.viewReport(s_);
    return stale_ ? PrintJob{} : printout();
}

PrintJob RozuzEzeModel::printout() const {
    const auto& r = s_.rozuzeze;
    // TAXCOM4/2 carries a twelfth of the commitment, not half: 24000 gives 2000.
    ReportRow row = {
        {"AGE", sql::Value{static_cast<std::int64_t>(r.age)}},
        {"TAXINCOME", sql::Value{r.printedIncome}},
        {"TAXTOPAY", sql::Value{s_.tax.bandBase}},
        {"MARGRATE", sql::Value{s_.tax.bandRate}},
        {"PORTION", sql::Value{s_.tax.taxAboveLower}},
        {"TOTTAX", sql::Value{r.totalTax}},
        {"REBATE", sql::Value{r.rebate}},
        {"TAXCOM4", sql::Value{r.taxCommitment}},
        {"AVRATE", sql::Value{r.averageRateBefore}},
        {"AVRATEAFT", sql::Value{r.averageRateAfter}},
        {"TAXCOM4/2", sql::Value{r.taxCommitment / 12}},
        {"TaxYearPeriod", sql::Value{yearPeriodText(year())}},
    };
    PrintJob job{kTable, {row}, kTemplate, kPreviewTitle};
    job.chart = rozuzEzeChart(*this);
    return job;
}

}  // namespace gx
