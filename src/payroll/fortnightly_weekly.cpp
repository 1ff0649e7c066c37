#include "payroll/fortnightly_weekly.h"

#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {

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

std::vector<FieldSpec> fieldsOf(const PayPeriodForm& f) {
    // Two-decimal amounts take 0.00 .. 9 999 999.99, whole rand 0 .. 99 999 999; nothing negative.
    const double days = f.maxDays;
    return {
        {"age", "silgEdit14", FieldKind::Integer, 3, 0, 0, 999, 0, {}},
        {"salary", "numSalRemun", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employerMedical", "numEmpERMedAidCont", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employeeMedical", "numEmpEEMedAidCont", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employerFund", "numEmpRRFundCont", FieldKind::Integer, 8, 0, 0, 99999999, 0, {}},
        {"employeeFund", "numEmpERFundCont", FieldKind::Integer, 8, 0, 0, 99999999, 0, {}},
        {"commissions", "numComm", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"bonus", "sidbEdit4", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"travelAllowance", "sidbEdit6", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"beneficiaries", "numMedAidBens", FieldKind::Integer, 2, 0, 0, 99, 0, {}},
        {"normalDays", "silgEdit21", FieldKind::Integer, f.dayDigits, 0, 0, days, 0, {}},
        {"thisDays", "silgEdit22", FieldKind::Integer, f.dayDigits, 0, 0, days, 0, {}},
    };
}

} // namespace

const PayPeriodForm& FortnightlyWeeklyModel::form(PayPeriod period) {
    return period == PayPeriod::Weekly ? kWeekly : kFortnightly;
}

const std::vector<FieldSpec>& FortnightlyWeeklyModel::fields(PayPeriod period) {
    static const std::vector<FieldSpec> fortnightly = fieldsOf(kFortnightly);
    static const std::vector<FieldSpec> weekly = fieldsOf(kWeekly);
    return period == PayPeriod::Weekly ? weekly : fortnightly;
}

void FortnightlyWeeklyModel::setStartingValues() {
    normalDays_ = static_cast<std::int16_t>(form_.maxDays);
    thisDays_ = static_cast<std::int16_t>(form_.maxDays);
    beneficiaries_ = 0;
}

namespace {
std::int16_t clampDays(int days, int maxDays) {
    if (days < 0)
        days = 0;
    if (days > maxDays)
        days = maxDays;
    return static_cast<std::int16_t>(days);
}
} // namespace

void FortnightlyWeeklyModel::setNormalDays(int days) {
    assign(normalDays_, clampDays(days, form_.maxDays));
}
void FortnightlyWeeklyModel::setThisDays(int days) {
    assign(thisDays_, clampDays(days, form_.maxDays));
}

void FortnightlyWeeklyModel::calculatePeriodTax() {
    const double p = form_.periodsPerYear;
    const double n = normalDays_;
    const double h = thisDays_;
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + travelAllowance_ * rate() + employerFund_;
    r_.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / p, year());
    r_.taxableTravel = travelAllowance_ * rate();
    const double f = (r_.taxableTravel + salary_ + commissions_) - r_.fundDeduction + employerMedical_ + employerFund_;
    // Grossed up to a full period, then to a year; the bonus is added once.
    const double a = p * (n / h) * f + bonus_;

    shared_.tax.taxableIncome = a;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y1 = shared_.tax.totalTax;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y2 = shared_.tax.totalTax;

    // The bonus tax is the difference before rebates; the regular part is not floored, so below
    // the threshold it reduces the bonus tax. Only the sum is floored.
    const double q = ((y2 - rebateForAge(age_, year())) / p) * h / n;
    r_.taxLiability = (y1 - y2) + q;
    if (r_.taxLiability < 0)
        r_.taxLiability = 0;
}

std::optional<Message> FortnightlyWeeklyModel::calculateNow() {
    if (thisDays_ > normalDays_)
        return Message{kDaysTitle, form_.daysMessage, Message::Icon::Error, "cmdCalculate"};
    // A period of no days has no annual equivalent.
    if (thisDays_ == 0)
        return Message{kDaysTitle, form_.noDaysMessage, Message::Icon::Error, "silgEdit22"};

    // The period's share of a month's credit, not scaled by the day counts.
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? static_cast<double>(monthlyMedicalCredit(beneficiaries_, year())) / form_.creditDivisor : 0;
    calculatePeriodTax();
    finishCalculation(uifLimit() * taxyear::kMonthsPerYear / form_.periodsPerYear);
    return std::nullopt;
}

PrintJob FortnightlyWeeklyModel::print(int language) const {
    const PrintForm print{kTable,
                          form_.templateName,
                          form_.previewTitle,
                          form_.typeEnglish,
                          form_.typeAfrikaans,
                          "Reistoelae ontvang",
                          false};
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
