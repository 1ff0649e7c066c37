// A tax year with a 29 February: every day count follows the year's own calendar. The year is
// tests/taxyears/2028.json (the 2027 figures under the dates 01/03/2027 - 29/02/2028), made for
// these tests and never delivered; each calculator works in it as a window opened in that year.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/shared_state.h"
#include "payroll/annual.h"
#include "payroll/monthly.h"
#include "taxengine/day_number.h"
#include "taxengine/year_file.h"
#include "vehicle/car_allowance.h"
#include "vehicle/company_car.h"

using namespace gx;

namespace {

YearPtr leapYear() {
    static const YearPtr y = [] {
        YearFileResult r = readYearFile(GROSSUP_TEST_YEARS_DIR "/2028.json");
        EXPECT_TRUE(r.figures) << (r.fault ? r.fault->text() : std::string());
        return r.figures ? std::make_shared<const YearFigures>(*r.figures) : nullptr;
    }();
    return y;
}

double day(int y, int m, int d) { return dayNumber(y, m, d); }

// The monthly window: age 40, the pay for the dates typed, Calculate.
MonthlyModel::Results monthly(SharedState& s, double start, double end, double salary, double* days = nullptr) {
    MonthlyModel m(s);
    m.loadWith(Settings{});
    m.setAge(40);
    m.setSalary(salary);
    EXPECT_FALSE(m.setStartDate(start));
    EXPECT_FALSE(m.setEndDate(end));
    EXPECT_FALSE(m.calculate());
    if (days)
        *days = m.daysWorked();
    return m.results();
}

AnnualModel::Results annual(SharedState& s, double start, double end, double salary) {
    AnnualModel m(s);
    m.loadWith(Settings{});
    m.setAge(40);
    m.setSalary(salary);
    m.focusStartDate();
    EXPECT_FALSE(m.setStartDate(start));
    m.focusEndDate();
    EXPECT_FALSE(m.setEndDate(end));
    EXPECT_FALSE(m.calculate());
    return m.results();
}

// The company-car register: one car of R300 000 with a maintenance plan, no log book, its code
// 3802 total typed as R117 000, used from `start` to `end`.
CompanyCarDerived companyCar(SharedState& s, double start, double end) {
    CompanyCarModel m(s);
    m.load();
    m.add();
    m.setText("txtCCRegNumber", "CA 2028");
    m.setNumber("numCCPrice", 300000);
    m.setChecked("chkMaintIncluded", true);
    m.setDate("dtCCStartDate", start);
    m.setDate("dtCCEndDate", end);
    m.setNumber("numActual3802", 117000);
    m.calculate();
    return m.reg().derived[1];
}

// The car allowance by the deemed-cost method: a vehicle of R250 000, 30 000 km of which 12 000
// on business, fuel and maintenance included.
CarAllowanceValues::Deemed carAllowance(SharedState& s, double start, double end) {
    CarAllowanceModel m(s);
    m.load();
    m.setNumber("silgEdit1", 250000);
    m.setNumber("silgEdit2", 120000);
    m.setNumber("silgEdit3", 30000);
    m.setNumber("silgEdit5", 12000);
    m.setDate("dtCarAlStartDate", start);
    m.setDate("dtCarAlEndDate", end);
    EXPECT_FALSE(m.yearRefusal());
    m.calculate();
    return m.values().deemed;
}

} // namespace

TEST(LeapYear, TheTestYearHas366Days) {
    ASSERT_TRUE(leapYear());
    EXPECT_EQ(leapYear()->daysInYear, 366);
    EXPECT_EQ(leapYear()->lastDay, day(2028, 2, 29));
    EXPECT_TRUE(leapYear()->carBenefit && leapYear()->costScale);
}

