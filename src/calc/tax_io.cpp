// `tax`: the rate table on its own, fillTaxOnAnnualIncome on one annual taxable income.
#include "calc/calculator_list.h"
#include "taxengine/tax_table.h"

namespace gx::io {

namespace {
enum In : std::size_t { kTaxableIncome };
enum Out : std::size_t { kBandRate, kBandLower, kBandUpper, kBandBase, kTaxAboveLower, kTotalTax };
} // namespace

Calculator taxCalculator() {
    Calculator c;
    c.name = "tax";
    c.summary = "the rate table: band and tax on one annual taxable income";
    // No window edits this value, so it is limited only to what a rand amount can sensibly be;
    // negatives are allowed because the routine is defined for them.
    c.inputs = {FieldSpec{.key = "taxableIncome",
                           .kind = FieldKind::Decimal,
                           .digits = 10,
                           .decimals = 2,
                           .min = -9999999999.99,
                           .max = 9999999999.99}};
    c.outputs = {"bandRate", "bandLower", "bandUpper", "bandBase", "taxAboveLower", "totalTax"};
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        TaxBandResult& t = ctx.shared.tax;
        t.taxableIncome = in.number(kTaxableIncome, t.taxableIncome);
        fillTaxOnAnnualIncome(t);
        out.number(kBandRate, t.bandRate);
        out.number(kBandLower, t.bandLower);
        out.number(kBandUpper, t.bandUpper);
        out.number(kBandBase, t.bandBase);
        out.number(kTaxAboveLower, t.taxAboveLower);
        out.number(kTotalTax, t.totalTax);
        return {};
    };
    return c;
}

} // namespace gx::io
