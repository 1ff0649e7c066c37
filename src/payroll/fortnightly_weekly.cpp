/*
 * Calculates and prints PAYE for a fortnight or a week through one code path, steered by a
 * PayPeriodForm constant that the model refers to for its whole life. The two day counts scale a
 * part period up to a full one before the income is annualised, and scale the regular tax back
 * down afterwards. calculateNow must check the counts before calculatePeriodTax runs, since that
 * method divides by both of them. Results go to r_, while shared_.tax is the working area for the
 * annual tax.
 */
#include "payroll/fortnightly_weekly.h"

#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {

// The values are matched to PayPeriodForm by position. Its four counts are neighbouring ints, so
// swapping two of them still compiles: here a credit divisor of 2, 2 day digits and at most 14
// days.
const PayPeriodForm kFortnightly{
    "Fortnightly",
    taxyear::kFortnightsPerYear,
    2,
    2,
    14,
    "Normal fortnight",
    "This fortnight",
    "Normale twee weke",
    "Hierdie twee weke",
    "The number of 'Normal fortnight' days must be = to or larger than 'This fortnight'.",
    "The number of 'This fortnight' days must be larger than 0.",
    "Fortnightly Check",
    "Twee Weeklikse Inkomste",
    "FortNightly.rpt",
    "FortNightly - To export printout click on the suitcase button or goto Help",
};

// A monthly medical credit of 600 gives 150 here through the divisor of 4, against 300 in the
// fortnightly window. One day digit is enough for a maximum of 7.
const PayPeriodForm kWeekly{
    "Weekly",
    taxyear::kWeeksPerYear,
    4,
    1,
    7,
    "Normal work week",
    "This work week",
    "Normale werk week",
    "Hierdie werk week",
    "The number of 'Normal work-week' days must be = to or larger than 'This work-week'.",
    "The number of 'This work-week' days must be larger than 0.",
    "Weekly Check",
    "Weeklikse Inkomste",
    "Weekly.rpt",
    "Weekly - To export printout click on the suitcase button or goto Help",
};

// The two windows differ in the day counts at the end of the list, which take their digits and
// maximum from the form. The command-line adapter reads beneficiaries, normalDays and thisDays by
// position, in this order.
std::vector<FieldSpec> fieldsOf(const PayPeriodForm& f) {
    // Two-decimal amounts take 0.00 .. 9 999 999.99, whole rand 0 .. 99 999 999; nothing negative.
    const double days = f.maxDays;
    return {
        {.key = "age", .control = "silgEdit14", .kind = FieldKind::Integer, .digits = 3, .max = 999},
        {.key = "salary", .control = "numSalRemun", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employerMedical", .control = "numEmpERMedAidCont", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employeeMedical", .control = "numEmpEEMedAidCont", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employerFund", .control = "numEmpRRFundCont", .kind = FieldKind::Integer,
         .digits = 8, .max = 99999999},
        {.key = "employeeFund", .control = "numEmpERFundCont", .kind = FieldKind::Integer,
         .digits = 8, .max = 99999999},
        {.key = "commissions", .control = "numComm", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "bonus", .control = "sidbEdit4", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "travelAllowance", .control = "sidbEdit6", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "beneficiaries", .control = "numMedAidBens", .kind = FieldKind::Integer,
         .digits = 2, .max = 99},
        {.key = "normalDays", .control = "silgEdit21", .kind = FieldKind::Integer,
         .digits = f.dayDigits, .max = days},
        {.key = "thisDays", .control = "silgEdit22", .kind = FieldKind::Integer,
         .digits = f.dayDigits, .max = days},
    };
}

} // namespace

// Returns a reference to a constant with static lifetime, which the model can therefore keep as a
// reference member.
const PayPeriodForm& FortnightlyWeeklyModel::form(PayPeriod period) {
    return period == PayPeriod::Weekly ? kWeekly : kFortnightly;
}

// Both lists are built on the first call, whichever period is asked for, and stay valid for the
// rest of the program.
const std::vector<FieldSpec>& FortnightlyWeeklyModel::fields(PayPeriod period) {
    static const std::vector<FieldSpec> fortnightly = fieldsOf(kFortnightly);
    static const std::vector<FieldSpec> weekly = fieldsOf(kWeekly);
    return period == PayPeriod::Weekly ? weekly : fortnightly;
}

// Equal counts make the n / h factor 1, so an untouched window calculates a full period.
void FortnightlyWeeklyModel::setStartingValues() {
    normalDays_ = static_cast<std::int16_t>(form_.maxDays);
    thisDays_ = static_cast<std::int16_t>(form_.maxDays);
    beneficiaries_ = 0;
}