// The 2027 tax on R360 000 a year at 40 is 73 992 less the rebate 17 820: 56 172, a month 4 681.
// A monthly income is grossed up by the month's days over the days worked, a part year by the
// year's days over the period's; the tax goes back the same way.
TEST(LeapYear, DayCountsFollowTheYearsCalendar) {
    ASSERT_TRUE(leapYear());
    struct Case {
        const char* what;
        std::function<double(SharedState&)> figure;
        double expected;
    };
    const Case cases[] = {
        // The monthly window: February 2028 has 29 days.
        {"monthly, 01/02/2028 - 29/02/2028 counts 29 days worked",
         [](SharedState& s) {
             double days = 0;
             monthly(s, day(2028, 2, 1), day(2028, 2, 29), 30000, &days);
             return days;
         },
         29},
        {"monthly, a full February 2028 is a full month: the tax of a full January at the same pay",
         [](SharedState& s) { return monthly(s, day(2028, 2, 1), day(2028, 2, 29), 30000).totalTaxDeduction; },
         4681},
        {"monthly, a full January 2028 at the same pay",
         [](SharedState& s) { return monthly(s, day(2028, 1, 1), day(2028, 1, 31), 30000).totalTaxDeduction; },
         4681},
        // 15 000 for 15 of February's 29 days: a year of 348 000, tax 70 872 less 17 820, a
        // month 4 421, taken back to 15 / 29 of it.
        {"monthly, 15/02/2028 - 29/02/2028: grossed up by 29 / 15",
         [](SharedState& s) { return monthly(s, day(2028, 2, 15), day(2028, 2, 29), 15000).taxLiability; },
         4421.0 * 15 / 29},
        {"monthly, 29/02/2028 alone: one day of 29",
         [](SharedState& s) { return monthly(s, day(2028, 2, 29), day(2028, 2, 29), 1000).taxLiability; },
         4421.0 / 29},
        // The annual window: a year of 366 days.
        {"annual, 01/03/2027 - 29/02/2028 is 366 days",
         [](SharedState& s) { return annual(s, day(2027, 3, 1), day(2028, 2, 29), 360000).days; }, 366},
        {"annual, the whole year is not pro-rated",
         [](SharedState& s) { return annual(s, day(2027, 3, 1), day(2028, 2, 29), 360000).taxLiability; },
         56172},
        // 180 000 for 184 days: a year of 180 000 x 366 / 184, its tax taken back to 184 / 366.
        {"annual, 01/03/2027 - 31/08/2027: 184 days of 366",
         [](SharedState& s) { return annual(s, day(2027, 3, 1), day(2027, 8, 31), 180000).taxLiability; },
         (44118 + 0.26 * (180000.0 * 366 / 184 - 245100) - 17820) * 184 / 366},
        {"annual, 29/02/2028 alone: one day of 366",
         [](SharedState& s) { return annual(s, day(2028, 2, 29), day(2028, 2, 29), 1000).taxLiability; },
         (44118 + 0.26 * (366000 - 245100) - 17820) / 366.0},
        // The company car: 300 000 x 3.25 % x 12 = 117 000 for the whole year.
        {"company car over the whole year: 366 days of use",
         [](SharedState& s) { return double(companyCar(s, day(2027, 3, 1), day(2028, 2, 29)).daysOfUse); }, 366},
        {"company car over the whole year: code 3802 is the whole year's benefit",
         [](SharedState& s) { return companyCar(s, day(2027, 3, 1), day(2028, 2, 29)).irp5Code3802; }, 117000},
        {"company car over the whole year: the benefit for the days of use",
         [](SharedState& s) { return companyCar(s, day(2027, 3, 1), day(2028, 2, 29)).taxableBenefit; }, 117000},
        {"company car 01/09/2027 - 29/02/2028: code 3802 for 182 days of 366",
         [](SharedState& s) { return companyCar(s, day(2027, 9, 1), day(2028, 2, 29)).irp5Code3802; },
         58180}, // 117 000 x 182 / 366 = 58 180.33
        // The car allowance: the fixed cost 98 689 over 30 000 km is 3.289633 rand a km.
        {"car allowance over the whole year: the year's days",
         [](SharedState& s) { return carAllowance(s, day(2027, 3, 1), day(2028, 2, 29)).yearDays; }, 366},
        {"car allowance over the whole year: the fixed cost is not pro-rated",
         [](SharedState& s) { return carAllowance(s, day(2027, 3, 1), day(2028, 2, 29)).fixedRate; }, 328.9633},
        {"car allowance 01/09/2027 - 29/02/2028: the fixed cost for 182 days of 366",
         [](SharedState& s) { return carAllowance(s, day(2027, 9, 1), day(2028, 2, 29)).fixedRate; }, 163.5828},
    };
    for (const Case& c : cases) {
        SharedState s;
        s.year = leapYear();
        EXPECT_NEAR(c.figure(s), c.expected, 1e-6) << c.what;
    }
}

// The date edits of every window of that year take 29/02/2028 and nothing after it.
TEST(LeapYear, TheDateEditsEndOn29February) {
    ASSERT_TRUE(leapYear());
    SharedState s;
    s.year = leapYear();
    MonthlyModel monthly(s);
    monthly.loadWith(Settings{});
    EXPECT_FALSE(monthly.enterEndDate("29/02/2028"));
    EXPECT_TRUE(monthly.enterEndDate("01/03/2028"));
    AnnualModel annual(s);
    annual.loadWith(Settings{});
    EXPECT_EQ(annual.endDate(), day(2028, 2, 29));
    EXPECT_EQ(annual.endLatest(), day(2028, 2, 29));
    EXPECT_TRUE(annual.enterEndDate("01/03/2028"));
    for (const auto* fields : {&MonthlyModel::fields(*leapYear()), &AnnualModel::fields(*leapYear()),
                               &CarAllowanceModel::fields(*leapYear()), &CompanyCarModel::carFields(*leapYear())})
        for (const FieldSpec& f : *fields)
            if (f.kind == FieldKind::Date) {
                EXPECT_EQ(f.min, day(2027, 3, 1)) << f.key;
                EXPECT_EQ(f.max, day(2028, 2, 29)) << f.key;
            }
}
