// The rate table and the whole annual computation, over a spread of incomes that reaches every
// band, so that branch prediction does not flatter the figures.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "taxengine/annual_paye.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace {

// Times the tax engine at two levels: the tax on one annual income, and the annual computation
// with the medical credits around it. The cases are drawn before timing from generators with fixed
// seeds, and the loops walk 4096 of them in a circle. Each benchmark keeps one work record and
// hands it to every pass.
std::vector<double> incomeSpread(std::size_t n) {
    std::mt19937_64 rng(42);
    // The range starts below zero so that negative incomes are timed too: 10000 out of 2510000, or
    // about 16 of the 4096 draws.
    std::uniform_real_distribution<double> d(-10000, 2500000);
    std::vector<double> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

void fillTaxOnAnnualIncome(benchmark::State& state) {
    const auto incomes = incomeSpread(4096);
    gx::TaxBandResult work;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask works as a remainder because 4096 is a power of two: 4096 & 4095 is 0 again.
        // The size of the spread and the mask must change together.
        work.taxableIncome = incomes[i++ & 4095];
        // The gx:: is needed: the benchmark has the same name, and an unqualified call would find
        // the benchmark itself.
        gx::fillTaxOnAnnualIncome(work);
        benchmark::DoNotOptimize(work.totalTax);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fillTaxOnAnnualIncome);

struct AnnualCase {
    gx::AnnualPayeInput in;
    gx::MonthCounts members;
};

std::vector<AnnualCase> annualSpread(std::size_t n) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> salary(0, 2000000);
    std::uniform_real_distribution<double> small(0, 60000);
    std::uniform_int_distribution<int> age(18, 90);
    std::uniform_int_distribution<int> members(0, 6);
    std::uniform_int_distribution<int> day(0, 364);
    std::vector<AnnualCase> v(n);
    for (auto& c : v) {
        c.in.age = static_cast<std::int16_t>(age(rng));
        c.in.salary = salary(rng);
        c.in.employerMedical = small(rng);
        c.in.employeeMedical = small(rng);
        c.in.employerFund = small(rng);
        c.in.employeeFund = small(rng);
        // Non-zero in about one case in three, like the travel allowance below; the bonus is
        // non-zero in about half.
        c.in.commissions = rng() % 3 == 0 ? small(rng) : 0;
        c.in.bonus = rng() % 2 == 0 ? small(rng) : 0;
        c.in.travelAllowance = rng() % 3 == 0 ? small(rng) : 0;
        c.in.rate = rng() % 2 ? 0.8 : 0.2;
        int a = day(rng), b = day(rng);
        if (rng() % 2 == 0) {
            a = 0;
            b = 364; // most payrolls cover the whole year
        }
        // The two draws come in either order, so the smaller becomes the start: 200 and 30 give
        // days 30 to 200. Equal draws give a period that starts and ends on the same day.
        c.in.start = gx::taxyear::kFirstDay + std::min(a, b);
        c.in.end = gx::taxyear::kFirstDay + std::max(a, b);
        for (auto& m : c.members)
            m = static_cast<std::int16_t>(members(rng));
    }
    return v;
}

// What the annual window's Calculate does: credits, the tax routine, the additional credit and
// the net deduction.
void annualTax(benchmark::State& state) {
    const auto cases = annualSpread(4096);
    gx::TaxBandResult work;
    std::size_t i = 0;
    for (auto _ : state) {
        const AnnualCase& c = cases[i++ & 4095];
        // A copy for this pass, so that the stored case is unchanged when its turn comes again,
        // whatever the call does with the counts.
        gx::MonthCounts members = c.members;
        // This credit is needed twice below, for the additional credit and for the net deduction,
        // so it has to come first.
        const std::int32_t mtc = gx::medicalCreditForPeriod(c.in.employerMedical, c.in.employeeMedical, c.in.start, c.in.end, members);
        const gx::AnnualTaxResult r = gx::annualTax(c.in, work);
        const double amtc = gx::additionalMedicalCredit(c.in.age, c.in.employerMedical, c.in.employeeMedical, mtc);
        const double net = gx::netTaxDeduction(r.taxLiability, mtc, amtc);
        benchmark::DoNotOptimize(net);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(annualTax);

} // namespace

BENCHMARK_MAIN();
