// What the case tables cannot show: the window's state across presses (Setup, a second
// Calculate, the print panel), the settings store and the printout's row.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "salarypackage/salary_package.h"
#include "store/report_store.h"
#include "store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using gx::SalaryPackageModel;

// Every rate here is 1%, so expected figures can be worked by hand. The fund percentages are not
// set, so a test that needs a fund sets them itself. uifLimit is the salary above which the 1% UIF
// stops growing: 1% of 17712 is 177.12.
gx::Settings plainSettings() {
    gx::Settings s;
    s.employeeUIF = s.employerUIF = s.skillsLevy = 1;
    s.uifLimit = 17712;
    return s;
}

// shared must be declared before model: the model is built on it and still reads it later, since a
// test sets settingsStorePath after construction and setupOk() then saves there. loadWith() hands
// the settings over directly, so a test needs no store file unless it presses Setup OK.
struct Window {
    gx::SharedState shared;
    SalaryPackageModel model;
    explicit Window(const gx::SalaryPackageForm& form, gx::Settings s = plainSettings()) : model(shared, form) {
        model.loadWith(s);
    }
};

// The first two windows work from net to gross and refuse an excessive fund sum on Setup OK. The
// last two work from a package to net and accept such a sum.
const gx::SalaryPackageForm* const kAll[] = {&gx::kGrossupMonthly, &gx::kGrossupAnnual, &gx::kForwardMonthly,
                                             &gx::kForwardAnnual};

// The limit on the two percentages together is 27.5. The loop types 20 + 7.5 = 27.5, just at the
// limit, then 20 + 7.6 = 27.6, just over it, and in both cases the setters must leave the typed
// values alone. The second half follows one back window from an excessive stored sum through a
// refused and then an accepted Setup OK.
TEST(SalaryPackage, FundPercentagesAreKeptAsTypedAndCheckedOnSetupOkInTheBackWindows) {
    for (const auto* form : kAll) {
        SCOPED_TRACE(form->window);
        Window w(*form);
        w.model.setEmployeeFundPercent(20);
        w.model.setEmployerFundPercent(7.5);
        EXPECT_EQ(w.model.settings().pensionPercent, 20);
        EXPECT_EQ(w.model.settings().employerPensionPercent, 7.5);
        w.model.setEmployerFundPercent(7.6);
        EXPECT_EQ(w.model.settings().pensionPercent, 20);
        EXPECT_EQ(w.model.settings().employerPensionPercent, 7.6);
    }
    // Values loaded from the store (saved by a forward window) are not checked at load; Setup OK
    // checks them in a back window.
    gx::Settings high = plainSettings();
    high.pensionPercent = 20;
    high.employerPensionPercent = 10;
    Window back(gx::kGrossupMonthly, high);
    EXPECT_EQ(back.model.settings().pensionPercent, 20);
    // The process id keeps test runs going on at the same time out of each other's store.
    const fs::path dir = fs::temp_directory_path() / ("salpack-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    back.shared.settingsStorePath = (dir / "Settings.db").string();
    back.model.setTarget(10000);
    back.model.showSetupPanel();
    EXPECT_FALSE(back.model.mainButtonsEnabled());
    EXPECT_FALSE(back.model.printEnabled());
    // OK names the limit and keeps the panel open; nothing is saved.
    const auto refused = back.model.setupOk();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].text.find("27.5%"), std::string::npos);
    EXPECT_TRUE(back.model.setupPanelVisible());
    EXPECT_EQ(back.model.settings().pensionPercent, 20);
    // The user lowers the sum; OK then saves and calculates.
    back.model.setEmployeeFundPercent(0);
    back.model.setEmployerFundPercent(0);
    EXPECT_TRUE(back.model.setupOk().empty());
    EXPECT_FALSE(back.model.setupPanelVisible());
    EXPECT_TRUE(back.model.mainButtonsEnabled());
    // The values are read back from the file, not from the model, because the model would hold the
    // typed zeros even if nothing had been saved.
    const auto stored = gx::loadSettings(back.shared.settingsStorePath).settings;
    EXPECT_EQ(stored.pensionPercent, 0);
    EXPECT_EQ(stored.employerPensionPercent, 0);
    EXPECT_EQ(back.model.results().trialSalary, 10573); // Setup OK calculated
    fs::remove_all(dir);
}

