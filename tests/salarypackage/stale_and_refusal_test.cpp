// The salary-package windows never show or print a figure of other inputs: a changed input puts
// the results out of date until Calculate, a refused Calculate leaves them empty and Print then
// opens no panel; and the fund percentages are checked on Setup OK, never cleared mid-typing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "salarypackage/salary_package.h"
#include "store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using gx::SalaryPackageModel;

// Leaves the fund percentages unset, so the tests below start without a fund unless they load or
// type one.
gx::Settings plainSettings() {
    gx::Settings s;
    s.employeeUIF = s.employerUIF = s.skillsLevy = 1;
    s.uifLimit = 17712;
    return s;
}

const gx::SalaryPackageForm* const kAll[] = {&gx::kGrossupMonthly, &gx::kGrossupAnnual, &gx::kForwardMonthly,
                                             &gx::kForwardAnnual};

// A folder of its own for each process and test. It must be created inside a running test, because
// the name comes from current_test_info(), which is null elsewhere. The destructor uses the
// error_code form of remove_all, so a failed clean-up does not throw.
struct Folder {
    fs::path path = fs::temp_directory_path() /
                    ("gx-salpack-stale-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Only a real change counts: setting 30000 over 30000 keeps the results, while 50000 puts them out
// of date. A rate from the Setup panel, here the skills levy, counts as an input too. While the
// results are stale, viewReport() hands back a job with an empty table name, which stands for
// nothing to print.
TEST(SalaryPackageStale, AChangedInputPutsTheResultsOutOfDateUntilCalculate) {
    for (const auto* form : kAll) {
        SCOPED_TRACE(form->window);
        gx::SharedState shared;
        SalaryPackageModel m(shared, *form);
        m.loadWith(plainSettings());
        m.setAge(40);
        m.setTarget(30000);
        ASSERT_FALSE(m.calculate().refused);
        EXPECT_FALSE(m.resultsStale());
        m.setTarget(30000); // left unchanged
        EXPECT_FALSE(m.resultsStale());
        m.setTarget(50000);
        EXPECT_TRUE(m.resultsStale());
        EXPECT_TRUE(m.viewReport().table.empty());
        ASSERT_FALSE(m.calculate().refused);
        EXPECT_FALSE(m.resultsStale());
        m.setSkillLevy(2);
        EXPECT_TRUE(m.resultsStale());
        // Print calculates first: the page is the one of the inputs beside it.
        EXPECT_FALSE(m.print().refused);
        EXPECT_TRUE(m.printPanelVisible());
        EXPECT_FALSE(m.resultsStale());
        EXPECT_FALSE(m.viewReport().table.empty());
    }
}

// Net to gross with the employee fund at 100 % (as the package-to-net Setup can store it).
TEST(SalaryPackageRefusal, ARefusedCalculateLeavesNoFiguresAndPrintsNothing) {
    for (const auto* form : {&gx::kGrossupMonthly, &gx::kGrossupAnnual}) {
        SCOPED_TRACE(form->window);
        gx::Settings s = plainSettings();
        s.pensionPercent = 100;
        gx::SharedState shared;
        SalaryPackageModel m(shared, *form);
        m.loadWith(s);
        m.setAge(40);
        m.setTarget(25000);
        const auto out = m.calculate();
        ASSERT_TRUE(out.refused);
        ASSERT_TRUE(out.message.has_value());
        EXPECT_TRUE(m.resultsStale());
        EXPECT_EQ(m.results().grossSalary, 0);
        EXPECT_EQ(m.results().costToCompany, 0);
        EXPECT_EQ(m.results().taxDeduction, 0);
        // print() runs the calculation again and meets the same refusal, so the panel stays shut
        // and both ways of printing give an empty job.
        const auto printed = m.print();
        EXPECT_TRUE(printed.refused);
        EXPECT_FALSE(m.printPanelVisible());
        EXPECT_TRUE(m.viewReport().table.empty());
        EXPECT_TRUE(m.printDirect().table.empty());
    }
}

TEST(SalaryPackageSetup, FundLimitCheckedOnOkWithAMessageNeverMidTyping) {
    struct Case {
        double employee, employer;
        bool refused;
    };
    // The sums are 30, 27.5, 100 and 27.6. Exactly 27.5 is allowed, and the last case goes over it
    // through the employer's share alone.
    const Case cases[] = {{20, 10, true}, {20, 7.5, false}, {100, 0, true}, {0, 27.6, true}};
    for (const auto& c : cases) {
        for (const auto* form : kAll) {
            SCOPED_TRACE(std::string(form->window) + " " + std::to_string(c.employee) + "+" +
                         std::to_string(c.employer));
            // Destroyed at the end of each pass, so the next pass finds no store left over even
            // though the folder name is the same.
            Folder folder;
            gx::SharedState shared;
            shared.settingsStorePath = (folder.path / "Settings.db").string();
            SalaryPackageModel m(shared, *form);
            m.loadWith(plainSettings());
            m.setTarget(10000);
            m.showSetupPanel();
            m.setEmployeeFundPercent(c.employee);
            m.setEmployerFundPercent(c.employer);
            // Typing never clears a field.
            EXPECT_EQ(m.settings().pensionPercent, c.employee);
            EXPECT_EQ(m.settings().employerPensionPercent, c.employer);
            const auto messages = m.setupOk();
            if (form->back() && c.refused) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_NE(messages[0].text.find("27.5"), std::string::npos) << messages[0].text;
                EXPECT_TRUE(m.setupPanelVisible());
                EXPECT_EQ(m.settings().pensionPercent, c.employee);
                // Nothing was saved, so reading the store gives 0 and not the percentage still
                // typed in the model.
                EXPECT_EQ(gx::loadSettings(shared.settingsStorePath).settings.pensionPercent, 0);
            } else {
                EXPECT_TRUE(messages.empty());
                EXPECT_FALSE(m.setupPanelVisible());
                // A forward window saves whatever was typed, even 100, which is how such a value
                // can reach a net-to-gross window later.
                EXPECT_EQ(gx::loadSettings(shared.settingsStorePath).settings.pensionPercent, c.employee);
            }
        }
    }
}

} // namespace
