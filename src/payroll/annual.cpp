/*
 * Works out the annual window's tax for a period inside one tax year and builds its printout row.
 * Amounts, dates and the twelve beneficiary counts are held in the model; the setters limit or
 * refuse what is typed, and calculateNow() turns the held inputs into r_, which display() and
 * print() only read. A calculation therefore has to come before either of them for the figures to
 * mean anything. The two date edits share a moving boundary: each is checked against the other's
 * present value and against the limit taken when it last got the focus.
 */
#include "payroll/annual.h"

#include <cmath>

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {

// Calendar order, indexed by month - 1; the grid order is kept apart in kTaxYearMonths, so a month
// number and not a grid position selects a key.
constexpr const char* kMonthKeys[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Grid order on the screen and on the printout: March to December, then January and February.
constexpr int kTaxYearMonths[12] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2};

constexpr const char* kDateTitle = "Incorrect Date";
// Ends in a space because both rejection messages append the first allowed date directly.
constexpr const char* kDateText = "The date entered is not correct please enter a date between ";

// The finite test comes first because infinity equals its own floor and would pass as a whole day.
// NaN has to be stopped here too: every range comparison with it is false, so the setters' limits
// would let it through.
bool isWholeDay(double day) {
    return std::isfinite(day) && std::floor(day) == day;
}

} // namespace

// The order matters: the command line addresses these entries by position, with the start date
// straight after the travel allowance and the end date next. The list is built once for each
// year's dates, because the two date edits carry that year's first and last day as limits.
const std::vector<FieldSpec>& AnnualModel::fields(const YearFigures& year) {
    return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) -> std::vector<FieldSpec> { return {
        {.key = "age", .control = "silgEdit1", .kind = FieldKind::Integer, .digits = 3, .max = 999},
        {.key = "salary", .control = "silgEdit2", .kind = FieldKind::Integer, .digits = 9, .max = 999999999},
        {.key = "employerMedical", .control = "numEmpERMedAidCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -2147483648.0, .max = 99999999},
        {.key = "employeeMedical", .control = "numEmpEEMedAidCont", .kind = FieldKind::Integer,
         .digits = 8, .min = -2147483648.0, .max = 99999999},
        {.key = "employerFund", .control = "numEmpRRFundCont", .kind = FieldKind::Integer,
         .digits = 9, .max = 999999999},
        {.key = "employeeFund", .control = "numEmpERFundCont", .kind = FieldKind::Integer,
         .digits = 9, .max = 999999999},
        {.key = "commissions", .control = "numDirFees", .kind = FieldKind::Integer,
         .digits = 9, .max = 999999999},
        {.key = "bonus", .control = "silgEdit4", .kind = FieldKind::Integer, .digits = 9, .max = 999999999},
        {.key = "travelAllowance", .control = "silgEdit8", .kind = FieldKind::Integer,
         .digits = 9, .max = 999999999},
        {.key = "startDate", .control = "dtStartDate", .kind = FieldKind::Date,
         .min = y.firstDay, .max = y.lastDay},
        {.key = "endDate", .control = "dtEndDate", .kind = FieldKind::Date,
         .min = y.firstDay, .max = y.lastDay},
    }; });
}

// March has to stay first: the command line turns position i back into a month (0 gives 3, 9 gives
// 12, 10 gives 1). No limit depends on the year, so one list serves every year.
const std::vector<FieldSpec>& AnnualModel::gridFields() {
    static const std::vector<FieldSpec> f = [] {
        std::vector<FieldSpec> v;
        // Counts are whole numbers 0..99: the credit formula assumes no negative count.
        for (int m : kTaxYearMonths)
            v.push_back({.key = monthKey(m), .control = gridControl(m), .kind = FieldKind::Integer,
                         .digits = 2, .max = 99});
        return v;
    }();
    return f;
}

const std::vector<FieldSpec>& AnnualModel::hiddenFields() {
    static const std::vector<FieldSpec> f = {
        {.key = "", .control = "numMedAidBens", .kind = FieldKind::Integer, .digits = 2, .max = 99},
        {.key = "", .control = "silgEdit15", .kind = FieldKind::Integer, .digits = 9, .max = 999999999},
    };
    return f;
}

