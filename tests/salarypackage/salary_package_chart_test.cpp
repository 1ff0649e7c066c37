// The salary package's picture: the parts are the model's terms and add up to its cost to
// company to the cent, in all four windows.
#include <gtest/gtest.h>

#include <cmath>

#include "salarypackage/salary_package.h"
#include "salarypackage/salary_package_chart.h"

namespace {

// The rows of kCases fill these fields by position, so adding or moving a field here means going
// through each row as well; shifted rand amounts would still compile.
struct Inputs {
    const char* name;
    double target, car, carCost, travel, medical, employerMedical, fringe, fundEmp, fundEr, medDeduct, other;
    int members;
};

const Inputs kCases[] = {
    {"salary only", 20000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"every part", 35000, 250000, 4500, 3000, 1800, 2200, 500, 0, 0, 300, 750, 3},
    {"funds typed", 52000.55, 0, 0, 0, 1200, 1200, 0, 2600, 3900, 0, 0, 2},
    {"large", 9999999, 0, 12000, 0, 8000, 9000, 1000, 0, 0, 0, 25000, 5},
};

const gx::SalaryPackageForm* const kForms[] = {&gx::kGrossupMonthly, &gx::kGrossupAnnual, &gx::kForwardMonthly,
                                               &gx::kForwardAnnual};

TEST(SalaryPackageChart, PartsAddUpToTheCostToCompanyToTheCent) {
    for (const auto* form : kForms) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(form->window) + ": " + c.name);
            gx::SharedState shared;
            gx::SalaryPackageModel m(shared, *form);
            gx::Settings s;
            s.employeeUIF = s.employerUIF = s.skillsLevy = 1;
            s.uifLimit = 17712;
            s.pensionPercent = 7.5;
            s.employerPensionPercent = 10;
            // The settings are handed over in memory, so no settings store is needed on disk. They
            // go in before the inputs are typed and Calculate runs.
            m.loadWith(s);
            m.setAge(40);
            m.setTarget(c.target);
            m.setCompanyCar(c.car);
            m.setCompanyCarCost(c.carCost);
            m.setTravelAllowance(c.travel);
            m.setMedical(c.medical);
            m.setEmployerMedical(c.employerMedical);
            m.setBeneficiaries(c.members);
            m.setOtherFringeBenefits(c.fringe);
            m.setEmployeeFundAmount(c.fundEmp);
            m.setEmployerFundAmount(c.fundEr);
            m.setMedicalDeduction(c.medDeduct);
            m.setOtherDescription(0, "Parking");
            m.setOtherAmount(0, c.other);
            const auto outcome = m.calculate();
            // A refused calculation has no picture, so the checks on plots[0] further down depend
            // on this one.
            ASSERT_FALSE(outcome.refused);
            const double ctc = m.results().costToCompany;
            // The cost to company divides each part below to give its share, so it has to be above
            // zero.
            ASSERT_GT(ctc, 0);
            const gx::ChartData chart = gx::salaryPackageChart(m);
            // An ASSERT, because plots[0] is read straight afterwards; the same goes for the label
            // count and the single value of each series, which are indexed in the loop.
            ASSERT_EQ(chart.plots.size(), 1u);
            const auto& plot = chart.plots[0];
            EXPECT_EQ(plot.kind, gx::ChartPlot::Kind::PartsBar);
            ASSERT_EQ(plot.labels.size(), plot.series.size());
            double total = 0;
            for (std::size_t i = 0; i < plot.series.size(); ++i) {
                ASSERT_EQ(plot.series[i].y.size(), 1u);
                total += plot.series[i].y[0];
                // Each part's label holds its rand figure and its share.
                EXPECT_NE(plot.labels[i].find(gx::chartAmount(plot.series[i].y[0])), std::string::npos);
                // The share is a part of the whole in per cent: 5000 out of 20000 has to appear as
                // chartPercent(25).
                EXPECT_NE(plot.labels[i].find(gx::chartPercent(plot.series[i].y[0] / ctc * 100)), std::string::npos);
            }
            // Half a cent either way: parts adding up to 25000.004 pass for a cost of 25000.00,
            // and 25000.006 fails.
            EXPECT_NEAR(total, ctc, 0.005);
            EXPECT_EQ(plot.series.front().name, "Net pay");
            // In a back window the net pay is the target typed. In a forward window the target is
            // the package, and the net pay is read from grossSalary.
            EXPECT_EQ(plot.series.front().y[0], form->back() ? m.target() : m.results().grossSalary);
        }
    }
}

// One model goes through all three states in order. The last check means something only because a
// picture was there before: it shows that a refusal takes the picture away.
TEST(SalaryPackageChart, NothingBeforeACalculationOrAfterARefusedOne) {
    gx::SharedState shared;
    gx::SalaryPackageModel m(shared, gx::kGrossupMonthly);
    m.loadWith(gx::Settings{});
    EXPECT_TRUE(gx::salaryPackageChart(m).empty());
    m.setTarget(20000);
    ASSERT_FALSE(m.calculate().refused);
    EXPECT_FALSE(gx::salaryPackageChart(m).empty());
    m.setTarget(0); // a zero target is refused silently
    ASSERT_TRUE(m.calculate().refused);
    EXPECT_TRUE(gx::salaryPackageChart(m).empty());
}

} // namespace
