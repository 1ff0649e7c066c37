// A result belongs to the inputs beside it, or it is not shown. Every payroll window: a changed
// input puts the results out of date until the next Calculate; Print calculates first and opens
// no panel when Calculate refuses; a printout is never taken from out-of-date results; a refused
// Calculate leaves no results to show or print.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "payroll/annual.h"
#include "payroll/daily.h"
#include "payroll/fortnightly_weekly.h"
#include "payroll/monthly.h"
#include "payroll/rozuzeze.h"
#include "store/settings_store.h"

namespace fs = std::filesystem;
using namespace gx;

namespace {

struct Kind {
    const char* name;
    std::function<std::unique_ptr<TaxWindowModel>(SharedState&)> make;
    // Puts the window's own inputs in a state its Calculate refuses (nullptr: it never refuses).
    std::function<void(TaxWindowModel&)> refuse;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"annual", [](SharedState& s) { return std::make_unique<AnnualModel>(s); }, nullptr},
        {"monthly", [](SharedState& s) { return std::make_unique<MonthlyModel>(s); },
         [](TaxWindowModel& m) {
             auto& mm = dynamic_cast<MonthlyModel&>(m);
             ASSERT_FALSE(mm.enterStartDate("01/03/2024"));
             ASSERT_FALSE(mm.enterEndDate("30/04/2024")); // another month: refused
         }},
        {"fortnightly",
         [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Fortnightly); },
         [](TaxWindowModel& m) { dynamic_cast<FortnightlyWeeklyModel&>(m).setThisDays(0); }},
        {"weekly", [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Weekly); },
         [](TaxWindowModel& m) { dynamic_cast<FortnightlyWeeklyModel&>(m).setThisDays(0); }},
        {"daily", [](SharedState& s) { return std::make_unique<DailyModel>(s); }, nullptr},
    };
    return k;
}

double column(const PrintJob& job, const std::string& name) {
    for (const auto& [c, v] : job.rows.at(0))
        if (c == name) {
            if (auto* d = std::get_if<double>(&v))
                return *d;
            if (auto* i = std::get_if<std::int64_t>(&v))
                return static_cast<double>(*i);
        }
    ADD_FAILURE() << "no column " << name;
    return -1;
}

double taxOf(const TaxWindowModel& m) {
    if (auto* a = dynamic_cast<const AnnualModel*>(&m))
        return a->results().taxLiability;
    return dynamic_cast<const PeriodicTaxWindow&>(m).results().taxLiability;
}

class StaleResults : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gx-stale-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        shared_.settingsStorePath = (dir_ / "Settings.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    SharedState shared_;
};

TEST_F(StaleResults, AChangedInputPutsTheResultsOutOfDateUntilCalculate) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto m = k.make(shared_);
        m->load();
        m->setAge(40);
        m->setSalary(30000);
        ASSERT_FALSE(m->calculate());
        EXPECT_FALSE(m->resultsStale());
        // The same value again (an edit left unchanged) is no change.
        m->setSalary(30000);
        EXPECT_FALSE(m->resultsStale());

        const std::vector<std::pair<const char*, std::function<void(TaxWindowModel&)>>> changes = {
            {"salary", [](TaxWindowModel& w) { w.setSalary(50000); }},
            {"age", [](TaxWindowModel& w) { w.setAge(70); }},
            {"bonus", [](TaxWindowModel& w) { w.setBonus(1000); }},
            {"employee fund", [](TaxWindowModel& w) { w.setEmployeeFund(500); }},
            {"Setup: skills levy", [](TaxWindowModel& w) { w.setSkillLevy(2); }},
            {"Setup: inclusion rate", [](TaxWindowModel& w) { w.chooseRate20(); }},
        };
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(what);
            ASSERT_FALSE(m->calculate());
            change(*m);
            EXPECT_TRUE(m->resultsStale());
            // Out-of-date results are not printed.
            EXPECT_TRUE(m->viewReport().table.empty());
            ASSERT_FALSE(m->calculate());
            EXPECT_FALSE(m->resultsStale());
        }
    }
}