// A stored factor of 0.5 is not the 20% choice, so that option must not appear selected, yet the
// calculation has to go on using 0.5 and not swap in one of the offered rates. The benefit is
// 200000 * 0.035 = 7000 for the month, and half of that is 3500.
TEST(SalaryPackage, AnOddStoredFactorStaysInUse) {
    gx::Settings s = plainSettings();
    s.travelInclusionRate = 0.5;
    s.companyCarInclusionRate = 0.5;
    Window w(gx::kForwardMonthly, s);
    EXPECT_FALSE(w.model.travelRate20Shown());
    w.model.setAge(40);
    w.model.setTarget(20000);
    w.model.setCompanyCar(200000);
    w.model.calculate();
    EXPECT_DOUBLE_EQ(w.model.results().carBenefit, 200000 * 0.035 * 0.5);
}

// Calculate writes the employee's fund amount back into the model, and the fringe test of the next
// press counts it. On the first press the amount is still zero, so 990000 fits under the 1000000
// required. That press writes back more than 10000, which takes the total past 1000000, so the
// same inputs are refused on the second press. Reordering the test and the write-back inside
// calculate() would change this result.
TEST(SalaryPackage, AnnualFringeTestUsesTheContributionsOfThePreviousCalculation) {
    gx::Settings s = plainSettings();
    s.pensionPercent = 7.5;
    Window w(gx::kGrossupAnnual, s);
    w.model.setAge(40);
    w.model.setTarget(1000000);
    w.model.setTravelAllowance(990000); // its taxed part needs a salary to pay the tax
    auto first = w.model.calculate();
    EXPECT_FALSE(first.refused);
    EXPECT_GT(w.model.employeeFundAmount(), 10000); // written back
    auto second = w.model.calculate();
    ASSERT_TRUE(second.refused);
    ASSERT_TRUE(second.message.has_value());
    EXPECT_EQ(second.message->text, gx::kFringeBenefitText);
    EXPECT_EQ(second.message->title, "Grossup 2025");
    EXPECT_TRUE(w.model.lastCalculationRefused());
}

// 20 + 20 = 40 is over the limit, but a forward window still calculates: it shows the warning and
// holds back Print. Changing the percentages to 5 + 5 = 10 is followed by another calculate(), and
// it is after that calculation that the warning is gone and Print is free again.
TEST(SalaryPackage, OverLimitBlocksPrintUntilACalculationWithinTheLimit) {
    gx::Settings s = plainSettings();
    s.pensionPercent = 20;
    s.employerPensionPercent = 20;
    Window w(gx::kForwardMonthly, s);
    w.model.setAge(40);
    w.model.setTarget(20000);
    w.model.calculate();
    EXPECT_TRUE(w.model.overLimitVisible());
    EXPECT_FALSE(w.model.printEnabled());
    w.model.setEmployeeFundPercent(5);
    w.model.setEmployerFundPercent(5);
    w.model.calculate();
    EXPECT_FALSE(w.model.overLimitVisible());
    EXPECT_TRUE(w.model.printEnabled());
}

// A car value with no cost to the employer counts as bought outright, so the whole 250000 is the
// once-off cost. A cost of 4000 removes the note.
TEST(SalaryPackage, OnceOffNoteOnlyForACarBoughtOutrightAndACalculationThatRan) {
    Window w(gx::kGrossupMonthly);
    w.model.setAge(40);
    w.model.setTarget(20000);
    w.model.setCompanyCar(250000);
    w.model.calculate();
    EXPECT_TRUE(w.model.onceOffVisible());
    EXPECT_EQ(w.model.results().onceOffCar, 250000);
    w.model.setCompanyCarCost(4000);
    w.model.calculate();
    EXPECT_FALSE(w.model.onceOffVisible());
    // Clearing the cost brings back the case that showed the note before, so its absence below can
    // come only from the refusal: a travel allowance of 30000 is more than the 20000 required.
    w.model.setCompanyCarCost(0);
    w.model.setTravelAllowance(30000); // refused: no note
    w.model.calculate();
    EXPECT_FALSE(w.model.onceOffVisible());
    EXPECT_EQ(w.model.results().onceOffCar, 0);
}