namespace {
// Limits the count before narrowing it, so a large int cannot wrap in 16 bits. In the fortnightly
// window 20 becomes 14 and -3 becomes 0.
std::int16_t clampDays(int days, int maxDays) {
    if (days < 0)
        days = 0;
    if (days > maxDays)
        days = maxDays;
    return static_cast<std::int16_t>(days);
}
} // namespace

// The two counts are not compared here, so they can be set in either order; calculateNow checks
// them against each other.
void FortnightlyWeeklyModel::setNormalDays(int days) {
    assign(normalDays_, clampDays(days, form_.maxDays));
}
void FortnightlyWeeklyModel::setThisDays(int days) {
    assign(thisDays_, clampDays(days, form_.maxDays));
}

// Divides by both day counts, so it relies on the checks in calculateNow.
void FortnightlyWeeklyModel::calculatePeriodTax() {
    const double p = form_.periodsPerYear;
    const double n = normalDays_;
    const double h = thisDays_;
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + travelAllowance_ * rate() + employerFund_;
    // The annual cap is divided by the periods in a year but not scaled by the day counts: a part
    // period keeps the full period's cap.
    r_.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / p, year());
    r_.taxableTravel = travelAllowance_ * rate();
    const double f = (r_.taxableTravel + salary_ + commissions_) - r_.fundDeduction + employerMedical_ + employerFund_;
    // Grossed up to a full period, then to a year; the bonus is added once.
    const double a = p * (n / h) * f + bonus_;

    // The first pass includes the bonus and the second leaves it out. With 7 of 14 days and f at
    // 5000, the full period is 14 / 7 * 5000 = 10000, which is then multiplied by p.
    shared_.tax.taxableIncome = a;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y1 = shared_.tax.totalTax;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y2 = shared_.tax.totalTax;

    // The bonus tax is the difference before rebates; the regular part is not floored, so below
    // the threshold it reduces the bonus tax. Only the sum is floored.
    const double q = ((y2 - rebateForAge(age_, year())) / p) * h / n;
    // The bonus tax counts in full, while q is the share for the days worked: 100 of regular tax
    // for a full period becomes 50 for 7 of 14 days. A bonus tax of 30 with q at -50 sums to -20
    // and is stored as 0.
    r_.taxLiability = (y1 - y2) + q;
    if (r_.taxLiability < 0)
        r_.taxLiability = 0;
}

std::optional<Message> FortnightlyWeeklyModel::calculateNow() {
    // Together the two checks leave both counts at 1 or more. Counts of 0 and 0 pass this test and
    // are caught by the next one; 0 normal days with 5 this time stop here.
    if (thisDays_ > normalDays_)
        return Message{kDaysTitle, form_.daysMessage, Message::Icon::Error, "cmdCalculate"};
    // A period of no days has no annual equivalent.
    if (thisDays_ == 0)
        return Message{kDaysTitle, form_.noDaysMessage, Message::Icon::Error, "silgEdit22"};

    // The period's share of a month's credit, not scaled by the day counts.
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? static_cast<double>(monthlyMedicalCredit(beneficiaries_, year())) / form_.creditDivisor : 0;
    calculatePeriodTax();
    // Spreads twelve monthly UIF limits over the year's periods. As with the medical credit, the
    // limit passed on is not reduced for a part period.
    finishCalculation(uifLimit() * taxyear::kMonthsPerYear / form_.periodsPerYear);
    return std::nullopt;
}

PrintJob FortnightlyWeeklyModel::print(int language) const {
    // Must not become static, unlike the daily and monthly forms: its texts depend on the period
    // of this object, and a static would keep those of the first one printed.
    const PrintForm print{kTable,
                          form_.templateName,
                          form_.previewTitle,
                          form_.typeEnglish,
                          form_.typeAfrikaans,
                          "Reistoelae ontvang",
                          false};
    // Any language value other than kAfrikaansPrint gets the English labels.
    const bool af = language == kAfrikaansPrint;
    // The "This" count goes in as text in English and as a number in Afrikaans.
    const sql::Value thisDays =
        af ? sql::Value{static_cast<std::int64_t>(thisDays_)} : sql::Value{std::to_string(thisDays_)};
    const ReportRow days = {
        {"SDate", sql::Value{std::string(af ? form_.normalAfrikaans : form_.normalCaption)}},
        {"SDateNum", sql::Value{std::to_string(normalDays_)}},
        {"EDate", sql::Value{std::string(af ? form_.thisAfrikaans : form_.thisCaption)}},
        {"EDateNum", thisDays},
    };
    return periodicPrint(print, language, days);
}

} // namespace gx
