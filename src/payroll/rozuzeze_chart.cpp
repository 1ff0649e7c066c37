#include "payroll/rozuzeze_chart.h"

#include <cmath>

#include "payroll/rozuzeze.h"
#include "taxengine/year_figures.h"

namespace gx {

ChartData rozuzEzeChart(const RozuzEzeModel& model) {
    ChartData out;
    const auto d = model.display();
    const double income = d.taxableIncome;
    if (!(income > 0) || !std::isfinite(income))
        return out;
    ChartPlot plot;
    plot.kind = ChartPlot::Kind::Bars;
    plot.title = "Taxable income " + chartAmount(income) + " in its tax bands";
    plot.xTitle = "Band";
    plot.yTitle = "Rand";
    ChartSeries part{"Income in the band", {}, {}}, tax{"Tax of the band", {}, {}};
    const auto& bands = model.year().bands;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto& b = bands[i];
        if (i > 0 && !(income > b.lower))
            break;
        // The band the model put the income in; the top band is the last there is.
        const bool own = (b.base == d.bandBase && b.rate == d.bandRate) || i + 1 == bands.size();
        const double top = own ? income : b.upper;
        part.y.push_back(top - b.lower);
        tax.y.push_back(own ? d.taxAboveLower : bands[i + 1].base - b.base);
        // The rate names the band (a longer label would be cut short beside seven bands); the
        // bar of the income in it gives its width.
        plot.categories.push_back(own ? chartRate(b.rate) + " (marginal)" : chartRate(b.rate));
        if (own)
            break;
    }
    plot.series = {std::move(part), std::move(tax)};
    plot.notes = {"Tax before rebates " + chartAmount(d.totalTax) + "; marginal rate " + chartRate(d.bandRate),
                  "Average rate " + chartPercent(d.averageRateBefore) + " before rebates, " +
                      chartPercent(d.averageRateAfter) + " after"};
    out.title = yearTitle("RozuzEze", model.year());
    out.plots.push_back(std::move(plot));
    return out;
}

} // namespace gx
