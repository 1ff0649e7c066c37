// What the five tax windows share: the Setup panel on Settings.db, the inclusion-rate options,
// the print panel and the name box. Every check runs against each of the five models.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "payroll/annual.h"
#include "payroll/daily.h"
#include "payroll/fortnightly_weekly.h"
#include "payroll/monthly.h"
#include "calc/calculator_io.h"
#include "store/settings_store.h"

namespace fs = std::filesystem;
using namespace gx;

namespace {

// Pairs a label for failure traces with a factory that builds one window model on a given
// SharedState. The tests that loop over these pairs make a fresh model per window, but the
// settings path and the print destination sit in the SharedState and last for the whole loop. What
// one window stores is therefore what the next one finds, unless the test puts it back.
struct Window {
    const char* name;
    std::function<std::unique_ptr<TaxWindowModel>(SharedState&)> make;
};

// Five entries cover four model classes: fortnightly and weekly are one class, told apart by its
// PayPeriod argument. The static list is built on the first call and handed out by reference, so
// the loops don't copy it.
const std::vector<Window>& windows() {
    static const std::vector<Window> w = {
        {"annual", [](SharedState& s) { return std::make_unique<AnnualModel>(s); }},
        {"monthly", [](SharedState& s) { return std::make_unique<MonthlyModel>(s); }},
        {"fortnightly",
         [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Fortnightly); }},
        {"weekly",
         [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Weekly); }},
        {"daily", [](SharedState& s) { return std::make_unique<DailyModel>(s); }},
    };
    return w;
}

// The taxable travel allowance a window works with, read back through its results: the travel
// allowance is the only income, so the rate shows in the deduction base of a full contribution.
double taxedTravel(TaxWindowModel& m) {
    // No other income is cleared here, so the model passed in must not have a salary or bonus set:
    // it would enter the deduction base and the result would no longer be the rate alone.
    m.setTravelAllowance(1000);
    m.setEmployerFund(0);
    m.setEmployeeFund(1000000); // far above 27.5 % of the base: the deduction is 0.275 x base
    EXPECT_FALSE(m.calculate());
    double drf = 0;
    // The annual model and the periodic windows are cast to separately to reach their results. The
    // reference cast in the else branch throws std::bad_cast for a model that is neither, where a
    // pointer cast would give null.
    if (auto* a = dynamic_cast<AnnualModel*>(&m))
        drf = a->results().fundDeduction;
    else
        drf = dynamic_cast<PeriodicTaxWindow&>(m).results().fundDeduction;
    // Undoes both factors. At a rate of 0.5 the base is 500 and the deduction 137.50; 137.50 /
    // 0.275 / 1000 gives 0.5 again. The divisions are in floating point, so callers compare with a
    // tolerance.
    return drf / 0.275 / 1000;
}

// Gives each test its own folder with a Settings.db filled from stored_, and a SharedState that
// points at it. stored_ stays unchanged as the reference copy: tests alter a copy of it, reset the
// file from it, or compare the file with it.
class TaxWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's folders.
        dir_ = fs::temp_directory_path() / ("gx-taxwin-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left. A missing folder is
        // not an error for remove_all.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        shared_.settingsStorePath = (dir_ / "Settings.db").string();
        // A store whose every column holds a value of its own, to see which ones a save touches.
        stored_.employeeUIF = 1.5;
        stored_.employerUIF = 2.5;
        stored_.uifLimit = 15000;
        stored_.skillsLevy = 0.75;
        stored_.travelInclusionRate = 0.2;
        stored_.pensionPercent = 7.5;
        stored_.employerPensionPercent = 10;
        stored_.providentPercent = 3;
        stored_.employerProvidentPercent = 4;
        stored_.companyCarInclusionRate = 0.2;
        stored_.maintenancePlan = true;
        // The result of this first load, made while the folder is still empty, is not used. The
        // save after it has to succeed: a fatal failure in SetUp makes googletest skip the test
        // body, though TearDown still runs.
        loadSettings(shared_.settingsStorePath);
        ASSERT_TRUE(saveSettings(shared_.settingsStorePath, stored_, allSetupColumns()).ok);
    }
    void TearDown() override {
        std::error_code ec;
        // The failed-save test ends with the file read-only, so access is given back before the
        // folder goes. The error_code overloads report through ec and do not throw out of
        // TearDown.
        fs::permissions(shared_.settingsStorePath, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    SharedState shared_;
    Settings stored_;
};

} // namespace

