// The printouts speak one language at a time: the Afrikaans annual printout abbreviates the months
// in Afrikaans, and the English monthly printout captions the taxable part of the travel
// allowance in English only.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "payroll/annual.h"
#include "payroll/monthly.h"

using namespace gx;

namespace {

std::string textOf(const ReportRow& row, const std::string& name) {
    for (const auto& [col, value] : row)
        if (col == name) {
            if (const auto* s = std::get_if<std::string>(&value))
                return *s;
            ADD_FAILURE() << name << " is not a text";
            return {};
        }
    ADD_FAILURE() << "no column " << name;
    return {};
}

} // namespace

TEST(PrintoutLanguage, AnnualMonthsAreAbbreviatedInThePrintoutsLanguage) {
    SharedState shared;
    AnnualModel m(shared);
    m.loadWith(Settings{});
    m.setAge(40);
    m.setSalary(300000);
    (void)m.calculate(); // the labels do not depend on the figures
    const struct {
        int month;
        const char* english;
        const char* afrikaans;
    } months[] = {
        {3, "Mar", "Mrt"}, {4, "Apr", "Apr"}, {5, "May", "Mei"},  {6, "Jun", "Jun"},
        {7, "Jul", "Jul"}, {8, "Aug", "Aug"}, {9, "Sep", "Sep"},  {10, "Oct", "Okt"},
        {11, "Nov", "Nov"}, {12, "Dec", "Des"}, {1, "Jan", "Jan"}, {2, "Feb", "Feb"},
    };
    const ReportRow english = m.print(kEnglishPrint).rows.at(0);
    const ReportRow afrikaans = m.print(kAfrikaansPrint).rows.at(0);
    for (const auto& mo : months) {
        const std::string column = "AnnCalcBens" + std::to_string(mo.month);
        // A trailing space is padding of the printout's column, not part of the name.
        auto trimmed = [](std::string s) {
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            return s;
        };
        EXPECT_EQ(trimmed(textOf(english, column)), mo.english) << column;
        EXPECT_EQ(trimmed(textOf(afrikaans, column)), mo.afrikaans) << column;
    }
}

TEST(PrintoutLanguage, MonthlyTravelCaptionInOneLanguage) {
    SharedState shared;
    MonthlyModel m(shared);
    m.loadWith(Settings{});
    m.setAge(40);
    m.setSalary(30000);
    m.setTravelAllowance(5000);
    (void)m.calculate(); // the labels do not depend on the figures
    EXPECT_EQ(textOf(m.print(kEnglishPrint).rows.at(0), "TravTaxable"), "taxable");
    EXPECT_EQ(textOf(m.print(kAfrikaansPrint).rows.at(0), "TravTaxable"), "belasbaar");

    // The template takes the caption from the row and has no word of either language of its own
    // around the taxable part.
    std::ifstream f(std::string(GROSSUP_CASES_DIR) + "/../../data/Monthly.rpt");
    ASSERT_TRUE(f.good());
    const std::string rpt{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(rpt.find("belasbaar"), std::string::npos);
    EXPECT_NE(rpt.find("{TravTaxable}"), std::string::npos);
}
