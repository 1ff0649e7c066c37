// Every table of cases in tests/cases runs through the calculator's own I/O adapter, with the
// settings the program delivers (what a new settings store holds).
#include <gtest/gtest.h>

#include "../support/case_table.h"
#include "calc/calculator_io.h"

namespace {

using gx::cases::Case;

// The function-local static loads the tables on the first call and keeps the vector for the rest
// of the run, so one index means the same case in the suite's size, the test's name and its body.
const std::vector<Case>& allCases() {
    static const std::vector<Case> cases = gx::cases::loadCases(GROSSUP_CASES_DIR);
    return cases;
}

class CaseTable : public testing::TestWithParam<std::size_t> {};

TEST_P(CaseTable, ModelGivesTheListedResult) {
    const Case& c = allCases()[GetParam()];
    SCOPED_TRACE(gx::cases::describe(c));
    // A case with problem text still counts as a test and fails here with that text, instead of
    // dropping out of the run.
    ASSERT_TRUE(c.problem.empty()) << c.problem;
    const gx::io::Calculator* calc = gx::io::findCalculator(c.calculator);
    ASSERT_NE(calc, nullptr) << "no calculator named " << c.calculator;

    // Fresh state and settings for each case, so no case sees what an earlier one left.
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    gx::io::CalcOutcome outcome = calc->calculate(c.input, ctx);

    // Usage cases must return before the std::get below, which throws when the outcome holds a
    // UsageError.
    if (c.usage) {
        ASSERT_TRUE(std::holds_alternative<gx::io::UsageError>(outcome)) << "the input was accepted";
        // What the command line checks before it opens a store must catch it too.
        EXPECT_TRUE(calc->validate(c.input).has_value()) << "only the calculation itself refused the input";
        return;
    }
    if (auto* e = std::get_if<gx::io::UsageError>(&outcome))
        FAIL() << "refused as bad usage: " << e->line();
    const auto& result = std::get<gx::io::CalcResult>(outcome);
    if (c.error) {
        ASSERT_TRUE(result.refusal.has_value()) << "calculated: " << result.output.dump();
        EXPECT_EQ(result.refusal->title, (*c.error)["title"].get<std::string>());
        EXPECT_EQ(result.refusal->text, (*c.error)["message"].get<std::string>());
        return;
    }
    ASSERT_FALSE(result.refusal.has_value())
        << "refused: " << result.refusal->title << " / " << result.refusal->text;
    // Reached only when neither usage nor error is set, so output is dereferenced here. An empty
    // diff means a match.
    const std::string diff = gx::cases::compare(*c.output, result.output, c.tolerance);
    EXPECT_TRUE(diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseTable, testing::Range<std::size_t>(0, allCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return gx::cases::testName(allCases()[info.param], info.param);
                         });

} // namespace