TEST_F(StaleResults, PrintCalculatesFirstSoThePageMatchesItsInputs) {
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto m = k.make(shared_);
        m->load();
        // The annual window takes a year's salary.
        const double scale = dynamic_cast<AnnualModel*>(m.get()) ? 12 : 1;
        m->setAge(40);
        m->setSalary(30000 * scale);
        ASSERT_FALSE(m->calculate());
        const double taxOn30000 = taxOf(*m);
        m->setSalary(50000 * scale);
        EXPECT_FALSE(m->openPrintPanel());
        EXPECT_TRUE(m->printPanelVisible());
        EXPECT_FALSE(m->resultsStale());
        const PrintJob job = m->viewReport();
        ASSERT_EQ(job.rows.size(), 1u);
        EXPECT_EQ(column(job, "SalNum"), 50000 * scale);
        EXPECT_EQ(column(job, "Taxliabilitynum"), taxOf(*m));
        EXPECT_GT(taxOf(*m), taxOn30000);
    }
}

TEST_F(StaleResults, ARefusedCalculateLeavesNothingToShowOrPrint) {
    for (const auto& k : kinds()) {
        if (!k.refuse)
            continue;
        SCOPED_TRACE(k.name);
        auto m = k.make(shared_);
        m->load();
        m->setSalary(30000);
        ASSERT_FALSE(m->calculate());
        k.refuse(*m);
        ASSERT_TRUE(m->calculate().has_value());
        EXPECT_TRUE(m->resultsStale());
        EXPECT_TRUE(m->viewReport().table.empty());
        EXPECT_TRUE(m->printDirect().table.empty());
        // Print: the refusal again, and no panel.
        const auto refusal = m->openPrintPanel();
        ASSERT_TRUE(refusal.has_value());
        EXPECT_FALSE(refusal->title.empty());
        EXPECT_FALSE(m->printPanelVisible());
    }
}

// RozuzEze recalculates when it becomes the active window, but an income of 0 has no tax to
// break down: opened on it, or left at it by another calculator, the window shows its results
// blank (no "average rate" of 18% on nothing) until a Calculate asks for them.
TEST(RozuzEzeActivation, AnIncomeOfZeroShowsNothingUntilACalculate) {
    struct Case {
        const char* name;
        std::function<void(SharedState&, RozuzEzeModel&)> before; // then the window is activated
        bool shown;
    };
    const Case cases[] = {
        {"opened empty", [](SharedState&, RozuzEzeModel&) {}, false},
        {"opened on another calculator's income",
         [](SharedState& s, RozuzEzeModel&) { s.tax.taxableIncome = 237100; }, true},
        {"worked out, then another calculator leaves 0",
         [](SharedState& s, RozuzEzeModel& m) {
             m.setTaxableIncome(370500);
             m.calculate();
             s.tax.taxableIncome = 0;
         },
         false},
        {"a Calculate on 0, activated again",
         [](SharedState&, RozuzEzeModel& m) {
             m.activated();
             m.calculate();
         },
         true},
        {"0 typed after a Calculate",
         [](SharedState&, RozuzEzeModel& m) {
             m.setTaxableIncome(90000);
             m.calculate();
             m.setTaxableIncome(0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedState shared;
        RozuzEzeModel m(shared);
        c.before(shared, m);
        m.activated();
        EXPECT_EQ(m.resultsStale(), !c.shown);
        m.showPrintPanel();
        EXPECT_EQ(m.viewReport().table.empty(), !c.shown);
        if (!c.shown) {
            // A Calculate shows the breakdown of 0: the first band's rate, no tax.
            m.calculate();
            EXPECT_FALSE(m.resultsStale());
            EXPECT_EQ(m.display().averageRateBefore, 18);
            EXPECT_EQ(m.display().totalTax, 0);
            m.activated();
            EXPECT_FALSE(m.resultsStale());
        }
    }
}

} // namespace