// Loading a second time must clear inputs as well as results. Otherwise a reopened window would
// begin with the former target, other expenses or salary.
TEST(SalaryPackage, LoadStartsFromZero) {
    Window w(gx::kGrossupMonthly);
    w.model.setAge(40);
    w.model.setTarget(10000);
    w.model.setOtherAmount(1, 150);
    w.model.calculate();
    w.model.loadWith(plainSettings());
    EXPECT_EQ(w.model.target(), 0);
    EXPECT_EQ(w.model.otherExpenses(), 0);
    EXPECT_EQ(w.model.results().grossSalary, 0);
    EXPECT_EQ(w.model.results().trialSalary, 0);
}

// Keeps the names in the order the row holds them, which the order check relies on. at(0) throws
// for a job without rows, so an unexpectedly empty job fails the test.
std::vector<std::string> columnsOf(const gx::PrintJob& job) {
    std::vector<std::string> names;
    for (const auto& [name, value] : job.rows.at(0))
        names.push_back(name);
    return names;
}

// Returns a reference into the job, so the job must outlive the result. For a missing column the
// failure is recorded and a static empty value is returned, since a reference to a local one would
// dangle.
const gx::sql::Value& valueOf(const gx::PrintJob& job, const std::string& column) {
    for (const auto& [name, value] : job.rows.at(0))
        if (name == column)
            return value;
    static const gx::sql::Value none{};
    ADD_FAILURE() << "no column " << column;
    return none;
}

TEST(SalaryPackage, PrintRowFollowsTheTableInOrder) {
    // The forward windows write every column: the row is the table, in the table's order.
    const auto* table = gx::findReportTable("SalPackage");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> schema;
    for (const auto& c : table->columns)
        schema.push_back(c.name);
    ASSERT_EQ(schema.size(), 55u);
    struct Expect {
        const gx::SalaryPackageForm* form;
        std::size_t columns;
        const char* title;
        const char* salaryLabel;
        const char* templateName;
    };
    // The column counts show how much of the table each window writes: both forward windows all
    // 55, the net-to-gross ones 51 and 54. The two forward template names differ in the case of
    // one letter, and the comparison is exact, so the spellings are not interchangeable.
    const Expect expects[] = {
        {&gx::kGrossupMonthly, 51, "Grossup Salary Package Calculation : Monthly", "Net monthly salary required",
         "Grossup.rpt"},
        {&gx::kGrossupAnnual, 54, "Grossup Salary Package Calculation : Annual", "Net annual salary required",
         "Grossup.rpt"},
        {&gx::kForwardMonthly, 55, "ZidurevAva Salary Package Calculation : Monthly", "Net monthly salary required",
         "FrwrdTax.rpt"},
        {&gx::kForwardAnnual, 55, "ZidurevAva Salary Package Calculation : Annual", "Net annual salary required",
         "Frwrdtax.rpt"},
    };
    for (const auto& e : expects) {
        SCOPED_TRACE(e.form->window);
        Window w(*e.form);
        w.model.setAge(40);
        w.model.setTarget(20000);
        // No calculate() comes before this, because print() does the calculation itself before it
        // opens the panel.
        w.model.print();
        EXPECT_TRUE(w.model.printPanelVisible());
        EXPECT_FALSE(w.model.mainButtonsEnabled());
        const auto job = w.model.viewReport();
        EXPECT_EQ(w.shared.printDestination, 0);
        EXPECT_EQ(job.table, "SalPackage");
        EXPECT_EQ(job.templateName, e.templateName);
        const auto names = columnsOf(job);
        EXPECT_EQ(names.size(), e.columns);
        // Whatever a window leaves out, the rest keep the table's order.
        std::size_t at = 0;
        // The position only moves forward through the schema, so columns may be skipped but not
        // swapped. With a schema A, B, C, a row A, C passes. A row C, A fails, because the search
        // for A starts at C and runs off the end.
        for (const auto& n : names) {
            while (at < schema.size() && schema[at] != n)
                ++at;
            EXPECT_LT(at, schema.size()) << n << " out of order";
        }
        EXPECT_EQ(std::get<std::string>(valueOf(job, "MonAnn")), e.title);
        EXPECT_EQ(std::get<std::string>(valueOf(job, "MonAnnSal")), e.salaryLabel);
        EXPECT_EQ(std::get<std::string>(valueOf(job, "RADirective")), e.form->beneficiaryCaption);
        // The same window then prints directly, and the shared destination changes from 0 for the
        // preview to 1 for the printer.
        w.model.printDirect();
        EXPECT_EQ(w.shared.printDestination, 1);
    }
}

