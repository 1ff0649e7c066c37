/*
 * Solves an annuity loan for whichever of principal, period, interest rate and repayment the mode
 * selects, taking the other three as given, and builds schedules and print jobs from the result.
 * The values, the mode and the schedule rows sit in the shared loan state, so other windows see
 * what is solved here. calculate() comes first: the schedules and printout() work on the values as
 * they stand. A zero value or a refused rate stops the schedules, totals and printout.
 */
#include "business/loans.h"

#include <cmath>

#include "business/business_charts.h"
#include "business/loans_search.h"
#include "core/display_rounding.h"
#include "core/field_limits.h"
#include "taxengine/rounding.h"

namespace gx {

namespace {

const char* const kPreviewSuffix = " - To export printout click on the suitcase button or goto Help";

// The plain report goes with a printout without a schedule. The scheduled one serves both the loan
// row and the schedule rows, and only then is a title used.
struct Templates {
    const char* plain;
    const char* scheduled;
    const char* titleByYear;
    const char* titleByMonth;
};

// By mode, in the order of kModes.
const std::array<Templates, 4> kTemplates = {{
    {"Lonrepa.rpt", "LonrepaA.rpt", "Annual repayment of Loan with Amortisation",
     "Annual repayment of Loan with Monthly Amortisation"},
    {"LonPrAm.rpt", "LonPrAmA.rpt", "Principal calculation of Loan with Annual Amortisation",
     "Principal calculation of Loan with Monthly Amortisation"},
    {"LonRPer.rpt", "LonRPerA.rpt", "Repayment period calculation of Loan with Annual Amortisation",
     "Repayment period calculation of Loan with Monthly Amortisation"},
    {"LonInRt.rpt", "LonInRtA.rpt", "Interest rate calculation of Loan with Annual Amortisation",
     "Interest rate calculation of Loan with Monthly Amortisation"},
}};

} // namespace

// field() picks from this list by position, so the order here has to match its cases.
const std::vector<FieldSpec>& LoansModel::fields() {
    static const std::vector<FieldSpec> f = {
        {.key = "principal", .control = "numPrinAmount", .kind = FieldKind::Decimal, .digits = 8, .decimals = 2,
         .max = 99999999.99},
        {.key = "period", .control = "numPeriod", .kind = FieldKind::Integer, .digits = 3, .max = loans::kMaxPeriod},
        {.key = "rate", .control = "numIntRate", .kind = FieldKind::Decimal, .digits = 2, .decimals = 3,
         .max = loans::kMaxShownRate},
        {.key = "repayment", .control = "numMonRePay", .kind = FieldKind::Decimal, .digits = 7, .decimals = 2,
         .max = 9999999.99},
    };
    return f;
}

const FieldSpec& LoansModel::field(Quantity q) {
    switch (q) {
    case Principal:
        return fields()[0];
    case Period:
        return fields()[1];
    case InterestRate:
        return fields()[2];
    case Repayment:
        // Repayment leaves the switch so that the last return covers it and the function returns
        // on every path.
        break;
    }
    return fields()[3];
}

Message LoansModel::periodTooLong() {
    const FieldSpec& period = field(Period);
    return {"Incorrect Period!", "The maximum period  allowed is " + shortestText(period.max) + " months",
            Message::Icon::Error, period.control};
}

Message LoansModel::rateTooHigh() {
    const FieldSpec& rate = field(InterestRate);
    return {"Incorrect Interest Rate!", "The maximum interest rate allowed is " + shortestText(rate.max) + "%",
            Message::Icon::Error, rate.control};
}

// The shared state holds the mode as a value of kModes, whose positions are the Quantity values. A
// value not found there counts as Repayment.
LoansModel::Quantity LoansModel::mode() const {
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (l_.calculationMode == kModes[i])
            return static_cast<Quantity>(i);
    return Repayment;
}

void LoansModel::chooseMode(Quantity q) {
    // Compared before the new mode is stored, so choosing the current mode again does not count as
    // a choice. calculate() clears the flag.
    if (q != mode())
        modeChosen_ = true;
    l_.calculationMode = kModes[q];
}

std::string LoansModel::control(Quantity q) {
    return field(q).control;
}

std::string LoansModel::focusAfterModeChoice() const {
    return mode() == Principal ? "numPeriod" : "numPrinAmount";
}

void LoansModel::setPeriod(double v) {
    // Rounded before it is compared and stored, so a typed period loses nothing when the schedules
    // cast it to int.
    change(l_.period, static_cast<double>(roundHalfEven(v)));
}

// A missing value gives a repayment of 0 instead of reaching the annuity formula; anyZero() then
// keeps the loan out of the totals and printout.
void LoansModel::solveRepayment() {
    const double p = l_.principal, n = l_.period, rate = l_.rate;
    l_.repayment =
        p != 0 && n != 0 && rate != 0 ? loans::annuityRepayment(loans::monthlyRate(rate), p, n) : 0;
}

void LoansModel::solvePrincipal() {
    const double r = l_.repayment, n = l_.period, rate = l_.rate;
    l_.principal =
        n != 0 && rate != 0 && r != 0 ? loans::annuityPrincipal(loans::monthlyRate(rate), r, n) : 0;
}

// Replaces the repayment as well as the period, because the search returns the repayment that goes
// with the period it found. The caller has to keep the typed repayment if it needs it afterwards.
void LoansModel::solvePeriod() {
    const double p = l_.principal;
    if (p != 0 && l_.rate != 0 && l_.repayment != 0)
        l_.savedPrincipal = p;
    const auto found = loans::periodSearch(p, l_.rate, l_.repayment);
    l_.period = found.period;
    l_.repayment = found.repayment;
}

void LoansModel::solveRate() {
    const auto found = loans::rateSearch(l_.principal, l_.period, l_.repayment);
    l_.rate = found.rate;
    // Kept apart from the rate, so that rateRefused() can report a failed search whatever rate
    // came back with it.
    rateError_ = found.aboveLimit;
}

void LoansModel::calculate() {
    rateError_ = false;
    stale_ = false;
    modeChosen_ = false;
    note_.clear();
    // A negative repayment or principal cannot be typed; one left in the shared loan by another
    // window is no loan, and nothing negative is solved from it.
    if (l_.repayment < 0)
        l_.repayment = 0;
    if (l_.principal < 0)
        l_.principal = 0;
    switch (mode()) {
    case Repayment:
        solveRepayment();
        break;
    case Principal:
        solvePrincipal();
        break;
    case Period: {
        // The search starts a cent below the typed repayment, so that a repayment that fits a
        // whole number of months exactly comes back as typed. When no period is found the typed
        // repayment is given back, so pressing Calculate again changes nothing.
        const double typed = l_.repayment;
        l_.period = 0;
        // solvePeriod() reads the repayment from the shared loan, so the cent comes off there:
        // 1500.00 typed goes in as 1499.99. With nothing typed it goes in as -0.01, and the 0 is
        // put back below if no period is found.
        l_.repayment = typed - 0.01;
        solvePeriod();
        if (l_.period == 0)
            l_.repayment = typed;
        else if (formatAmount(l_.repayment) != formatAmount(typed))
            note_ = adjustmentNoteText(typed, l_.repayment, l_.period);
        break;
    }
    case InterestRate:
        l_.rate = 0;
        solveRate();
        break;
    }
    // The solvers write straight into the shared loan, so their results are held to the same lower
    // limit as the values they started from.
    if (l_.repayment < 0)
        l_.repayment = 0;
    if (l_.principal < 0)
        l_.principal = 0;
}

// The second test catches a rate that no search here produced, such as one already in the shared
// loan.
bool LoansModel::rateRefused() const {
    return rateError_ || l_.rate > field(InterestRate).max;
}

namespace {

std::string rateErrorText() {
    return "The interest rate this loan needs lies above " + shortestText(LoansModel::field(LoansModel::InterestRate).max) +
           "% a year, the highest rate the loans calculator works with, so no schedule, totals or "
           "printout are made from it. Lower the repayment or raise the principal.";
}

} // namespace

std::optional<Message> LoansModel::rateErrorMessage() const {
    if (!rateRefused())
        return std::nullopt;
    return Message{"Incorrect Interest Rate!", rateErrorText(), Message::Icon::Error, control(InterestRate)};
}

// The cast drops the decimals that std::to_string would print for a double, so the note reads
// "(120)" and not "(120.000000)".
std::string LoansModel::adjustmentNoteText(double typed, double adjusted, double months) {
    return "The repayment typed, " + noteAmount(typed) + ", was adjusted to " + noteAmount(adjusted) +
           ": the repayment that pays the loan off in a whole number of months (" +
           std::to_string(static_cast<long long>(months)) + ").";
}

std::vector<std::string> LoansModel::longestNotes() {
    // The field limits give the widest figures, so room kept for these texts also fits smaller
    // amounts and shorter periods.
    const double most = field(Repayment).max;
    return {rateErrorText(), adjustmentNoteText(most, most, field(Period).max)};
}

std::string LoansModel::noteAmount(double v) {
    std::string s = formatAmount(v);
    const std::size_t point = s.find('.');
    // formatAmount can leave out the zero before the point, which reads badly in a sentence: ".50"
    // becomes "0.50" and "-.50" becomes "-0.50". The "*" of a value that is not finite has no
    // point and passes through unchanged.
    if (point == 0 || (point == 1 && s[0] == '-'))
        s.insert(point, "0");
    return s;
}

std::optional<Message> LoansModel::openPrintPanel() {
    // Calculates first, so the rate is judged on the current values; when it is refused the
    // message is returned and the panel is not shown.
    calculate();
    if (auto why = rateErrorMessage())
        return why;
    showPrintPanel();
    return std::nullopt;
}

bool LoansModel::totalsAvailable() const {
    return !anyZero() && !rateRefused();
}

void LoansModel::toggleTotals() {
    l_.financeChargesShown = totalsShown() ? "UP" : "DOWN";
}

bool LoansModel::anyZero() const {
    return l_.principal == 0 || l_.period == 0 || l_.rate == 0 || l_.repayment == 0;
}

// Splits each repayment into capital and interest by formula instead of charging interest on a
// running balance. Callers rule out zero values first. With 10000 over 12 months at 1% a month the
// repayment is 888.49: month 1 repays 788.49 of capital and 100.00 of interest, month 12 repays
// 879.69 and 8.80.
void LoansModel::fillMonths() {
    const double p = l_.principal, n = l_.period;
    const double j = loans::monthlyRate(l_.rate);
    // The repayment is worked out again from principal, rate and period, so the months fit those
    // three whatever repayment the shared loan holds.
    const double r = loans::annuityRepayment(j, p, n);
    const int count = static_cast<int>(n);
    l_.months.assign(static_cast<std::size_t>(count), ScheduleLine{});
    double balance = p;
    for (int i = 1; i <= count; ++i) {
        ScheduleLine& m = l_.months[static_cast<std::size_t>(i - 1)];
        m.capital = r * std::pow(1 + j, -(n + 1 - i));
        m.interest = r - m.capital;
        // Rounding can take the last balance a hair below zero; the absolute value keeps a minus
        // sign out of the schedule.
        balance = std::fabs(balance - m.capital);
        m.balance = balance;
    }
}

bool LoansModel::monthlySchedule() {
    // On refusal the months already in the shared loan are left as they were, so the result must
    // be checked before they are read.
    if (anyZero() || l_.period < 0 || rateRefused())
        return false;
    fillMonths();
    return true;
}

// Adds the months up into years, so it rebuilds the months first. With needThirteenMonths the loan
// must run past one full year; otherwise one month is enough. A refused loan leaves both schedules
// untouched.
bool LoansModel::annualSchedule(bool needThirteenMonths) {
    if (l_.principal == 0 || l_.rate == 0 || l_.repayment == 0 || rateRefused())
        return false;
    if (needThirteenMonths ? l_.period < 13 : l_.period <= 0)
        return false;
    fillMonths();
    const int n = static_cast<int>(l_.period);
    l_.years.clear();
    l_.wholeYears = 0;
    double capitalSoFar = 0, interestSoFar = 0;
    // Only full years are taken here. For 30 months i is 12 and then 24, which gives two rows and
    // leaves six months for the part year below.
    for (int i = 12; i <= n; i += 12) {
        ScheduleLine year;
        for (int m = i - 11; m <= i; ++m) {
            year.capital += l_.months[static_cast<std::size_t>(m - 1)].capital;
            year.interest += l_.months[static_cast<std::size_t>(m - 1)].interest;
        }
        // Capital and interest are sums over the year, but the balance is the one after its
        // twelfth month.
        year.balance = l_.months[static_cast<std::size_t>(i - 1)].balance;
        l_.years.push_back(year);
        capitalSoFar += year.capital;
        interestSoFar += year.interest;
        l_.wholeYears = static_cast<std::int16_t>(i / 12);
    }
    if (n % 12 == 0) {
        l_.yearKind = 1;
        l_.yearRows = l_.wholeYears;
    } else {
        ScheduleLine part;
        // The part year is what remains after the full years, not a sum of its months. The capital
        // column therefore adds up to the principal, and the interest column to all repayments
        // less the principal. A loan under 12 months has this row alone.
        part.capital = l_.principal - capitalSoFar;
        part.interest = l_.repayment * l_.period - l_.principal - interestSoFar;
        part.balance = 0;
        l_.years.push_back(part);
        // Kind 2 marks a schedule ending in a part year, which counts as one more row: 30 months
        // give 3. Kind 1 has full years only.
        l_.yearKind = 2;
        l_.yearRows = static_cast<std::int16_t>(l_.wholeYears + 1);
    }
    return true;
}

std::array<const char*, 4> LoansModel::monthHeaders() {
    return {" Month   ", "Capital payment ", "Interest payment", "    Balance    "};
}

std::array<const char*, 4> LoansModel::yearHeaders() {
    return {" Year ", "Capital payments", "Interest payment", "    Balance      "};
}

std::string LoansModel::formatAmount(double v) {
    if (!std::isfinite(v))
        return "*";
    const DisplayDigits d = roundForDisplay(v, 2);
    std::string grouped;
    for (std::size_t i = 0; i < d.whole.size(); ++i) {
        // A space goes in wherever a multiple of three digits is still to come, so 1234567.5
        // becomes "1 234 567.50".
        if (i > 0 && (d.whole.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += d.whole[i];
    }
    // The sign depends on the rounded digits, so a tiny negative amount that rounds to nothing is
    // shown without a minus.
    const bool negative = v < 0 && (d.whole.size() > 0 || d.fraction != "00");
    return (negative ? "-" : "") + grouped + "." + d.fraction;
}

std::string LoansModel::formatNumber(int v) {
    return v == 0 ? std::string() : std::to_string(v);
}

void LoansModel::setIncludeSchedule(bool include) {
    include_ = include;
    // Turning the schedule on starts it by year, which is what kind 2 means in printout(); turning
    // it off leaves the kind alone.
    if (include)
        kind_ = 2;
}

std::optional<LoanPrintout> LoansModel::printTo(PrintTo destination) {
    calculate();
    // Checked before the destination is chosen, so a refused print does not change the shared
    // print settings.
    if (anyZero() || rateRefused())
        return std::nullopt;
    printChoice_.choose(s_, destination);
    return printout();
}

// Does not calculate, so the caller has to do that first, as printTo() does.
std::optional<LoanPrintout> LoansModel::printout() {
    if (anyZero() || rateRefused())
        return std::nullopt;
    const double p = l_.principal, n = l_.period, r = l_.repayment;
    ReportRow row = {
        {"Heading", sql::Value{l_.calculationMode}}, {"Num1", sql::Value{p}}, {"Num2", sql::Value{n}},
        {"Num3", sql::Value{l_.rate}},        {"Num4", sql::Value{r}},
    };
    if (totalsShown()) {
        row.push_back({"FinText1", sql::Value{std::string("Total Interest")}});
        row.push_back({"FinText1A", sql::Value{std::string(": R")}});
        row.push_back({"FinNum1", sql::Value{r * n - p}});
        row.push_back({"FinText2", sql::Value{std::string("Total Repayments")}});
        row.push_back({"FinNum2", sql::Value{r * n}});
    } else {
        // The same columns are filled with blanks and zeros when the totals are hidden, so the row
        // has the same shape either way.
        row.push_back({"FinText1", sql::Value{std::string()}});
        row.push_back({"FinText1A", sql::Value{std::string()}});
        row.push_back({"FinNum1", sql::Value{0.0}});
        row.push_back({"FinText2", sql::Value{std::string()}});
        row.push_back({"FinNum2", sql::Value{0.0}});
    }
    const Templates& t = kTemplates[static_cast<std::size_t>(mode())];
    // The picture first: it rebuilds the schedule arrays, which the schedule below rebuilds again.
    ChartData picture = loansChart(*this);
    LoanPrintout out;
    if (!include_) {
        out.loans = PrintJob{kLoansTable, {row}, t.plain, ""};
        out.loans.chart = std::move(picture);
        return out;
    }
    const bool byYear = kind_ == 2;
    row.push_back({"YearMon", sql::Value{std::string(byYear ? "Year" : "Month")}});
    const std::string title = std::string(byYear ? t.titleByYear : t.titleByMonth) + kPreviewSuffix;
    out.loans = PrintJob{kLoansTable, {row}, t.scheduled, title};
    // Copied here because the schedule job below needs the picture too and takes the original by
    // move.
    out.loans.chart = picture;

    if (byYear)
        annualSchedule(false);
    else
        fillMonths();
    const auto& lines = byYear ? l_.years : l_.months;
    PrintJob amort{kAmortTable, {}, t.scheduled, title};
    amort.chart = std::move(picture);
    amort.rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        amort.rows.push_back({{"Year", sql::Value{static_cast<std::int64_t>(i + 1)}},
                              {"Capital", sql::Value{lines[i].capital}},
                              {"Interest", sql::Value{lines[i].interest}},
                              {"Required", sql::Value{lines[i].balance}}});
    out.schedule = std::move(amort);
    return out;
}

} // namespace gx
