// The list of command-line calculators: the one place (with the window factory) that names
// every subsystem. A new calculator adds its factory to its subsystem's calculators.h and one
// line here.
#include <array>
#include <mutex>

#include "calc/calculator_list.h"
#include "business/finance_calculators.h"
#include "business/loans_calculators.h"
#include "payroll/calculators.h"
#include "salarypackage/calculators.h"
#include "vehicle/calculators.h"

namespace gx::io {

namespace {

struct Entry {
    std::string_view name; // the name its factory gives it (findCalculator checks)
    Calculator (*make)();
};

// In the order of the calculators' keys in the command-line guide.
constexpr Entry kEntries[] = {
    {"tax", taxCalculator},
    {"annual", annualCalculator},
    {"monthly", monthlyCalculator},
    {"fortnightly", fortnightlyCalculator},
    {"weekly", weeklyCalculator},
    {"daily", dailyCalculator},
    {"rozuzeze", rozuzezeCalculator},
    // salary package
    {"grossup-monthly", grossupMonthlyCalculator},
    {"grossup-annual", grossupAnnualCalculator},
    {"forward-monthly", forwardMonthlyCalculator},
    {"forward-annual", forwardAnnualCalculator},
    // vehicle
    {"company-car", companyCarCalculator},
    {"car-allowance", carAllowanceCalculator},
    // loans and loan buster
    {"loans", loansCalculator},
    {"loan-buster", loanBusterCalculator},
    // loan comparison, inflation, daily balance
    {"loan-comparison", loanComparisonCalculator},
    {"inflation", inflationCalculator},
    {"daily-balance", dailyBalanceCalculator},
};
constexpr std::size_t kCount = std::size(kEntries);

// Each calculator is built on first use, in its place in the list: a one-line calculation builds
// only its own (all of them with their key lists are most of a short run's memory), and a
// calculator has one address however it was found.
struct List {
    std::vector<Calculator> all = std::vector<Calculator>(kCount);
    std::array<std::once_flag, kCount> built;
};

List& list() {
    static List l;
    return l;
}

const Calculator& at(std::size_t i) {
    List& l = list();
    std::call_once(l.built[i], [&] {
        l.all[i] = kEntries[i].make();
        completeFromRow(l.all[i]);
    });
    return l.all[i];
}

} // namespace

const std::vector<Calculator>& calculators() {
    for (std::size_t i = 0; i < kCount; ++i)
        at(i);
    return list().all;
}

const Calculator* findCalculator(std::string_view name) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (kEntries[i].name == name) {
            const Calculator& c = at(i);
            return c.name == name ? &c : nullptr;
        }
    return nullptr;
}

} // namespace gx::io