// A package's cost to company is the package plus what the company pays beside it: the
// employer's UIF, the skills levy and the company car's cost to the employer. The employer's
// fund contribution is inside the package (it comes off the net salary), so it is counted once;
// the printout's row carries the same figure. The net-to-gross windows build the gross salary
// without it and add it to the cost to company, as before.
TEST(SalaryPackage, APackagesCostToCompanyCountsTheEmployerFundOnce) {
    struct Case {
        const char* name;
        const gx::SalaryPackageForm* form;
        double package, employeePercent, employerPercent, employerAmount, carCost;
        double costToCompany;
    };
    // In the first case the fund takes 1500 and 2000 from the package, leaving 16500. The charges
    // on top are 1% of 20000 and 1% of 16500, 200 + 165 = 365, giving 20365. Without a fund they
    // are 200 + 200 = 400. With 1000 typed they are 200 + 190 = 390. The car adds its 4500
    // unchanged, and the annual case is twelve times the first.
    const Case cases[] = {
        {"monthly, 7.5% and 10%", &gx::kForwardMonthly, 20000, 7.5, 10, 0, 0, 20365},
        {"monthly, no fund", &gx::kForwardMonthly, 20000, 0, 0, 0, 0, 20400},
        {"monthly, the employer's amount typed", &gx::kForwardMonthly, 20000, 0, 0, 1000, 0, 20390},
        {"monthly, with the car's cost", &gx::kForwardMonthly, 20000, 7.5, 10, 0, 4500, 24865},
        {"annual, 7.5% and 10%", &gx::kForwardAnnual, 240000, 7.5, 10, 0, 0, 244380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx::Settings s = plainSettings();
        // Raised to the monthly package, so that the UIF limit does not cut into the round figures
        // above.
        s.uifLimit = 20000;
        s.pensionPercent = c.employeePercent;
        s.employerPensionPercent = c.employerPercent;
        Window w(*c.form, s);
        w.model.setAge(40);
        w.model.setTarget(c.package);
        // Where a percentage is set, the zero passed here is replaced by the amount calculate()
        // derives from it. In the case without percentages the typed 1000 stands.
        w.model.setEmployerFundAmount(c.employerAmount);
        w.model.setCompanyCarCost(c.carCost);
        ASSERT_FALSE(w.model.calculate().refused);
        const auto& r = w.model.results();
        EXPECT_NEAR(r.costToCompany, c.costToCompany, 1e-6);
        EXPECT_NEAR(r.costToCompany,
                    c.package + r.employerUifContribution + r.employerSkillsLevy + w.model.companyCarCost(), 1e-6);
        // The employer's contribution still comes off the net salary.
        EXPECT_NEAR(r.grossSalary,
                    c.package - w.model.employeeFundAmount() - w.model.employerFundAmount() - r.uifContribution -
                        r.taxDeduction,
                    1e-6);
        // print() calculates again, this time with the fund amounts written back by the first run,
        // so the printed figure also shows that a repeat does not count them twice.
        w.model.print();
        const auto job = w.model.viewReport();
        EXPECT_NEAR(std::get<double>(valueOf(job, "TotCostComp")), c.costToCompany, 1e-6);
    }
    for (const auto* form : {&gx::kGrossupMonthly, &gx::kGrossupAnnual}) {
        SCOPED_TRACE(form->window);
        gx::Settings s = plainSettings();
        s.pensionPercent = 7.5;
        s.employerPensionPercent = 10;
        Window w(*form, s);
        w.model.setAge(40);
        // The annual target is twelve times the monthly one. The fund sum of 17.5% is within the
        // limit, so neither window has a reason to refuse.
        w.model.setTarget(form->annual() ? 120000 : 10000);
        ASSERT_FALSE(w.model.calculate().refused);
        const auto& r = w.model.results();
        ASSERT_GT(w.model.employerFundAmount(), 0);
        EXPECT_NEAR(r.costToCompany,
                    r.grossSalary + r.employerUifContribution + r.employerSkillsLevy + w.model.employerFundAmount(),
                    1e-6);
    }
}

// Items 0 and 2 have a description but no amount, and items 1 and 3 have an amount. An item is
// printed by its amount: without one, its text and its "R" stay empty as well.
TEST(SalaryPackage, PrintRowOtherExpensesAndOnceOffTexts) {
    Window w(gx::kGrossupMonthly);
    w.model.setAge(40);
    w.model.setTarget(20000);
    const char* texts[] = {"Typed but nothing", "Cellphone", "Also nothing", "Parking"};
    const double amounts[] = {0, 150, 0, 80};
    for (int i = 0; i < 4; ++i) {
        w.model.setOtherDescription(i, texts[i]);
        w.model.setOtherAmount(i, amounts[i]);
    }
    // setOtherAmount() fills this copy too, as item 1 shows with 150 in both columns, so the
    // overwrite has to come after the loop.
    w.model.setOtherAmountCC(3, 95); // the cost-to-company copy may be overwritten
    w.model.setCompanyCar(250000);
    w.model.print();
    auto job = w.model.viewReport();
    // Both helpers capture job by reference, so after the second print they read the new row
    // without being defined again.
    auto txt = [&](const std::string& c) { return std::get<std::string>(valueOf(job, c)); };
    auto num = [&](const std::string& c) { return std::get<double>(valueOf(job, c)); };
    EXPECT_EQ(txt("OEXPTXT"), "Other Expenses :");
    EXPECT_EQ(txt("ODedTxt0"), "");
    EXPECT_EQ(txt("ODedR0"), "");
    EXPECT_EQ(num("ODedNum0"), 0);
    EXPECT_EQ(txt("ODedTxt1"), "Cellphone");
    EXPECT_EQ(txt("ODedR1"), "R");
    EXPECT_EQ(num("ODedNum1"), 150);
    EXPECT_EQ(num("ODedNumCC1"), 150);
    EXPECT_EQ(txt("ODedTxt2"), "");
    EXPECT_EQ(txt("ODedTxt3"), "Parking");
    EXPECT_EQ(num("ODedNum3"), 80);
    EXPECT_EQ(num("ODedNumCC3"), 95);
    EXPECT_EQ(txt("PlusCompCar1"), "(plus a 'once-off' cost of R 250000");
    EXPECT_EQ(txt("PlusCompCar2"), "for the company car and this does not include fuel, maintenance etc).");

    // No other expenses: every item empty, even with descriptions typed.
    for (int i = 0; i < 4; ++i)
        w.model.setOtherAmount(i, 0);
    // The car keeps a value, so it is this cost of 3000 that must empty the two once-off texts.
    w.model.setCompanyCarCost(3000);
    w.model.setCompanyCar(250000.5);
    w.model.print();
    job = w.model.viewReport();
    EXPECT_EQ(txt("OEXPTXT"), "");
    EXPECT_EQ(txt("ODedTxt1"), "");
    EXPECT_EQ(num("ODedNum3"), 0);
    EXPECT_EQ(txt("PlusCompCar1"), "");
    EXPECT_EQ(txt("PlusCompCar2"), "");
}

} // namespace