TEST_F(TaxWindowTest, LoadReadsTheFiveColumnsAndSelectsTheStoredRateOption) {
    for (const auto& w : windows()) {
        SCOPED_TRACE(w.name);
        auto m = w.make(shared_);
        // load() returns its messages, so an empty list means the store was read with nothing to
        // tell the user.
        EXPECT_TRUE(m->load().empty());
        EXPECT_EQ(m->employeeUIF(), 1.5);
        EXPECT_EQ(m->employerUIF(), 2.5);
        EXPECT_EQ(m->uifLimit(), 15000);
        EXPECT_EQ(m->skillLevy(), 0.75);
        EXPECT_EQ(m->rate(), 0.2);
        EXPECT_EQ(m->rateOption(), TaxWindowModel::RateOption::Rate20);
        EXPECT_FALSE(m->setupPanelVisible());
        EXPECT_TRUE(m->mainButtonsEnabled());
        EXPECT_FALSE(m->printPanelVisible());
        EXPECT_EQ(m->printLanguage(), kEnglishPrint);
        EXPECT_EQ(m->name(), "");
    }
}

TEST_F(TaxWindowTest, SetupOkSavesOnlyTheFiveTaxColumnsAndRecalculates) {
    for (const auto& w : windows()) {
        SCOPED_TRACE(w.name);
        // Setup OK for the window before this one rewrote the tax columns in the same file.
        // Without this reset the next model would load 2, 3 and 20000 instead of the values in
        // stored_.
        ASSERT_TRUE(saveSettings(shared_.settingsStorePath, stored_, allSetupColumns()).ok);
        auto m = w.make(shared_);
        m->load();
        m->setSalary(100);
        // Calculates on the salary alone first. The UIF results checked at the end include the
        // travel allowance and the new percentages, so they can only come from a calculation made
        // by setupOk().
        ASSERT_FALSE(m->calculate());

        m->showSetupPanel();
        EXPECT_TRUE(m->setupPanelVisible());
        EXPECT_FALSE(m->mainButtonsEnabled());
        m->setEmployeeUIF(2);
        m->setEmployerUIF(3);
        m->setUIFLimit(20000);
        m->setSkillLevy(1.25);
        m->chooseRate80();
        m->setTravelAllowance(50); // typed but not calculated: Setup OK calculates

        EXPECT_TRUE(m->setupOk().empty());
        EXPECT_FALSE(m->setupPanelVisible());
        EXPECT_TRUE(m->mainButtonsEnabled());

        // Compares the whole Settings value, not just the edited columns, so a save that also
        // touched the pension, provident, company car or maintenance columns would show up here.
        Settings after = loadSettings(shared_.settingsStorePath).settings;
        Settings expected = stored_;
        expected.employeeUIF = 2;
        expected.employerUIF = 3;
        expected.uifLimit = 20000;
        expected.skillsLevy = 1.25;
        expected.travelInclusionRate = 0.8;
        EXPECT_EQ(after, expected);

        // A model that is not a PeriodicTaxWindow gives null and skips the UIF check. For the
        // others the base is 100 + 40 = 140, so 2 % gives 2.80 and 3 % gives 4.20.
        if (auto* p = dynamic_cast<PeriodicTaxWindow*>(m.get())) {
            // Salary 100 and 80 % of 50 lie under every period's UIF limit.
            EXPECT_DOUBLE_EQ(p->results().uifEmployee, (100 + 0.8 * 50) * 2 / 100);
            EXPECT_DOUBLE_EQ(p->results().uifEmployer, (100 + 0.8 * 50) * 3 / 100);
        }
    }
}

