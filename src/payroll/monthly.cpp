/*
 * Calculates and prints PAYE for one calendar month or a part of it given by a start and an end
 * date. The date setters accept whole days within the tax year, and calculateNow then checks that
 * the two dates form a range inside one month. calculatePeriodTax annualises the income by days
 * worked and returns its figures in a PeriodTax, which calculateNow copies to r_ before
 * finishCalculation runs. shared_.tax serves as the working area for the annual tax and is
 * overwritten.
 */
#include "payroll/monthly.h"

#include <cmath>

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {
constexpr const char* kDateTitle = "Incorrect Date";
// Ends in a space because the two limits, joined by " and ", are appended to it.
constexpr const char* kDateText = "The date entered is not correct please enter a date between ";
constexpr const char* kSameMonth = "The Start and End dates entered must be for the same Month";
constexpr const char* kStartBeforeEnd = "The Start date entered must be before the End date";

// Accepts whole day numbers with both ends of the year included. A value with a time part, such as
// 45000.5, is refused, as are NaN and infinity.
bool inTaxYear(double day, const YearFigures& y) {
    return std::isfinite(day) && std::floor(day) == day && day >= y.firstDay && day <= y.lastDay;
}
} // namespace

// The date limits come from the year's figures, so there is a list per year rather than one fixed
// list. The lambda must use its own parameter y for them.
const std::vector<FieldSpec>& MonthlyModel::fields(const YearFigures& year) {
    // The amount edits take up to 8 digits and set no lower bound.
    return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) -> std::vector<FieldSpec> { return {
        {.key = "age", .control = "silgEdit9", .kind = FieldKind::Integer, .digits = 3, .max = 999},
        {.key = "salary", .control = "numSalRemun", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "employerMedical", .control = "numEmpERMedAidCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "employeeMedical", .control = "numEmpEEMedAidCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "employerFund", .control = "numEmpRRFundCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "employeeFund", .control = "numEmpERFundCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "commissions", .control = "numComm", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "bonus", .control = "silgEdit12", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "travelAllowance", .control = "silgEdit13", .kind = FieldKind::Integer,
         .digits = 8, .min = -99999999, .max = 99999999},
        {.key = "beneficiaries", .control = "numMedAidBens", .kind = FieldKind::Integer,
         .digits = 2, .max = 99},
        {.key = "startDate", .control = "dtMStartDate", .kind = FieldKind::Date,
         .min = y.firstDay, .max = y.lastDay},
        {.key = "endDate", .control = "dtMEndDate", .kind = FieldKind::Date,
         .min = y.firstDay, .max = y.lastDay},
    }; });
}

// Starts with the whole first month of the tax year, from its first day to that month's end.
void MonthlyModel::setStartingValues() {
    start_ = year().firstDay;
    end_ = year().firstMonthEnd;
    beneficiaries_ = 0;
}

// ---- dates ----

Message MonthlyModel::startDateRejected() const {
    return Message{kDateTitle,
                   std::string(kDateText) + year().firstDayText + " and " + year().lastDayText,
                   Message::Icon::Error, "dtMStartDate"};
}

// Names the current start date as the lower limit, so the text changes with start_.
Message MonthlyModel::endDateRejected() const {
    return Message{kDateTitle, std::string(kDateText) + formatDate(start_) + " and " + year().lastDayText,
                   Message::Icon::Error, "dtMEndDate"};
}

std::optional<Message> MonthlyModel::setStartDate(double day) {
    if (!inTaxYear(day, year()))
        return startDateRejected();
    assign(start_, day);
    return std::nullopt;
}

// Tests against the tax year alone. How the end relates to the start is checked in calculateNow,
// which lets the two dates be entered in either order.
std::optional<Message> MonthlyModel::setEndDate(double day) {
    if (!inTaxYear(day, year()))
        return endDateRejected();
    assign(end_, day);
    return std::nullopt;
}

// Text that cannot be read as a date gives the same message as a date outside the year.
std::optional<Message> MonthlyModel::enterStartDate(const std::string& text) {
    auto day = parseDate(text);
    return day ? setStartDate(*day) : startDateRejected();
}

std::optional<Message> MonthlyModel::enterEndDate(const std::string& text) {
    auto day = parseDate(text);
    return day ? setEndDate(*day) : endDateRejected();
}

// ---- calculation ----

