/*
 * Turns the figures of the loan, loan buster, loan comparison and inflation models into titled
 * plots. Each builder tests its model's figures first, then fills the series and moves the
 * finished plots into the result. loansChart has its model rebuild the schedule before reading it,
 * so it needs a model it may change; the others take a const model and draw what it holds.
 * loanBusterChart works its curves out again through balanceLine, while the others copy the
 * model's own values.
 */
#include "business/business_charts.h"

#include <cmath>
#include <string>

#include "business/inflation.h"
#include "business/loan_buster.h"
#include "business/loan_comparison.h"
#include "business/loans.h"
#include "business/loans_search.h"

namespace gx {

namespace {

constexpr const char* kBalance = "Balance";

// The balance of a loan of p at `rate` per cent a year repaid by r a month, for `months` months.
// The last month clears what is left, as the search that found the period made sure it does.
ChartSeries balanceLine(std::string name, double p, double rate, double r, int months) {
    ChartSeries s{std::move(name), {}, {}};
    // One point for month 0 and one for each month after it. The count must not be negative, as
    // the cast would turn it into a huge size.
    s.x.reserve(static_cast<std::size_t>(months) + 1);
    s.y.reserve(static_cast<std::size_t>(months) + 1);
    const double j = loans::monthlyRate(rate);
    double balance = p;
    s.x.push_back(0);
    s.y.push_back(balance);
    for (int m = 1; m <= months; ++m) {
        // Interest is added before the repayment comes off: 1000 at a monthly 0.01 with 100 repaid
        // gives 1010 - 100 = 910. The last month is set to 0 whatever the sum would leave, so the
        // line always ends on the axis.
        balance = m == months ? 0 : balance * (1 + j) - r;
        // A repayment above what is owed would take the line below 0 before the last month; once
        // at 0 it stays there, as each later month is cut back again.
        if (balance < 0)
            balance = 0;
        s.x.push_back(m);
        s.y.push_back(balance);
    }
    return s;
}

} // namespace

ChartData loansChart(LoansModel& model) {
    ChartData out;
    // Written as !(x > 0) so that a NaN is refused along with 0 and negatives. annualSchedule
    // comes last because it does work: it runs only once the values have passed, and it must run
    // before months() and years() are read below.
    if (model.rateError() || !(model.principal() > 0) || !(model.period() > 0) || !(model.rate() > 0) ||
        !(model.repayment() > 0) || !model.annualSchedule(false))
        return out;
    out.title = "Loan of " + chartAmount(model.principal()) + " over " + LoansModel::formatNumber(static_cast<int>(model.period())) +
                " months at " + chartRate(model.rate());

    ChartPlot balance;
    balance.kind = ChartPlot::Kind::Lines;
    balance.title = "Balance";
    balance.xTitle = "Month";
    balance.yTitle = "Rand";
    ChartSeries line{kBalance, {}, {}};
    const auto& months = model.months();
    line.x.reserve(months.size() + 1);
    line.y.reserve(months.size() + 1);
    // Schedule entry i is drawn at month i + 1, so the starting principal is put in by hand as
    // month 0.
    line.x.push_back(0);
    line.y.push_back(model.principal());
    for (std::size_t i = 0; i < months.size(); ++i) {
        line.x.push_back(static_cast<double>(i + 1));
        line.y.push_back(months[i].balance);
    }
    balance.series.push_back(std::move(line));

    ChartPlot yearly;
    yearly.kind = ChartPlot::Kind::StackedBars;
    yearly.title = "Capital and interest paid each year";
    yearly.xTitle = "Year";
    yearly.yTitle = "Rand";
    ChartSeries capital{"Capital", {}, {}}, interest{"Interest", {}, {}};
    const auto& years = model.years();
    // The bars are placed by category and not by x, so each pass adds one label, one capital and
    // one interest figure to keep the three lists in step.
    for (std::size_t i = 0; i < years.size(); ++i) {
        yearly.categories.push_back(std::to_string(i + 1));
        capital.y.push_back(years[i].capital);
        interest.y.push_back(years[i].interest);
    }
    yearly.series = {std::move(capital), std::move(interest)};
    yearly.notes = {"Total interest " + chartAmount(model.totalInterest()) + ", total repayments " +
                    chartAmount(model.totalRepayments())};

    out.plots = {std::move(balance), std::move(yearly)};
    return out;
}

ChartData loanBusterChart(const LoanBusterModel& model) {
    ChartData out;
    const auto& d = model.display();
    // Both periods are cut to whole months before they are tested, so a fraction of a month counts
    // as 0 and is refused, and balanceLine gets a count of at least 1.
    const int agreed = static_cast<int>(model.period());
    const int shorter = static_cast<int>(d.newPeriod);
    if (!(d.principal > 0) || agreed <= 0 || shorter <= 0 || !(d.repayment > 0) || !(d.newRepayment > 0) ||
        !(d.rate > 0))
        return out;
    out.title = "Loan buster: " + chartAmount(d.principal) + " at " + chartRate(d.rate);
    ChartPlot plot;
    plot.kind = ChartPlot::Kind::Lines;
    plot.title = "Balance";
    plot.xTitle = "Month";
    plot.yTitle = "Rand";
    // Both lines share the principal and the rate and differ in repayment and length, so the
    // second reaches 0 at its own, different month when the periods differ.
    plot.series.push_back(balanceLine("As agreed (" + chartAmount(d.repayment) + " a month)", d.principal, d.rate,
                                      d.repayment, agreed));
    plot.series.push_back(balanceLine("With the extra payment (" + chartAmount(d.newRepayment) + " a month)",
                                      d.principal, d.rate, d.newRepayment, shorter));
    plot.notes = {"Months saved: " + std::to_string(agreed - shorter),
                  "Interest saved: " + chartAmount(d.totalInterest - d.newTotalInterest)};
    out.plots.push_back(std::move(plot));
    return out;
}

ChartData loanComparisonChart(const LoanComparisonModel& model) {
    ChartData out;
    const auto& terms = model.terms();
    // One term with a repayment is enough to draw the chart; a term without one still gets its
    // label and its bar.
    bool any = false;
    for (const auto& t : terms)
        any = any || t.repayment > 0;
    if (!any || !(model.amount() > 0) || !(model.rate() > 0))
        return out;
    out.title = "Bond of " + chartAmount(model.amount()) + " at " + chartRate(model.rate());
    ChartPlot repayment, interest;
    repayment.kind = interest.kind = ChartPlot::Kind::Bars;
    repayment.title = "Monthly repayment";
    interest.title = "Total interest";
    repayment.xTitle = interest.xTitle = "Term";
    repayment.yTitle = interest.yTitle = "Rand";
    ChartSeries r{"Monthly repayment", {}, {}}, i{"Total interest", {}, {}};
    // Both plots take the same labels in the same order, as value n of a series belongs to
    // category n.
    for (const auto& t : terms) {
        repayment.categories.push_back(t.label);
        interest.categories.push_back(t.label);
        r.y.push_back(t.repayment);
        i.y.push_back(t.totalInterest);
    }
    repayment.series.push_back(std::move(r));
    interest.series.push_back(std::move(i));
    out.plots = {std::move(repayment), std::move(interest)};
    return out;
}

ChartData inflationChart(const InflationModel& model) {
    ChartData out;
    const auto& v = model.values();
    const auto& costs = model.costByYear();
    // The list of costs is empty until the model has calculated. Refusing it here also keeps
    // costs.size() - 1 in the note from wrapping round.
    if (v.futureCost == 0 || model.tooLarge() || costs.empty())
        return out;
    out.title = "Cost of " + chartAmount(v.presentCost) + " at " + chartRate(v.rate) + " a year";
    ChartPlot plot;
    plot.kind = ChartPlot::Kind::Lines;
    plot.title = "Cost year by year";
    plot.xTitle = "Year";
    plot.yTitle = "Rand";
    ChartSeries s{"Cost", {}, {}};
    for (std::size_t i = 0; i < costs.size(); ++i) {
        // The index is the year itself, since entry 0 is today's cost; 11 entries therefore read
        // as "After 10 years" in the note.
        s.x.push_back(static_cast<double>(i));
        s.y.push_back(costs[i]);
    }
    plot.series.push_back(std::move(s));
    plot.notes = {"After " + std::to_string(costs.size() - 1) + " years: " + chartAmount(v.futureCost) +
                  "; it will then buy what " + chartAmount(v.buyingPower) + " buys today"};
    out.plots.push_back(std::move(plot));
    return out;
}

} // namespace gx