std::string AnnualModel::gridControl(int month) {
    return "numAnnCalcBens(" + std::to_string(month) + ")";
}

// The month must be 1 to 12; it is not checked before it indexes the array.
const char* AnnualModel::monthKey(int month) {
    return kMonthKeys[month - 1];
}

// The period starts as the whole year, and both moving limits start fully open, so either date can
// be changed before any focus call has narrowed them.
void AnnualModel::setStartingValues() {
    start_ = year().firstDay;
    end_ = year().lastDay;
    startLatest_ = year().lastDay;
    endEarliest_ = year().firstDay;
    monthBeneficiaries_.fill(0);
    medicalAidDeduction_ = 0;
}

std::optional<Message> AnnualModel::calculateNow() {
    // The medical credit comes first because the additional credit is worked out from it, and the
    // net deduction needs both.
    r_.medicalCredit = medicalCreditForPeriod(employerMedical_, employeeMedical_, start_, end_, monthBeneficiaries_, year());
    const AnnualPayeInput in{age_, salary_, employerMedical_, employeeMedical_, employerFund_, employeeFund_, commissions_, bonus_, travelAllowance_, rate(), start_, end_};
    const AnnualTaxResult t = annualTax(in, shared_.tax, year());
    r_.days = t.days;
    r_.fundDeduction = t.fundDeduction;
    r_.taxLiability = t.taxLiability;
    r_.additionalMedicalCredit = additionalMedicalCredit(age_, employerMedical_, employeeMedical_, r_.medicalCredit, year());
    r_.totalTaxDeduction = netTaxDeduction(r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit);
    return std::nullopt;
}

AnnualModel::Display AnnualModel::display() const {
    // The total fills two fields, the total deduction and the PAYE. Only the fund deduction is
    // rounded: 2.5 shows as 2 and 3.5 as 4.
    return Display{roundHalfEven(r_.fundDeduction), r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit, r_.totalTaxDeduction, r_.totalTaxDeduction};
}

// ---- grid ----

void AnnualModel::setBeneficiaries(int month, int count) {
    // A month outside 1 to 12 is ignored, since it would index past the array.
    if (month < 1 || month > 12)
        return;
    if (count < 0)
        count = 0;
    // This is the edit's two-digit limit, not the maximum of 24: a count of 30 is stored as 30
    // until leaveBeneficiaryCell() lowers it.
    if (count > 99)
        count = 99;
    assign(monthBeneficiaries_[static_cast<std::size_t>(month - 1)], count);
}

std::string AnnualModel::tooManyBeneficiariesText() {
    return "Only a maximum of " + std::to_string(kMaxBeneficiaries) +
           " are allowed i.e. Principal member & first beneficiary!";
}

std::optional<Message> AnnualModel::leaveBeneficiaryCell(int month) {
    if (month < 1 || month > 12)
        return std::nullopt;
    auto& cell = monthBeneficiaries_[static_cast<std::size_t>(month - 1)];
    if (cell <= kMaxBeneficiaries)
        return std::nullopt;
    assign(cell, kMaxBeneficiaries);
    return Message{kProgramTitle, tooManyBeneficiariesText(), Message::Icon::None, {}};
}

std::vector<Message> AnnualModel::duplicate() {
    std::vector<Message> out;
    // Lowering the cells before copying keeps the March count within the maximum. With March at 30
    // and April at 26, two messages come back and all twelve cells end at 24.
    for (int m = 1; m <= 12; ++m) {
        if (auto msg = leaveBeneficiaryCell(m))
            out.push_back(*msg);
    }
    // March is itself overwritten in this loop, but with its own value, so the source stays the
    // same throughout.
    for (auto& n : monthBeneficiaries_)
        assign(n, monthBeneficiaries_[2]); // March
    return out;
}

// ---- dates ----

double AnnualModel::startEarliest() const {
    return year().firstDay;
}
double AnnualModel::endLatest() const {
    return year().lastDay;
}

Message AnnualModel::startDateRejected() const {
    return Message{kDateTitle,
                   std::string(kDateText) + year().firstDayText + " and " + year().lastDayText,
                   Message::Icon::Error, "dtStartDate"};
}