MonthlyModel::PeriodTax MonthlyModel::calculatePeriodTax() {
    PeriodTax p;
    // The month's own days: a February of 29 days in a year that has one.
    const CivilDate month = civilDate(start_);
    // The number of days in the month of the start date, used both to gross up a part month and to
    // scale the regular tax back.
    const double dm = daysInMonth(month.year, month.month);
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + rate() * travelAllowance_ + employerFund_;
    // A twelfth of the annual cap applies even when only part of the month was worked.
    p.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / taxyear::kMonthsPerYear, year());
    // Both dates count as worked: the 10th to the 19th is 10 days, and equal dates give 1, so the
    // division by p.days below has a divisor of at least 1 once calculateNow has checked the
    // dates.
    p.days = end_ - start_ + 1;
    p.taxableTravel = rate() * travelAllowance_;
    // The bonus and the employee's own contributions are outside the month's income; the
    // employer's medical aid and fund contributions are fringe benefits inside it.
    const double m = (p.taxableTravel + salary_ + commissions_) - p.fundDeduction + employerMedical_ + employerFund_;
    // Grossed up to a full month and then to a year; the bonus is added once.
    const double a = taxyear::kMonthsPerYear * (dm / p.days) * m + bonus_;
    const double rb = rebateForAge(age_, year());

    shared_.tax.taxableIncome = a;
    fillTaxOnAnnualIncome(shared_.tax, year());
    // Unlike the daily and pay-period windows, the rebate comes off both annual taxes and each is
    // floored before they are subtracted. A rebate not used up by regular income therefore lowers
    // the bonus tax: with 18000 and 15000 of tax and a rebate of 17000, t1 is 1000, t2 is 0 and
    // the bonus bears 1000, not 3000.
    double t1 = shared_.tax.totalTax - rb;
    if (t1 < 0)
        t1 = 0;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    double t2 = shared_.tax.totalTax - rb;
    if (t2 < 0)
        t2 = 0;
    // The bonus tax counts in full and the regular tax by days: with t2 at 12000 and 15 of 30 days
    // worked, the second part is 1000 * 15 / 30 = 500.
    p.taxLiability = (t1 - t2) + (t2 / taxyear::kMonthsPerYear) * p.days / dm;
    // The edits allow negative amounts, and a negative bonus can make t1 smaller than t2.
    if (p.taxLiability < 0)
        p.taxLiability = 0;
    return p;
}

std::optional<Message> MonthlyModel::calculateNow() {
    const CivilDate s = civilDate(start_);
    const CivilDate e = civilDate(end_);
    // The months are compared first, because the day-of-month test below orders the dates only
    // within one month.
    if (e.month != s.month)
        return Message{kDateTitle, kSameMonth, Message::Icon::Error, "dtMEndDate"};
    if (s.day > e.day)
        return Message{kDateTitle, kStartBeforeEnd, Message::Icon::Error, "dtMStartDate"};

    // A full month's credit, also for a part month.
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? monthlyMedicalCredit(beneficiaries_, year()) : 0;
    // Writes nothing to r_ itself, so the figures have to be copied before finishCalculation.
    const PeriodTax p = calculatePeriodTax();
    r_.fundDeduction = p.fundDeduction;
    r_.taxableTravel = p.taxableTravel;
    r_.taxLiability = p.taxLiability;
    daysWorked_ = p.days;
    // The UIF limit is already monthly and needs no conversion; it is passed in full for a part
    // month too.
    finishCalculation(uifLimit());
    return std::nullopt;
}

// Rounds for display and leaves the stored result with its cents: 2.5 shows as 2 and 3.5 as 4.
double MonthlyModel::taxableTravelAllowanceShown() const {
    return roundHalfEven(r_.taxableTravel);
}

// ---- printout ----

PrintJob MonthlyModel::print(int language) const {
    // Can be static because its texts are the same for every monthly window, whereas the dates row
    // below is built anew from the current dates on each call.
    static const PrintForm form{
        kTable, kTemplate, kPreviewTitle, "Monthly Check", "Maandelikse Inkomste", "Reistoelae ", true};
    const ReportRow dates = {
        printlabel::kStartDate.cell(language),
        {"SDateNum", sql::Value{formatDate(start_)}},
        printlabel::kEndDate.cell(language),
        {"EDateNum", sql::Value{formatDate(end_)}},
    };
    return periodicPrint(form, language, dates);
}

} // namespace gx
