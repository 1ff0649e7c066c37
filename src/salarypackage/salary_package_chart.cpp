#include "salarypackage/salary_package_chart.h"

#include "salarypackage/salary_package.h"

namespace gx {

ChartData salaryPackageChart(const SalaryPackageModel& m) {
    ChartData out;
    const auto& r = m.results();
    const double ctc = r.costToCompany;
    if (m.lastCalculationRefused() || !(ctc > 0))
        return out;
    // The same terms, grouped, as calculate() adds up: the back-calculation builds the gross
    // salary from the net pay up and adds the employer's costs; the forward one takes the
    // deductions off the package for the net pay and adds the employer's costs on top.
    struct Part {
        const char* name;
        double amount;
    };
    std::vector<Part> parts;
    if (m.form().back()) {
        parts = {
            {"Net pay", m.target()},
            {"PAYE", r.taxDeduction},
            {"UIF", r.uifContribution + r.employerUifContribution},
            {"Skills levy", r.employerSkillsLevy},
            {"Medical aid", m.medical() + m.employerMedical() + m.medicalDeduction()},
            {"Retirement funds", m.employeeFundAmount() + m.employerFundAmount()},
            {"Car and travel", m.companyCarCost()},
            {"Other expenses", m.otherExpenses()},
        };
    } else {
        parts = {
            {"Net pay", r.grossSalary},
            {"PAYE", r.taxDeduction},
            {"UIF", r.uifContribution + r.employerUifContribution},
            {"Skills levy", r.employerSkillsLevy},
            {"Medical aid", m.medical() + m.employerMedical() + m.medicalDeduction()},
            {"Retirement funds", m.employeeFundAmount() + m.employerFundAmount()},
            {"Car and travel", m.companyCarCost()},
            {"Other expenses", m.otherExpenses() + m.otherFringeBenefits()},
        };
    }
    ChartPlot plot;
    plot.kind = ChartPlot::Kind::PartsBar;
    plot.title = "Cost to company " + chartAmount(ctc);
    plot.yTitle = "Rand";
    for (const auto& p : parts) {
        if (p.amount == 0)
            continue;
        plot.series.push_back(ChartSeries{p.name, {}, {p.amount}});
        plot.labels.push_back(std::string(p.name) + " " + chartAmount(p.amount) + " (" +
                              chartPercent(p.amount / ctc * 100) + ")");
    }
    out.title = yearTitle(m.form().caption, m.year());
    out.plots.push_back(std::move(plot));
    return out;
}

} // namespace gx