Message AnnualModel::endDateRejected() const {
    // Quotes the current start date as the lower limit, unlike the start's message, which quotes
    // the year's first day.
    return Message{kDateTitle, std::string(kDateText) + formatDate(start_) + " and " + year().lastDayText,
                   Message::Icon::Error, "dtEndDate"};
}

std::optional<Message> AnnualModel::setStartDate(double day) {
    // The edit's latest date follows the end date, so the period is never empty.
    if (!isWholeDay(day) || day < startEarliest() || day > startLatest_ || day > end_)
        return startDateRejected();
    assign(start_, day);
    return std::nullopt;
}

std::optional<Message> AnnualModel::setEndDate(double day) {
    // Both lower limits are needed: endEarliest_ dates from the last focus, and start_ may have
    // moved later since.
    if (!isWholeDay(day) || day < endEarliest_ || day < start_ || day > endLatest())
        return endDateRejected();
    assign(end_, day);
    return std::nullopt;
}

std::optional<Message> AnnualModel::enterStartDate(const std::string& text) {
    auto day = parseDate(text);
    // Text that is not a date gets the same message as a date out of range, and the stored start
    // is left alone.
    if (!day)
        return startDateRejected();
    return setStartDate(*day);
}

std::optional<Message> AnnualModel::enterEndDate(const std::string& text) {
    auto day = parseDate(text);
    if (!day)
        return endDateRejected();
    return setEndDate(*day);
}

// ---- printout ----

PrintJob AnnualModel::print(int language) const {
    namespace l = printlabel;
    auto real = [](double v) { return sql::Value{v}; };
    auto integer = [](std::int64_t v) { return sql::Value{v}; };
    // One net figure is used for both PAYENum and TotalNum, so the two columns cannot differ.
    const sql::Value net = printedTotal(r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit);

    ReportRow row;
    addHeadColumns(row, printoutType("Annual Check", "Jaarlikse Inkomste", language, year().year), language);
    row.push_back(l::kTravelAllowanceReceived.cell(language));
    row.push_back({"RecBefNum", real(travelAllowance_)});
    addFundColumns(row, language);
    const ReportRow period = {
        l::kStartDate.cell(language),
        {"SDateNum", sql::Value{formatDate(start_)}},
        l::kEndDate.cell(language),
        {"EDateNum", sql::Value{formatDate(end_)}},
        l::kSite.cell(language),
        {"SITENum", real(0)},
        l::kPaye.cell(language),
        {"PAYENum", net},
    };
    row.insert(row.end(), period.begin(), period.end());
    addCreditColumns(row, language, r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit);
    row.push_back(l::kBeneficiaryCounts.cell(language));
    addMedicalColumns(row, language);
    // The grid's month columns, in the grid's order (March first).
    struct MonthLabel {
        int month;
        const char* english;
        const char* afrikaans;
    };
    static const MonthLabel kMonthLabels[12] = {
        {3, "Mar", "Mrt"},  {4, "Apr ", "Apr "}, {5, "May", "Mei"}, {6, "Jun", "Jun"},
        {7, "Jul", "Jul"},  {8, "Aug", "Aug"},   {9, "Sep", "Sep"}, {10, "Oct", "Okt"},
        {11, "Nov", "Nov"}, {12, "Dec", "Des"},  {1, "Jan", "Jan"}, {2, "Feb", "Feb"},
    };
    for (const auto& m : kMonthLabels) {
        // The column carries the calendar month number, not the grid position: March gives
        // AnnCalcBens3 for the label and AnnCalcBens3num for the count.
        const std::string column = "AnnCalcBens" + std::to_string(m.month);
        const PrintLabel label{column.c_str(), m.english, m.afrikaans};
        row.push_back(label.cell(language));
        row.push_back({column + "num", integer(beneficiaries(m.month))});
    }
    const ReportRow tail = {
        l::kMedicalAidDeduction.cell(language),
        {"MedAidBensnum", integer(medicalAidDeduction_)},
        l::kAnnualTotal.cell(language),
        {"TotalNum", net},
        l::kErrorsExcepted.cell(language),
        {"TaxYear", sql::Value{year().span()}},
    };
    row.insert(row.end(), tail.begin(), tail.end());
    return PrintJob{kTable, {row}, kTemplate, kPreviewTitle};
}

} // namespace gx
