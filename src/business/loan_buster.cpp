#include "business/loan_buster.h"

#include "business/business_charts.h"

#include "business/loans.h"
#include "business/loans_search.h"
#include "taxengine/rounding.h"

namespace gx {

const std::vector<FieldSpec>& LoanBusterModel::fields() {
    // The loan's three edits are the loans window's; the extra payment is as wide as a repayment.
    static const std::vector<FieldSpec> f = [] {
        FieldSpec extra = LoansModel::field(LoansModel::Repayment);
        extra.key = "extra";
        extra.control = "numXtraPay";
        return std::vector<FieldSpec>{LoansModel::field(LoansModel::Principal),
                                      LoansModel::field(LoansModel::Period),
                                      LoansModel::field(LoansModel::InterestRate), extra};
    }();
    return f;
}

void LoanBusterModel::setPeriod(double v) {
    change(period_, static_cast<std::int16_t>(roundHalfEven(v)));
}

void LoanBusterModel::solveRepayment(double months) {
    const double p = l_.busterPrincipal;
    const double rate = l_.busterRate;
    l_.repayment =
        p != 0 && months != 0 && rate != 0 ? loans::annuityRepayment(loans::monthlyRate(rate), p, months) : 0;
}

double LoanBusterModel::principalRepaid(double months) const {
    const double rate = l_.busterRate;
    const double r = l_.repayment;
    return rate != 0 && months != 0 && r != 0 ? loans::annuityPrincipal(loans::monthlyRate(rate), r, months)
                                              : 0;
}

void LoanBusterModel::solvePeriod() {
    const double p = l_.busterPrincipal;
    if (p != 0 && l_.busterRate != 0 && l_.repayment != 0)
        l_.savedPrincipal = p;
    const auto found = loans::periodSearch(p, l_.busterRate, l_.repayment);
    working_ = found.period;
    l_.repayment = found.repayment;
}

void LoanBusterModel::calculate() {
    const double p = l_.busterPrincipal;
    const double n = period_;
    double x = l_.busterExtra;
    const double typedExtra = x;
    note_.clear();
    stale_ = false;

    working_ = n;
    solveRepayment(n);
    const double r0 = l_.repayment;
    d_.repayment = r0;
    d_.totalRepayments = r0 * n;
    d_.totalInterest = r0 * n - p;
    if (d_.totalRepayments < 0)
        d_.totalRepayments = 0;
    if (d_.totalInterest < 0)
        d_.totalInterest = 0;

    if (10 * r0 >= x) {
        // The search starts a cent below the extra, so that an extra that fits a whole number
        // of months exactly comes back as typed. An extra below a cent cannot be typed: it is
        // what a one-month loan left as the extra it needed, and starting below the agreed
        // repayment with it would make the loan with the extra payment run longer than agreed.
        x = x - 0.01;
        if (l_.busterExtra > 0 && x < 0)
            x = 0;
        l_.repayment = r0 + x;
        solvePeriod();
        x = l_.busterExtra != 0 ? l_.repayment - r0 : 0;
        d_.newRepayment = l_.repayment;
        d_.newPeriod = working_;
        d_.newTotalRepayments = d_.newRepayment * d_.newPeriod;
        d_.newTotalInterest = d_.newRepayment * d_.newPeriod - p;
        if (d_.newTotalRepayments < 0)
            d_.newTotalRepayments = 0;
        if (d_.newTotalInterest < 0)
            d_.newTotalInterest = 0;
        d_.totalSaving = n * r0 - d_.newPeriod * d_.newRepayment;
        if (x == 0) {
            // Without an extra payment the right column is the loan as agreed. The search finds
            // the agreed period again unless it is 600 months (it then runs past 600) or the
            // loan is missing a value; the agreed repayment is shown in those cases too.
            if (d_.newPeriod != n || d_.newPeriod == 0)
                d_.newRepayment = r0;
            d_.newPeriod = n;
            d_.newTotalInterest = d_.totalInterest;
            d_.newTotalRepayments = d_.totalRepayments;
            d_.totalSaving = 0;
        }
    }
    // The search starts a cent below the repayment; on a loan with nothing to repay that would
    // leave a repayment of -0.01 for the loans window, which shares it.
    if (l_.repayment < 0)
        l_.repayment = 0;
    if (d_.newRepayment < 0)
        d_.newRepayment = 0;
    if (x < 0)
        x = 0;
    d_.principal = p;
    d_.rate = l_.busterRate;
    // The extra field shows the extra actually needed, and so holds it from now on; the note
    // says so whenever that is not the amount typed.
    if (typedExtra > 0 && LoansModel::formatAmount(x) != LoansModel::formatAmount(typedExtra))
        note_ = extraNoteText(typedExtra, x, d_.newPeriod);
    l_.busterExtra = x;
}

std::string LoanBusterModel::extraNoteText(double typed, double needed, double months) {
    return "The extra payment typed, " + LoansModel::noteAmount(typed) + ", was adjusted to " +
           LoansModel::noteAmount(needed) +
           (needed == 0 ? ": the loan is repaid in one month as agreed, so no extra payment can shorten it."
                        : ": the extra payment that repays the loan in a whole number of months (" +
                              std::to_string(static_cast<long long>(months)) + ").");
}

std::string LoanBusterModel::longestNote() {
    const double most = fields().at(3).max;
    const std::string shortened = extraNoteText(most, most, LoansModel::field(LoansModel::Period).max);
    const std::string none = extraNoteText(most, 0, 0);
    return shortened.size() >= none.size() ? shortened : none;
}

std::optional<PrintJob> LoanBusterModel::print() {
    if (!(l_.busterPrincipal > 0))
        return std::nullopt;
    // The page shows the figures of the values beside them.
    if (stale_)
        calculate();
    ReportRow row = {
        {"PAmt", sql::Value{d_.principal}},
        {"Period", sql::Value{static_cast<std::int64_t>(period_)}},
        {"IntRate", sql::Value{static_cast<double>(d_.rate)}},
        {"MonRep", sql::Value{d_.repayment}},
        {"TotIntPaid", sql::Value{d_.totalInterest}},
        {"TotRep", sql::Value{d_.totalRepayments}},
        {"XtraPay", sql::Value{l_.busterExtra}},
        {"Xper", sql::Value{static_cast<std::int64_t>(d_.newPeriod)}},
        {"XMonRep", sql::Value{d_.newRepayment}},
        {"XTotIntPaid", sql::Value{d_.newTotalInterest}},
        {"XTotRep", sql::Value{d_.newTotalRepayments}},
        {"XTotSavings", sql::Value{d_.totalSaving}},
    };
    printChoice_.show();
    PrintJob job{kTable, {row}, kTemplate, kPreviewTitle};
    job.chart = loanBusterChart(*this);
    return job;
}

} // namespace gx
