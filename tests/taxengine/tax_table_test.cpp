/*
 * Checks the tax arithmetic bottom up: band table, rebates, medical credits, fund limit, rounding
 * and day numbers first, then annualTax and medicalCreditForPeriod, which build on them. No call
 * passes a year, so the expected amounts belong to the year from 01/03/2024 to 28/02/2025. Several
 * annualTax cases take their expected value from taxOnAnnualIncome, so a fault in the table shows
 * up in the table tests first. The work area and the month counts are passed in by the caller and
 * changed by the calls, and the tests check what is left in them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "taxengine/annual_paye.h"
#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

using namespace gx;

// The table is continuous: at each boundary the lower band's formula gives the upper band's base,
// and the boundary itself belongs to the lower band.
TEST(TaxTable, BoundariesFallInTheLowerBandAndTheTableIsContinuous) {
    struct Case {
        double x;
        double rate;
        double total;
    };
    // Each total is the tax at the bound and also the next band's base: 237 100 x 18 % = 42 678,
    // and 42 678 + 26 % of 133 400 = 77 362.
    const Case cases[] = {{237100, 18, 42678},  {370500, 26, 77362},   {512800, 31, 121475},
                          {673000, 36, 179147}, {857900, 39, 251258},  {1817000, 41, 644489}};
    for (const auto& c : cases) {
        TaxBandResult r = taxOnAnnualIncome(c.x);
        EXPECT_EQ(r.bandRate, c.rate) << c.x;
        EXPECT_NEAR(r.totalTax, c.total, 1e-9) << c.x;
        // One cent over the bound must already take the next rate; rates are percentages, so above
        // 237 100 the cent adds 0.01 x 26 / 100 = 0.0026.
        TaxBandResult above = taxOnAnnualIncome(c.x + 0.01);
        EXPECT_GT(above.bandRate, c.rate) << c.x;
        EXPECT_EQ(above.bandBase, c.total) << c.x;
        EXPECT_NEAR(above.totalTax, c.total + 0.01 * above.bandRate / 100, 1e-9) << c.x;
    }
}

TEST(TaxTable, ZeroNegativeAndTopBand) {
    EXPECT_EQ(taxOnAnnualIncome(0).totalTax, 0);
    EXPECT_EQ(taxOnAnnualIncome(0).bandRate, 18);
    // A negative income stays in the first band and gives a negative tax; the table does not clamp
    // it at zero.
    EXPECT_NEAR(taxOnAnnualIncome(-1000).totalTax, -180, 1e-9);
    TaxBandResult top = taxOnAnnualIncome(2000000);
    EXPECT_EQ(top.bandRate, 45);
    EXPECT_EQ(top.bandBase, 644489);
    EXPECT_EQ(top.bandUpper, 9999999999.0);
    EXPECT_NEAR(top.taxAboveLower, 183000 * 0.45, 1e-9);
}

TEST(TaxTable, WorkAreaIsOverwrittenWholeOnEveryCall) {
    TaxBandResult w;
    w.taxableIncome = 2000000;
    fillTaxOnAnnualIncome(w);
    // Only the income is set again. A base or lower bound left from the top band would spoil the
    // tax on 100, which must be 18.
    w.taxableIncome = 100;
    fillTaxOnAnnualIncome(w);
    EXPECT_EQ(w.bandBase, 0);
    EXPECT_EQ(w.bandLower, 0);
    EXPECT_EQ(w.bandUpper, 237100);
    EXPECT_NEAR(w.totalTax, 18, 1e-12);
}

TEST(Rebates, ByAge) {
    // Both sides of each age limit: the higher rebates start in the year of age 65 and 75 itself.
    const std::pair<int, double> cases[] = {{0, 17235}, {64, 17235}, {65, 26679}, {74, 26679}, {75, 29824}, {999, 29824}};
    for (auto [age, rebate] : cases)
        EXPECT_EQ(rebateForAge(age), rebate) << age;
}

TEST(MedicalCredit, MonthlyAmounts) {
    // The first two members count 364 each and every further one 246: for 99 that is 728 + 97 x
    // 246 = 24 590.
    const std::pair<std::int16_t, std::int32_t> cases[] = {{0, 0},      {1, 364},    {2, 728},
                                                           {3, 974},    {4, 1220},   {24, 6140},
                                                           {99, 24590}};
    for (auto [n, mtc] : cases)
        EXPECT_EQ(monthlyMedicalCredit(n), mtc) << n;
}

TEST(MedicalCredit, AdditionalCreditOnlyFrom65AndNeverNegative) {
    EXPECT_EQ(additionalMedicalCredit(64, 10000, 0, 728), 0);
    EXPECT_NEAR(additionalMedicalCredit(65, 10000, 2000, 728), (12000 - 3 * 728) * 0.333, 1e-9);
    EXPECT_EQ(additionalMedicalCredit(65, 1000, 0, 728), 0);  // below 3 x MTC
    EXPECT_EQ(additionalMedicalCredit(70, 10000, 0, 0), 0);   // no MTC
    EXPECT_EQ(additionalMedicalCredit(70, 0, 0, 728), 0);     // no contribution
}

TEST(FundDeduction, LimitAndCap) {
    // The limit is 27.5 % of the second argument: 5 500 of 20 000. The deduction is the least of
    // the contribution, that limit and the cap; 27.5 % of 5 000 000 is 1 375 000, so the cap of
    // 350 000 decides there.
    EXPECT_EQ(retirementFundDeduction(10000, 20000, 350000), 5500);
    EXPECT_EQ(retirementFundDeduction(5000, 20000, 350000), 5000);
    EXPECT_EQ(retirementFundDeduction(5500, 20000, 350000), 5500);
    EXPECT_EQ(retirementFundDeduction(2000000, 5000000, 350000), 350000);
    EXPECT_NEAR(retirementFundDeduction(100000, 1000000, 350000.0 / 12), 350000.0 / 12, 1e-9);
}

TEST(Rounding, HalfToEvenAndInt) {
    const std::pair<double, double> even[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto [x, r] : even)
        EXPECT_EQ(roundHalfEven(x), r) << x;
    EXPECT_EQ(floorWhole(2.7), 2);
    // Rounds towards minus infinity, not towards zero; the two differ only for negative fractions.
    EXPECT_EQ(floorWhole(-2.2), -3);
    EXPECT_EQ(floorWhole(-2.0), -2);
}

TEST(DayNumbers, TaxYearAndRoundTrip) {
    EXPECT_EQ(dayNumber(1899, 12, 30), 0);
    EXPECT_EQ(dayNumber(2024, 3, 1), taxyear::kFirstDay);
    EXPECT_EQ(dayNumber(2025, 2, 28), taxyear::kLastDay);
    EXPECT_EQ(dayNumber(2024, 3, 31), taxyear::kFirstMonthEnd);
    EXPECT_EQ(dayNumber(1800, 1, 1), -36522);
    EXPECT_EQ(formatDate(taxyear::kFirstDay), "01/03/2024");
    EXPECT_EQ(formatDate(-36522), "01/01/1800");
    // The range reaches over 400 days either side of the year, so it takes in 29/02/2024 and
    // several year ends.
    for (double d = taxyear::kFirstDay - 400; d <= taxyear::kLastDay + 400; ++d)
        ASSERT_EQ(parseDate(formatDate(d)), d);
}

TEST(DayNumbers, ParseRefusesWhatIsNotADate) {
    for (const char* bad : {"", "29/02/2025", "31/04/2024", "00/03/2024", "1/13/2024", "01-03-2024", "01/03/24",
                            "01/03/2024x", "a1/03/2024", "01//2024", "001/03/2024"})
        EXPECT_FALSE(parseDate(bad).has_value()) << bad;
    // Day and month may have one digit, but the year needs four.
    EXPECT_EQ(parseDate("1/3/2024"), taxyear::kFirstDay);
    EXPECT_EQ(parseDate("29/02/2024"), dayNumber(2024, 2, 29));
}

namespace {
AnnualPayeInput fullYear() {
    AnnualPayeInput in;
    in.age = 40;
    in.start = taxyear::kFirstDay;
    in.end = taxyear::kLastDay;
    return in;
}
}  // namespace

TEST(annualTax, SalaryOnlyAndBonusExamples) {
    TaxBandResult work;
    AnnualPayeInput in = fullYear();
    in.salary = 237100;
    AnnualTaxResult r = annualTax(in, work);
    EXPECT_EQ(r.fundDeduction, 0);
    EXPECT_NEAR(r.taxLiability, 42678 - 17235, 1e-9);
    EXPECT_EQ(work.taxableIncome, 237100);

    // The bonus lifts the income exactly to the next bound, 370 500, so its tax is the whole
    // second band: 77 362 - 42 678 = 34 684.
    in.bonus = 370500 - 237100;
    r = annualTax(in, work);
    EXPECT_NEAR(r.taxWithBonus, 77362 - 17235, 1e-9);
    EXPECT_NEAR(r.bonusTax, 77362 - 42678, 1e-9);
    EXPECT_NEAR(r.taxLiability, r.taxWithBonus, 1e-9);
    EXPECT_EQ(work.taxableIncome, 237100);  // left at A, not A + B
}

TEST(annualTax, PartYearScalesRegularTaxButNotTheBonus) {
    TaxBandResult work;
    AnnualPayeInput in = fullYear();
    in.start = dayNumber(2024, 9, 1);  // 181 days to 28/02/2025
    // Chosen so that scaling by 365 / 181 gives a round 300 000 a year.
    in.salary = 300000.0 * 181 / 365;
    in.bonus = 10000;
    AnnualTaxResult r = annualTax(in, work);
    EXPECT_EQ(r.days, 181);
    // t2 is 41 797 and t1 44 397. The regular tax goes back to 181 / 365 of t2, while the bonus
    // keeps its full 2 600.
    const double t2 = taxOnAnnualIncome(300000).totalTax - 17235;
    const double t1 = taxOnAnnualIncome(310000).totalTax - 17235;
    EXPECT_NEAR(r.taxLiability, t2 * 181 / 365 + (t1 - t2), 1e-6);
}

TEST(annualTax, TravelAllowanceOrCommissionFloorsBothTaxes) {
    TaxBandResult work;
    AnnualPayeInput in = fullYear();
    in.salary = 300000.5;
    AnnualTaxResult plain = annualTax(in, work);
    EXPECT_NE(plain.taxWithoutBonus, std::floor(plain.taxWithoutBonus));
    // An allowance of 1 adds 0.8 to the income and switches on the rounding down: 41 797.338
    // becomes 41 797.
    in.travelAllowance = 1;
    AnnualTaxResult floored = annualTax(in, work);
    EXPECT_EQ(floored.taxWithoutBonus, std::floor(floored.taxWithoutBonus));
    EXPECT_EQ(floored.taxWithoutBonus, std::floor(taxOnAnnualIncome(300000.5 + 0.8).totalTax - 17235));
}

TEST(annualTax, LowIncomeBonusAndFundCapForShortPeriods) {
    TaxBandResult work;
    AnnualPayeInput in = fullYear();
    in.salary = 50000;
    in.bonus = 100000;
    AnnualTaxResult r = annualTax(in, work);
    // Tax of 9 000 is below the rebate of 17 235, so it stops at zero. The bonus then uses up the
    // rest of the rebate: 27 000 - 17 235 = 9 765.
    EXPECT_EQ(r.taxWithoutBonus, 0);
    EXPECT_NEAR(r.taxLiability, taxOnAnnualIncome(150000).totalTax - 17235, 1e-9);

    in = fullYear();
    in.start = in.end = dayNumber(2024, 6, 15);
    in.salary = 5000000;
    in.employeeFund = 2000000;
    r = annualTax(in, work);
    EXPECT_EQ(r.days, 1);
    EXPECT_EQ(r.fundDeduction, 350000);  // the cap is not scaled for a short period
}

TEST(medicalCreditForPeriod, CountsTouchedMonthsAndClearsTheOthers) {
    // Indexed by calendar month less one, so January is 0 although the tax year starts in March.
    // The counts are refilled before each call because a call may clear them.
    MonthCounts n;
    n.fill(2);
    EXPECT_EQ(medicalCreditForPeriod(100, 0, taxyear::kFirstDay, taxyear::kLastDay, n), 12 * 728);

    n.fill(2);
    EXPECT_EQ(medicalCreditForPeriod(0, 100, dayNumber(2024, 7, 1), taxyear::kLastDay, n), 8 * 728);
    for (int m : {3, 4, 5, 6})
        EXPECT_EQ(n[m - 1], 0) << m;
    for (int m : {7, 8, 9, 10, 11, 12, 1, 2})
        EXPECT_EQ(n[m - 1], 2) << m;

    n.fill(3);
    EXPECT_EQ(medicalCreditForPeriod(1, 0, dayNumber(2025, 2, 1), taxyear::kLastDay, n), 974);

    n.fill(5);
    EXPECT_EQ(medicalCreditForPeriod(0, 0, taxyear::kFirstDay, taxyear::kFirstDay, n), 0);
    // June lies outside this one-day period, so it would have been cleared had there been a
    // contribution.
    EXPECT_EQ(n[5], 5);  // left as entered without contributions

    n.fill(99);  // twelve months at the largest count must not wrap
    // The sum is 295 080, far beyond a 16-bit integer, though a single month's 24 590 still fits.
    EXPECT_EQ(medicalCreditForPeriod(1, 0, taxyear::kFirstDay, taxyear::kLastDay, n), 12 * 24590);
}