TEST_F(TaxWindowTest, AFailedSaveIsReportedAndTheWindowGoesOnWithItsValues) {
    for (const auto& w : windows()) {
        SCOPED_TRACE(w.name);
        // The previous pass left the file read-only; it must be writable again before the store
        // can be reset.
        fs::permissions(shared_.settingsStorePath, fs::perms::owner_all);
        ASSERT_TRUE(saveSettings(shared_.settingsStorePath, stored_, allSetupColumns()).ok);
        auto m = w.make(shared_);
        m->load();
        // Made read-only after load(), so that reading works and only the save inside setupOk()
        // fails. The test needs a user bound by permission bits; root could write all the same.
        fs::permissions(shared_.settingsStorePath,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        m->showSetupPanel();
        m->chooseRate80();
        m->setEmployeeUIF(4);
        auto messages = m->setupOk();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, kProgramTitle);
        EXPECT_EQ(messages[0].icon, Message::Icon::Error);
        EXPECT_NE(messages[0].text.find("Settings.db"), std::string::npos) << messages[0].text;
        // The panel closes and the buttons come back even though nothing was stored. The new rate
        // and percentage live on in the model, while the file still equals stored_, with no column
        // half saved.
        EXPECT_FALSE(m->setupPanelVisible());
        EXPECT_TRUE(m->mainButtonsEnabled());
        EXPECT_EQ(m->rate(), 0.8);
        EXPECT_EQ(m->employeeUIF(), 4);
        EXPECT_EQ(loadSettings(shared_.settingsStorePath).settings, stored_);
    }
}

TEST_F(TaxWindowTest, AnOddStoredRateIsUsedWhileTheDesignOptionStaysSelected) {
    Settings odd = stored_;
    odd.travelInclusionRate = 0.5;
    // One save serves all the windows: the loop below never presses Setup OK, so the file keeps
    // 0.5 throughout.
    ASSERT_TRUE(saveSettings(shared_.settingsStorePath, odd, allSetupColumns()).ok);
    for (const auto& w : windows()) {
        SCOPED_TRACE(w.name);
        auto m = w.make(shared_);
        m->load();
        EXPECT_EQ(m->rate(), 0.5);
        EXPECT_EQ(m->rateOption(), TaxWindowModel::RateOption::Rate80);
        EXPECT_NEAR(taxedTravel(*m), 0.5, 1e-12);
        // Choosing an option replaces the odd rate for good. Going on to the 80 option gives 0.8,
        // not the 0.5 that was loaded while that same option was shown as selected.
        m->chooseRate20();
        EXPECT_NEAR(taxedTravel(*m), 0.2, 1e-12);
        EXPECT_EQ(m->rateOption(), TaxWindowModel::RateOption::Rate20);
        m->chooseRate80();
        EXPECT_NEAR(taxedTravel(*m), 0.8, 1e-12);
    }
}

// A stored limit in part-rand is not one the whole-rand edit could have written: the window
// says so, works with the delivered limit, and Setup OK stores the whole number it shows.
TEST_F(TaxWindowTest, AStoredUifLimitOffTheEditsGridIsReportedAndReplaced) {
    Settings odd = stored_;
    odd.uifLimit = 17712.5;
    ASSERT_TRUE(saveSettings(shared_.settingsStorePath, odd, allSetupColumns()).ok);
    MonthlyModel m(shared_);
    const auto messages = m.load();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().text.find("UIFLimit 17712.5"), std::string::npos) << messages.front().text;
    // The limit in use and the number in the edit are checked apart, since they are held apart
    // until Setup OK. A default-constructed Settings supplies the delivered limit.
    EXPECT_EQ(m.uifLimit(), Settings{}.uifLimit);
    EXPECT_EQ(m.uifLimitShown(), 17712);
    m.showSetupPanel();
    m.setupOk();
    EXPECT_EQ(loadSettings(shared_.settingsStorePath).settings.uifLimit, 17712);
}

