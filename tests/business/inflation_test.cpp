/*
 * Checks the inflation figures against compound growth worked out with std::pow. Inputs go in
 * through setters, then a spin step or calculate() produces the future cost and the buying power.
 * The figures live in gx::SharedState, which each test creates before its model, so they outlast a
 * model and vanish when the shared state is reset. print() turns them into a single report row and
 * opens the print panel, which closes again once a destination is chosen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "business/inflation.h"

namespace {

using gx::InflationModel;

struct SpinCase {
    const char* name;
    double period;
    double rate;
    // A pointer to member lets one test body drive all four spin methods; the call needs the
    // brackets in (model.*c.step)() because a call binds tighter than .* does.
    bool (InflationModel::*step)();
    double periodAfter;
    double rateAfter;
    bool beep;
};

class InflationSpin : public testing::TestWithParam<SpinCase> {};

TEST_P(InflationSpin, StepsStopsAtTheLimitsAndBeeps) {
    const SpinCase& c = GetParam();
    gx::SharedState shared;
    InflationModel model(shared);
    model.setPresentCost(1000);
    model.setPeriod(c.period);
    model.setRate(c.rate);
    // The step runs first, as the checks below read what it left behind. True means a beep, which
    // does not always mean a refused step: -0.25 stepped up moves to 0 and still beeps.
    EXPECT_EQ((model.*c.step)(), c.beep);
    EXPECT_EQ(model.values().period, c.periodAfter);
    EXPECT_EQ(model.values().rate, c.rateAfter);
    // Each step recalculates with the new values.
    const double expected = 1000 * std::pow(1 + c.rateAfter / 100, c.periodAfter);
    // calculate() is not called in this test, so the cost must be right even after a step that
    // stayed at its limit.
    EXPECT_NEAR(model.values().futureCost, expected, 1e-6);
}

// Values are compared exactly, so a landing point such as -0.1 + 0.25 is written as the sum. The
// names become part of the test names, where a dot is not permitted, hence 29_75.
INSTANTIATE_TEST_SUITE_P(
    Steps, InflationSpin,
    testing::Values(
        SpinCase{"periodUp", 5, 6, &InflationModel::spinPeriodUp, 6, 6, false},
        SpinCase{"periodUpAt40StaysAndBeeps", 40, 6, &InflationModel::spinPeriodUp, 40, 6, true},
        SpinCase{"periodUpFrom0Gives1", 0, 6, &InflationModel::spinPeriodUp, 1, 6, false},
        SpinCase{"periodDown", 5, 6, &InflationModel::spinPeriodDown, 4, 6, false},
        SpinCase{"periodDownFrom1Gives0", 1, 6, &InflationModel::spinPeriodDown, 0, 6, false},
        SpinCase{"periodDownAt0StaysAndBeeps", 0, 6, &InflationModel::spinPeriodDown, 0, 6, true},
        SpinCase{"rateUp", 3, 6, &InflationModel::spinRateUp, 3, 6.25, false},
        SpinCase{"rateUpFrom29_75Gives30", 3, 29.75, &InflationModel::spinRateUp, 3, 30, false},
        SpinCase{"rateUpFrom30Gives30_25", 3, 30, &InflationModel::spinRateUp, 3, 30.25, false},
        SpinCase{"rateUpAt40StaysAndBeeps", 3, 40, &InflationModel::spinRateUp, 3, 40, true},
        SpinCase{"rateUpToExactly0Beeps", 3, -0.25, &InflationModel::spinRateUp, 3, 0, true},
        SpinCase{"rateUpPast0DoesNotBeep", 3, -0.1, &InflationModel::spinRateUp, 3, -0.1 + 0.25, false},
        SpinCase{"rateDown", 3, 6, &InflationModel::spinRateDown, 3, 5.75, false},
        SpinCase{"rateDownAtMinus5StaysAndBeeps", 3, -5, &InflationModel::spinRateDown, 3, -5, true},
        SpinCase{"rateDownAbove30StepsWithinTheEdit", 3, 40, &InflationModel::spinRateDown, 3, 39.75, false},
        SpinCase{"rateDownTo0IsSilent", 3, 0.25, &InflationModel::spinRateDown, 3, 0, false}),
    [](const testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

TEST(Inflation, LoopMatchesThePowersOverEveryPeriod) {
    gx::SharedState shared;
    InflationModel model(shared);
    model.setPresentCost(1000);
    model.setRate(6);
    for (int period = 0; period <= 40; ++period) {
        model.setPeriod(period);
        model.calculate();
        // Dividing by the expected value makes the tolerance relative, so it is equally strict at
        // period 0 (1000) and at period 40 (about 10285.72).
        EXPECT_NEAR(model.values().futureCost / (1000 * std::pow(1.06, period)), 1, 1e-12) << period;
        EXPECT_NEAR(model.values().buyingPower / (1000 / std::pow(1.06, period)), 1, 1e-12) << period;
    }
}

TEST(Inflation, PrintWritesTheRowOnlyWhenThereIsAFigureToShow) {
    gx::SharedState shared;
    InflationModel model(shared);
    EXPECT_FALSE(model.print().has_value()) << "future cost 0";
    EXPECT_FALSE(model.printPanel().visible());

    model.setPresentCost(1000000);
    model.setPeriod(40);
    model.setRate(40);
    model.calculate();
    // 1000000 * 1.4^40 is about 7 * 10^11. The assertion stops the test here if the limit moves,
    // since the next check would then prove nothing.
    ASSERT_TRUE(model.tooLarge());
    EXPECT_FALSE(model.print().has_value()) << "too large to display";

    model.setPeriod(10);
    model.setRate(6);
    model.calculate();
    auto job = model.print();
    ASSERT_TRUE(job.has_value());
    EXPECT_TRUE(model.printPanel().visible());
    EXPECT_EQ(job->table, "Inflation");
    EXPECT_EQ(job->templateName, "Inflatin.rpt");
    EXPECT_EQ(job->previewTitle, "Inflation - To export printout click on the suitcase button or goto Help");
    ASSERT_EQ(job->rows.size(), 1u);
    // Row equality covers column names, order and value types: 10.0 is held as a double, and an
    // integer 10 would not compare equal.
    const gx::ReportRow expected = {
        {"PresCost", gx::sql::Value{1000000.0}},
        {"Period", gx::sql::Value{10.0}},
        {"InflaRate", gx::sql::Value{6.0}},
        {"Ans1", gx::sql::Value{model.values().futureCost}},
        {"ANS2", gx::sql::Value{model.values().buyingPower}},
    };
    EXPECT_EQ(job->rows[0], expected);

    model.printPanel().printDirect(shared);
    EXPECT_EQ(shared.printDestination, 1);
    EXPECT_FALSE(model.printPanel().visible());
}

TEST(Inflation, ValuesOutliveTheWindowUntilReset) {
    gx::SharedState shared;
    {
        // The inner scope destroys the first model, so whatever the second one reads must have
        // come from the shared state.
        InflationModel model(shared);
        model.setPresentCost(1000);
        model.setPeriod(10);
        model.setRate(-5);
        model.calculate();
    }
    InflationModel reopened(shared);
    EXPECT_EQ(reopened.values().presentCost, 1000);
    EXPECT_EQ(reopened.values().period, 10);
    EXPECT_EQ(reopened.values().rate, -5);
    // 1000 * 0.95^10 is about 598.74; no calculate() runs on the reopened model, so the result
    // itself was kept.
    EXPECT_NEAR(reopened.values().futureCost, 598.74, 0.005);

    // The reset goes to the shared state, not the model, yet the open model must show zeros at
    // once.
    shared.initialiseAll();
    const auto& v = reopened.values();
    EXPECT_EQ(v.presentCost, 0);
    EXPECT_EQ(v.period, 0);
    EXPECT_EQ(v.rate, 0);
    EXPECT_EQ(v.futureCost, 0);
    EXPECT_EQ(v.buyingPower, 0);
}

} // namespace
