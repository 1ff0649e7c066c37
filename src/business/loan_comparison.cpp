/*
 * Works out the repayment, total interest and total paid for one amount at one rate over six fixed
 * terms, and turns them into a one-row print job with a chart. The amount and rate are kept in the
 * shared finance state, while the terms belong to the model. A setter only marks the terms stale;
 * calculate() refills them and clears the mark, and print() calculates for itself first.
 */
#include "business/loan_comparison.h"

#include "business/business_charts.h"
#include "business/loans_search.h"
#include "core/field_limits.h"

namespace gx {

const std::vector<FieldSpec>& LoanComparisonModel::fields() {
    static const std::vector<FieldSpec> f = {
        {.key = "amount", .control = "numBAmt", .kind = FieldKind::Decimal, .digits = 8, .decimals = 2,
         .max = 99999999.99},
        {.key = "rate", .control = "numIntRate", .kind = FieldKind::Decimal, .digits = 2, .decimals = 3, .max = 50},
    };
    return f;
}

Message LoanComparisonModel::rateTooHigh() {
    const FieldSpec& rate = fields()[1];
    return Message{"Incorrect Interest Rate!", "The maximum interest rate allowed is " + shortestText(rate.max) + "%",
                   Message::Icon::Error, rate.control};
}

LoanComparisonModel::LoanComparisonModel(SharedState& shared) : s_(shared) {
    for (int k = 0; k < kTermCount; ++k) {
        // The first term is 60 months, labelled "5 yrs.", and the last 360 months, labelled "30
        // yrs.".
        terms_[k].months = static_cast<std::int16_t>(60 * (k + 1));
        terms_[k].label = std::to_string(5 * (k + 1)) + " yrs.";
    }
}

void LoanComparisonModel::setAmount(double amount) {
    if (s_.finance.comparisonAmount != amount)
        stale_ = true;
    s_.finance.comparisonAmount = amount;
}

void LoanComparisonModel::setRate(double rate) {
    // The typed rate is narrowed before the comparison. A rate such as 10.1 has no exact float, so
    // comparing it as a double would mark the terms stale even when the same rate is typed again.
    if (s_.finance.comparisonRate != static_cast<float>(rate))
        stale_ = true;
    s_.finance.comparisonRate = static_cast<float>(rate);
}

double LoanComparisonModel::monthlyRepayment(double j, double amount, int n) {
    if (amount == 0 || j == 0)
        return 0;
    return loans::annuityRepayment(j, amount, n);
}

// At 12% a year j is 0.01, so 100000 over 60 months costs about 2224.44 a month, 133466.69 in
// total, of which 33466.69 is interest.
void LoanComparisonModel::calculate() {
    stale_ = false;
    // The rate is held in single precision and widened to double before the division.
    const double j = static_cast<double>(s_.finance.comparisonRate) / 12 / 100;
    const double P = s_.finance.comparisonAmount;
    for (auto& t : terms_) {
        const int n = t.months;
        t.repayment = monthlyRepayment(j, P, n);
        t.totalInterest = n * t.repayment - P;
        t.totalPaid = n * t.repayment;
        t.label = std::to_string(n / 12) + " yrs.";
    }
}

std::optional<PrintJob> LoanComparisonModel::print() {
    // The page shows the terms of the amount and rate beside them.
    calculate();
    // Written as "not above 0" so that a NaN is refused as well.
    if (!(s_.finance.comparisonAmount > 0) || !(s_.finance.comparisonRate > 0))
        return std::nullopt;
    ReportRow row = {
        {"PAmt", sql::Value{s_.finance.comparisonAmount}},
        {"IntRate", sql::Value{static_cast<double>(s_.finance.comparisonRate)}},
    };
    for (int k = 0; k < kTermCount; ++k) {
        // The report columns count from 1, MonRep1 to MonRep6, while the terms count from 0.
        const std::string n = std::to_string(k + 1);
        row.push_back({"MonRep" + n, sql::Value{terms_[k].repayment}});
        row.push_back({"IntPaid" + n, sql::Value{terms_[k].totalInterest}});
        row.push_back({"Total" + n, sql::Value{terms_[k].totalPaid}});
    }
    printPanel_.show();
    PrintJob job{kTable, {row}, kTemplate, kPreviewTitle};
    job.chart = loanComparisonChart(*this);
    return job;
}

} // namespace gx
