// The list of command-line calculators: the one place (with the window factory) that names
// every subsystem. A new calculator adds its factory to its subsystem's calculators.h and one
// line here.
#include "calc/calculator_list.h"
#include "business/finance_calculators.h"
#include "business/loans_calculators.h"
#include "payroll/calculators.h"
#include "salarypackage/calculators.h"
#include "vehicle/calculators.h"

namespace gx::io {

const std::vector<Calculator>& calculators() {
    static const std::vector<Calculator> list = [] {
        std::vector<Calculator> l;
        // In the order of the calculators' keys in the command-line guide.
        l.push_back(taxCalculator());
        l.push_back(annualCalculator());
        l.push_back(monthlyCalculator());
        l.push_back(fortnightlyCalculator());
        l.push_back(weeklyCalculator());
        l.push_back(dailyCalculator());
        l.push_back(rozuzezeCalculator());
        // salary package
        l.push_back(grossupMonthlyCalculator());
        l.push_back(grossupAnnualCalculator());
        l.push_back(forwardMonthlyCalculator());
        l.push_back(forwardAnnualCalculator());

        // vehicle
        l.push_back(companyCarCalculator());
        l.push_back(carAllowanceCalculator());

        // loans and loan buster
        l.push_back(loansCalculator());
        l.push_back(loanBusterCalculator());

        // loan comparison, inflation, daily balance
        l.push_back(loanComparisonCalculator());
        l.push_back(inflationCalculator());
        l.push_back(dailyBalanceCalculator());

        for (auto& c : l)
            completeFromRow(c);
        return l;
    }();
    return list;
}

const Calculator* findCalculator(std::string_view name) {
    for (const auto& c : calculators())
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace gx::io
