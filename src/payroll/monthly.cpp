#include "payroll/monthly.h"

#include <cmath>

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {
constexpr const char* kDateTitle = "Incorrect Date";
constexpr const char* kDateText = "The date entered is not correct please enter a date between ";
constexpr const char* kSameMonth = "The Start and End dates entered must be for the same Month";
constexpr const char* kStartBeforeEnd = "The Start date entered must be before the End date";

bool inTaxYear(double day, const YearFigures& y) {
    return std::isfinite(day) && std::floor(day) == day && day >= y.firstDay && day <= y.lastDay;
}
} // namespace

int daysOfMonth(int month) {
    switch (month) {
    case 2:
        return 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

const std::vector<FieldSpec>& MonthlyModel::fields(const YearFigures& year) {
    // The amount edits take up to 8 digits and set no lower bound.
    return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) -> std::vector<FieldSpec> { return {
        {"age", "silgEdit9", FieldKind::Integer, 3, 0, 0, 999, 0, {}},
        {"salary", "numSalRemun", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"employerMedical", "numEmpERMedAidCont", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"employeeMedical", "numEmpEEMedAidCont", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"employerFund", "numEmpRRFundCont", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"employeeFund", "numEmpERFundCont", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"commissions", "numComm", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"bonus", "silgEdit12", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"travelAllowance", "silgEdit13", FieldKind::Integer, 8, 0, -99999999, 99999999, 0, {}},
        {"beneficiaries", "numMedAidBens", FieldKind::Integer, 2, 0, 0, 99, 0, {}},
        {"startDate", "dtMStartDate", FieldKind::Date, 0, 0, y.firstDay, y.lastDay, 0, {}},
        {"endDate", "dtMEndDate", FieldKind::Date, 0, 0, y.firstDay, y.lastDay, 0, {}},
    }; });
}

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

std::optional<Message> MonthlyModel::setEndDate(double day) {
    if (!inTaxYear(day, year()))
        return endDateRejected();
    assign(end_, day);
    return std::nullopt;
}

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
    const double dm = daysOfMonth(civilDate(start_).month);
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + rate() * travelAllowance_ + employerFund_;
    p.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / taxyear::kMonthsPerYear, year());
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
    double t1 = shared_.tax.totalTax - rb;
    if (t1 < 0)
        t1 = 0;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    double t2 = shared_.tax.totalTax - rb;
    if (t2 < 0)
        t2 = 0;
    p.taxLiability = (t1 - t2) + (t2 / taxyear::kMonthsPerYear) * p.days / dm;
    if (p.taxLiability < 0)
        p.taxLiability = 0;
    return p;
}

std::optional<Message> MonthlyModel::calculateNow() {
    const CivilDate s = civilDate(start_);
    const CivilDate e = civilDate(end_);
    if (e.month != s.month)
        return Message{kDateTitle, kSameMonth, Message::Icon::Error, "dtMEndDate"};
    if (s.day > e.day)
        return Message{kDateTitle, kStartBeforeEnd, Message::Icon::Error, "dtMStartDate"};

    // A full month's credit, also for a part month.
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? monthlyMedicalCredit(beneficiaries_, year()) : 0;
    const PeriodTax p = calculatePeriodTax();
    r_.fundDeduction = p.fundDeduction;
    r_.taxableTravel = p.taxableTravel;
    r_.taxLiability = p.taxLiability;
    daysWorked_ = p.days;
    finishCalculation(uifLimit());
    return std::nullopt;
}

double MonthlyModel::taxableTravelAllowanceShown() const {
    return roundHalfEven(r_.taxableTravel);
}

// ---- printout ----

PrintJob MonthlyModel::print(int language) const {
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
