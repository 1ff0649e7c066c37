// The command-line adapters of the five tax windows, beyond the case tables: the printout they
// hand to the runner, the name key, and settings keys that stay with their own calculation.
#include <gtest/gtest.h>

#include "payroll/tax_window_common.h"
#include "calc/calculator_io.h"

using namespace gx;

namespace {

// What one calculator's printout must carry. The first field is the key for findCalculator, and
// the last is the text expected in the TypeAM column when printing in Afrikaans.
struct Expected {
    const char* calculator;
    const char* table;
    const char* templateName;
    const char* typeAfrikaans;
};

// Fortnightly and weekly write to the same table, so only the template name and the TypeAM text
// tell their printouts apart.
const Expected kPrintouts[] = {
    {"annual", "IRP5Ann", "Annual.rpt", "Jaarlikse Inkomste"},
    {"monthly", "IRP5Mon", "Monthly.rpt", "Maandelikse Inkomste"},
    {"fortnightly", "IRP5Week", "FortNightly.rpt", "Twee Weeklikse Inkomste"},
    {"weekly", "IRP5Week", "Weekly.rpt", "Weeklikse Inkomste"},
    {"daily", "IRP5Day", "Daily.rpt", "Daaglikse Inkomste"},
};

// Returns a reference into the job's first row, so the job must outlive the result. A job without
// rows throws from at(0) instead of reaching the failure below.
const sql::Value& column(const PrintJob& job, const std::string& name) {
    for (const auto& [col, value] : job.rows.at(0))
        if (col == name)
            return value;
    // Static, so that the reference returned after a missing column stays valid once the function
    // has ended.
    static const sql::Value none;
    ADD_FAILURE() << "no column " << name;
    return none;
}

// Reads one figure from a calculation. A usage error or a refusal is recorded as a test failure
// and gives 0, so the caller's comparison still runs; a missing key throws from at().
double outputOf(const io::CalcOutcome& outcome, const char* key) {
    const auto* result = std::get_if<io::CalcResult>(&outcome);
    if (!result || result->refusal) {
        ADD_FAILURE() << "not calculated";
        return 0;
    }
    return result->output.at(key).get<double>();
}

} // namespace

TEST(TaxWindowIo, PrintHandsOverTheWindowsPrintoutInTheChosenLanguage) {
    for (const auto& e : kPrintouts) {
        SCOPED_TRACE(e.calculator);
        const io::Calculator* calc = io::findCalculator(e.calculator);
        ASSERT_NE(calc, nullptr);
        EXPECT_TRUE(calc->hasLanguage);
        EXPECT_TRUE(calc->hasName);
        ASSERT_TRUE(calc->print);
        SharedState shared;
        // Starts at a value other than 0, so the check for 0 further down proves that print set
        // it.
        shared.printDestination = 1;
        io::CalcContext ctx{shared, Settings{}};
        const io::json input = {{"age", 45}, {"salary", 9000}, {"name", "Sipho Dlamini"}};
        auto outcome = calc->print(input, ctx, kAfrikaansPrint);
        ASSERT_TRUE(std::holds_alternative<io::PrintResult>(outcome));
        const auto& result = std::get<io::PrintResult>(outcome);
        ASSERT_FALSE(result.refusal);
        ASSERT_TRUE(result.job);
        EXPECT_EQ(result.job->table, e.table);
        EXPECT_EQ(result.job->templateName, e.templateName);
        EXPECT_EQ(column(*result.job, "TypeAM"), sql::Value{std::string(e.typeAfrikaans)});
        EXPECT_EQ(column(*result.job, "Employee"), sql::Value{std::string("Vir : Sipho Dlamini")});
        EXPECT_EQ(column(*result.job, "AgeNum"), sql::Value{std::int64_t{45}});
        EXPECT_EQ(column(*result.job, "SalNum"), sql::Value{9000.0});
        EXPECT_EQ(shared.printDestination, 0); // the preview window, from which the PDF is made

        // The same context again, now without a name: the caption is still printed, with nothing
        // after it.
        auto english = calc->print({{"age", 45}}, ctx, kEnglishPrint);
        ASSERT_TRUE(std::holds_alternative<io::PrintResult>(english));
        EXPECT_EQ(column(*std::get<io::PrintResult>(english).job, "Employee"),
                  sql::Value{std::string(" For : ")});
    }
}

TEST(TaxWindowIo, PrintRefusesANameLongerThanTheBoxAndPassesOnTheWindowsRefusal) {
    SharedState shared;
    io::CalcContext ctx{shared, Settings{}};
    for (const auto& e : kPrintouts) {
        SCOPED_TRACE(e.calculator);
        // The longest accepted name is 50 characters: 51 gives a usage error naming the key, and
        // 50 gives a print result.
        auto tooLong = io::findCalculator(e.calculator)->print({{"name", std::string(51, 'n')}}, ctx, 0);
        ASSERT_TRUE(std::holds_alternative<io::UsageError>(tooLong));
        EXPECT_EQ(std::get<io::UsageError>(tooLong).key, "name");
        auto fits = io::findCalculator(e.calculator)->print({{"name", std::string(50, 'n')}}, ctx, 0);
        EXPECT_TRUE(std::holds_alternative<io::PrintResult>(fits));
    }
    // March and April are different months, so the window itself refuses. That refusal arrives
    // inside a PrintResult without a job, not as a UsageError.
    auto refused = io::findCalculator("monthly")->print(
        {{"startDate", "01/03/2024"}, {"endDate", "01/04/2024"}}, ctx, kEnglishPrint);
    ASSERT_TRUE(std::holds_alternative<io::PrintResult>(refused));
    const auto& r = std::get<io::PrintResult>(refused);
    EXPECT_FALSE(r.job);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, "The Start and End dates entered must be for the same Month");
}

TEST(TaxWindowIo, SettingsKeysApplyToTheirOwnCalculationOnly) {
    // A batch runs its rows through one context: a row's settings must not reach the next row.
    SharedState shared;
    Settings setup;
    setup.employeeUIF = 1;
    setup.uifLimit = 17712;
    io::CalcContext ctx{shared, setup};
    const io::Calculator* calc = io::findCalculator("fortnightly");
    // The row's own rate wins over the setup's: 2% of 1000 is 20. This call must come first,
    // because the next one, without the key, would also give 20 instead of 1% = 10 if the override
    // stayed in the context.
    EXPECT_DOUBLE_EQ(outputOf(calc->calculate({{"salary", 1000}, {"employeeUIF", 2}}, ctx), "uifEmployee"),
                     20);
    EXPECT_DOUBLE_EQ(outputOf(calc->calculate({{"salary", 1000}}, ctx), "uifEmployee"), 10);
    EXPECT_EQ(ctx.settings, setup);
}