TEST_F(TaxWindowTest, PrintPanelButtonsSetTheDestinationHideThePanelAndUseTheLanguage) {
    for (const auto& w : windows()) {
        SCOPED_TRACE(w.name);
        auto m = w.make(shared_);
        m->load();
        m->setName("Thandi");

        m->showPrintPanel();
        EXPECT_TRUE(m->printPanelVisible());
        // The destination is shared by all the windows. Each pass sets 1 here and 0 in
        // viewReport() below, so from the second window on each call has to change what the last
        // one left.
        PrintJob direct = m->printDirect();
        EXPECT_EQ(shared_.printDestination, 1);
        EXPECT_FALSE(m->printPanelVisible());
        // No language was chosen yet, so the direct print must match the English rows.
        EXPECT_EQ(direct.rows, m->print(kEnglishPrint).rows);

        m->showPrintPanel();
        m->selectAfrikaansPrint();
        PrintJob view = m->viewReport();
        EXPECT_EQ(shared_.printDestination, 0);
        EXPECT_FALSE(m->printPanelVisible());
        EXPECT_EQ(view.rows, m->print(kAfrikaansPrint).rows);
        // Guards the indexing on the next line, where std::get throws if the second column holds
        // something other than a string.
        ASSERT_EQ(view.rows.size(), 1u);
        EXPECT_EQ(std::get<std::string>(view.rows[0][1].second), "Vir : Thandi");

        m->showPrintPanel();
        m->cancelPrint();
        EXPECT_FALSE(m->printPanelVisible());
    }
}

TEST(TaxWindow, NameIsCutToFiftyCharactersNotBytes) {
    SharedState shared;
    DailyModel m(shared);
    m.setName(std::string(60, 'x'));
    EXPECT_EQ(m.name(), std::string(50, 'x'));
    std::string accented;
    for (int i = 0; i < 55; ++i)
        accented += "\xC3\xA9"; // é, two bytes
    m.setName(accented);
    // 55 two-byte characters are 110 bytes, and the first 50 characters take 100 of them. A cut at
    // 50 bytes would leave only 25 characters.
    EXPECT_EQ(m.name(), accented.substr(0, 100));
    m.setName("Jan");
    EXPECT_EQ(m.name(), "Jan");
}

TEST(TaxWindow, InformationPanel) {
    SharedState shared;
    AnnualModel m(shared);
    EXPECT_FALSE(m.infoPanelVisible());
    m.showInfoPanel();
    EXPECT_TRUE(m.infoPanelVisible());
    m.hideInfoPanel();
    EXPECT_FALSE(m.infoPanelVisible());
    const std::string text = TaxWindowModel::kInfoText;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(text.rfind("The amount entered in the Salary/remuneration field", 0), 0u);
    EXPECT_NE(text.find("employer\u2019s and employee\u2019s R/Fund"), std::string::npos);
    // The last 19 characters include the space after the full stop, which is part of the text.
    EXPECT_EQ(text.substr(text.size() - 19), "R350,000 per year. ");
}

TEST(TaxWindow, TwoDecimalEditTextReadAsItsValue) {
    // Spaces between digits are dropped, but the rest must be a number from end to end: "12abc"
    // gives 0, not 12, and "inf" gives 0 although the C++ library's own conversions accept it.
    const std::pair<const char*, double> cases[] = {
        {"1234.56", 1234.56}, {"1 234.56", 1234.56}, {"", 0},      {"abc", 0}, {"12abc", 0}, {"0", 0},
        {"-5.5", -5.5},       {".5", 0.5},           {"1.2.3", 0}, {"inf", 0},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(TaxWindowModel::valueOfText(text), value) << text;
}

TEST(TaxWindow, SetupPanelEditsKeepTheLimitsOfTheCommandLineSettingsKeys) {
    const auto& panel = TaxWindowModel::setupFields();
    const auto& cli = io::taxSettingsSpecs();
    ASSERT_EQ(panel.size(), 4u);
    // Entries are paired by position, so the command line list must begin with the same four keys
    // in the same order as the panel. Adding or moving a field in one list means doing the same in
    // the other.
    for (std::size_t i = 0; i < panel.size(); ++i) {
        SCOPED_TRACE(panel[i].control);
        EXPECT_EQ(panel[i].key, cli[i].key);
        EXPECT_EQ(panel[i].control, cli[i].control);
        EXPECT_EQ(panel[i].kind, cli[i].kind);
        EXPECT_EQ(panel[i].digits, cli[i].digits);
        EXPECT_EQ(panel[i].decimals, cli[i].decimals);
        EXPECT_EQ(panel[i].min, cli[i].min);
        EXPECT_EQ(panel[i].max, cli[i].max);
    }
}
