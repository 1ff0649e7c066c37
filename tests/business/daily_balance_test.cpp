/*
 * Checks the daily balance calculation: simple interest on a capital between two dates, plus the
 * reset, date ranges, spin steps and printout around it. Every test builds a SharedState and a
 * DailyBalanceModel over it; the model keeps its values in that state, so a test can set them on
 * either side. A date is a day number counted from 30/12/1899 as 0, negative before that, and also
 * has a shown flag. calculate() needs both dates shown and leaves the results that days(),
 * interest() and print() use.
 */
#include <gtest/gtest.h>

#include "business/daily_balance.h"
#include "taxengine/day_number.h"

namespace {

using gx::DailyBalanceModel;

std::int32_t day(int y, int m, int d) {
    return static_cast<std::int32_t>(gx::dayNumber(y, m, d));
}

TEST(DailyBalance, ResetLeavesBothDatesUnsetAndTheStepAtAQuarter) {
    gx::SharedState shared;
    DailyBalanceModel model(shared);
    model.setCapital(1000);
    model.setRate(10);
    model.setStartDate(day(2024, 3, 1));
    model.setEndDate(day(2024, 4, 1));
    // Moved off its usual quarter first, so that a reset which skipped the step would be noticed.
    shared.finance.dailyBalance.rateStep = 1;
    // The reset acts on the shared state alone and the model is not told, yet values() must show
    // it.
    shared.initialiseAll();
    const auto& v = model.values();
    EXPECT_EQ(v.capital, 0);
    EXPECT_EQ(v.rate, 0);
    EXPECT_EQ(v.startDate, day(1800, 1, 1));
    // The same day as 1/1/1800 above, written as a bare number: 1/1/1900 is day 2, and the 36524
    // days of the century before it give 2 - 36524 = -36522. This ties the unset date to the day
    // numbering itself.
    EXPECT_EQ(v.endDate, -36522);
    EXPECT_EQ(v.rateStep, 0.25);
}

TEST(DailyBalance, ActivationShowsOnlyDatesFromThe3rdOfJanuary1800) {
    struct Case {
        std::int32_t start;
        std::int32_t end;
        bool startShown;
        bool endShown;
    };
    // These are 1, 2 and 3 January 1800. Day -36522 is the unset value, -36521 is still hidden,
    // and -36520 is the first day that counts as a date.
    for (const Case& c : {Case{-36522, -36522, false, false}, Case{-36521, day(2024, 1, 1), false, true},
                          Case{-36520, day(2024, 1, 1), true, true}}) {
        gx::SharedState shared;
        // Stored directly instead of through the setters, because a setter also shows its date.
        // Here activate() alone must decide from the stored numbers what is shown.
        shared.finance.dailyBalance.startDate = c.start;
        shared.finance.dailyBalance.endDate = c.end;
        shared.finance.dailyBalance.capital = 1000;
        shared.finance.dailyBalance.rate = 10;
        DailyBalanceModel model(shared);
        model.activate();
        EXPECT_EQ(model.startShown(), c.startShown) << c.start;
        EXPECT_EQ(model.endShown(), c.endShown) << c.end;
        // Calculate runs only with both dates shown.
        EXPECT_EQ(model.calculate(), c.startShown && c.endShown);
        // A refused calculation leaves the day count at 0, while the one case that runs has a span
        // of many thousand days.
        EXPECT_EQ(model.days() != 0, c.startShown && c.endShown);
    }
}

TEST(DailyBalance, InterestIsSinglePrecisionSimpleInterest) {
    gx::SharedState shared;
    DailyBalanceModel model(shared);
    // Near 20 million, neighbouring floats lie 2 apart, so the extra cent cannot be held.
    model.setCapital(20000000.01);
    EXPECT_EQ(model.values().capital, 20000000.0f) << "the cents are lost in single precision";
    model.setRate(12);
    model.setStartDate(day(2024, 3, 1));
    model.setEndDate(day(2024, 3, 31));
    ASSERT_TRUE(model.calculate());
    EXPECT_EQ(model.days(), 30);
    // Worked in double and rounded to float once at the end, about 197260.27. The comparison is
    // exact, so rounding an intermediate step in the model could break it.
    EXPECT_EQ(model.interest(), static_cast<float>(20000000.0 * 12 / 100 * 30 / 365));

    model.setCapital(100000);
    model.setStartDate(day(2024, 1, 1));
    model.setEndDate(day(2025, 1, 1));
    model.setRate(10);
    ASSERT_TRUE(model.calculate());
    // 2024 is a leap year, but the divisor stays 365, so a full year at 10% on 100000 gives about
    // 10027.40 rather than 10000.
    EXPECT_EQ(model.days(), 366);
    EXPECT_EQ(model.interest(), static_cast<float>(100000.0 * 10 / 100 * 366 / 365));
}

TEST(DailyBalance, DateRangesFollowTheOtherDate) {
    gx::SharedState shared;
    DailyBalanceModel model(shared);
    // Neither date given: only the edits' own limits.
    EXPECT_EQ(model.startRange(), std::make_pair(DailyBalanceModel::kFirstShownDay, DailyBalanceModel::kLastDay));
    EXPECT_EQ(model.endRange(), std::make_pair(DailyBalanceModel::kFirstShownDay, DailyBalanceModel::kLastDay));
    const std::int32_t start = day(2024, 3, 1);
    model.setStartDate(start);
    // The end may fall on the start day itself or up to 10960 days later, which is 30 years and a
    // few days: 01/03/2024 reaches 04/03/2054.
    EXPECT_EQ(model.endRange(), std::make_pair(start, start + 10960));
    EXPECT_EQ(gx::formatDate(start + 10960), "04/03/2054");
    model.setEndDate(day(2024, 3, 31));
    // Seen from the end date the range is not a mirror image: the latest start is the day before
    // the end, not the end day itself.
    EXPECT_EQ(model.startRange(), std::make_pair(day(2024, 3, 31) - 10960, day(2024, 3, 30)));
    // A date on or before 30/12/1899 sets no span.
    model.setStartDate(day(1899, 12, 30));
    // 30/12/1899 is day 0, so only a positive day number narrows the other date's range.
    EXPECT_EQ(model.endRange(), std::make_pair(DailyBalanceModel::kFirstShownDay, DailyBalanceModel::kLastDay));
}

// One spin step: the dates and rate before it, the member function to call, and its return value,
// end date and rate afterwards.
struct SpinCase {
    const char* name;
    bool startShown;
    bool endShown;
    std::int32_t start;
    std::int32_t end;
    float rate;
    bool (DailyBalanceModel::*step)();
    // The date spins return true when both dates are shown, even if the end date cannot move. The
    // rate spins return true only when stepping down passes the bottom and jumps to 40, the case
    // named as a beep.
    bool result;
    std::int32_t endAfter;
    float rateAfter;
};

class DailyBalanceSpin : public testing::TestWithParam<SpinCase> {};

TEST_P(DailyBalanceSpin, Steps) {
    const SpinCase& c = GetParam();
    gx::SharedState shared;
    DailyBalanceModel model(shared);
    model.setCapital(100000);
    model.setRate(c.rate);
    model.setStartDate(c.start);
    model.setEndDate(c.end);
    // Clearing comes after setting because the setters show the dates. It hides a date but keeps
    // the stored day, which is why the cases without a date still expect kStart + 30.
    if (!c.startShown)
        model.clearStartDate();
    if (!c.endShown)
        model.clearEndDate();
    // Gives days() a value from before the step, so a step that moves the end date without
    // recalculating fails the check below: dateUp would still report 30 instead of 31.
    model.calculate();
    EXPECT_EQ((model.*c.step)(), c.result);
    EXPECT_EQ(model.values().endDate, c.endAfter);
    EXPECT_EQ(model.values().rate, c.rateAfter);
    if (c.startShown && c.endShown) {
        EXPECT_EQ(model.days(), c.endAfter - c.start) << "the step recalculates";
    }
}

const std::int32_t kStart = 45352; // 01/03/2024
// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores. The expected rates are multiples of an eighth, which float holds exactly, so they
// can be compared with EXPECT_EQ. A rate of 0 stays put in both directions; other rates move by
// 0.25 and wrap between 0.25 and 40.
INSTANTIATE_TEST_SUITE_P(
    Steps, DailyBalanceSpin,
    testing::Values(
        SpinCase{"dateUp", true, true, kStart, kStart + 30, 10, &DailyBalanceModel::spinDateUp, true, kStart + 31, 10},
        SpinCase{"dateUpStopsAtTheLongestSpan", true, true, kStart, kStart + 10960, 10,
                 &DailyBalanceModel::spinDateUp, true, kStart + 10960, 10},
        SpinCase{"dateDown", true, true, kStart, kStart + 30, 10, &DailyBalanceModel::spinDateDown, true,
                 kStart + 29, 10},
        SpinCase{"dateDownAtTheStartStays", true, true, kStart, kStart, 10, &DailyBalanceModel::spinDateDown, true,
                 kStart, 10},
        // A start date before 1900 puts no bound on the end date: a spin up is one day on,
        // never back to 30 years after that start.
        SpinCase{"dateUpAfterAStartBefore1900", true, true, -20000, kStart, 10, &DailyBalanceModel::spinDateUp,
                 true, kStart + 1, 10},
        // An end date before 1900 may lie before the start: a spin down leaves it there rather
        // than moving it on to the start.
        SpinCase{"dateDownBeforeTheStartStays", true, true, kStart, -20000, 10, &DailyBalanceModel::spinDateDown,
                 true, -20000, 10},
        SpinCase{"dateUpWithoutAStartDate", false, true, kStart, kStart + 30, 10, &DailyBalanceModel::spinDateUp,
                 false, kStart + 30, 10},
        SpinCase{"dateDownWithoutAnEndDate", true, false, kStart, kStart + 30, 10, &DailyBalanceModel::spinDateDown,
                 false, kStart + 30, 10},
        SpinCase{"rateUp", true, true, kStart, kStart + 30, 10, &DailyBalanceModel::spinRateUp, false, kStart + 30,
                 10.25f},
        SpinCase{"rateUpAt0DoesNothing", true, true, kStart, kStart + 30, 0, &DailyBalanceModel::spinRateUp, false,
                 kStart + 30, 0},
        SpinCase{"rateDownAt0DoesNothing", true, true, kStart, kStart + 30, 0, &DailyBalanceModel::spinRateDown,
                 false, kStart + 30, 0},
        SpinCase{"rateUpFrom40WrapsToAQuarter", true, true, kStart, kStart + 30, 40, &DailyBalanceModel::spinRateUp,
                 false, kStart + 30, 0.25f},
        SpinCase{"rateUpTo40", true, true, kStart, kStart + 30, 39.75f, &DailyBalanceModel::spinRateUp, false,
                 kStart + 30, 40},
        SpinCase{"rateDownFromAQuarterBeepsAndGoesToTheTop", true, true, kStart, kStart + 30, 0.25f,
                 &DailyBalanceModel::spinRateDown, true, kStart + 30, 40},
        SpinCase{"rateDownBelowAQuarterBeepsAndGoesToTheTop", true, true, kStart, kStart + 30, 0.1f,
                 &DailyBalanceModel::spinRateDown, true, kStart + 30, 40},
        SpinCase{"rateDown", true, true, kStart, kStart + 30, 10.125f, &DailyBalanceModel::spinRateDown, false,
                 kStart + 30, 9.875f}),
    [](const testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

TEST(DailyBalance, PrintOnlyAPositiveInterestOverAtLeastOneDay) {
    struct Case {
        float capital;
        std::int32_t days;
        bool prints;
    };
    // The first three cases give an interest of zero, below zero and zero, so nothing prints. The
    // last gives about 986.30.
    for (const Case& c : {Case{100000, 0, false}, Case{-5000, 30, false}, Case{0, 30, false}, Case{100000, 30, true}}) {
        gx::SharedState shared;
        DailyBalanceModel model(shared);
        model.setCapital(c.capital);
        model.setRate(12);
        model.setStartDate(kStart);
        model.setEndDate(kStart + c.days);
        model.calculate();
        auto job = model.print();
        ASSERT_EQ(job.has_value(), c.prints) << c.capital << " over " << c.days;
        if (!job)
            continue;
        EXPECT_EQ(job->table, "DailyBal");
        EXPECT_EQ(job->templateName, "DayBal.rpt");
        EXPECT_EQ(job->previewTitle, "Daily Balance Calculation");
        // Only the last case gets this far, so its capital and 30 days can be written out. Dates
        // and the day count are expected as integers, amounts as doubles; the float interest
        // widens without change, so the match is exact.
        const gx::ReportRow expected = {
            {"CapAmount", gx::sql::Value{100000.0}},
            {"StartDate", gx::sql::Value{std::int64_t{kStart}}},
            {"EndDate", gx::sql::Value{std::int64_t{kStart + 30}}},
            {"IntRate", gx::sql::Value{12.0}},
            {"ANS1", gx::sql::Value{static_cast<double>(model.interest())}},
            {"ANS2", gx::sql::Value{std::int64_t{30}}},
        };
        EXPECT_EQ(job->rows.at(0), expected);
        EXPECT_TRUE(model.printPanel().visible());
    }
}

} // namespace
