#pragma once
// A picture as data: the series a window's model hands to whoever draws it (the chart window,
// the printout, grossup-cli chart). No Qt here; the figures are the model's own, so the drawing
// side never works anything out.
#include <string>
#include <vector>

namespace gx {

struct ChartSeries {
    std::string name;
    std::vector<double> x; // Line: one x for each y; bars: unused
    std::vector<double> y;
};

// One set of axes. A picture holds one or more, drawn one under the other.
struct ChartPlot {
    enum class Kind {
        Lines,       // series of (x, y) points joined up
        Bars,        // a bar of each series side by side in each category
        StackedBars, // the series stacked in each category
        PartsBar,    // one horizontal bar cut into parts; each series holds one value
    };
    Kind kind = Kind::Lines;
    std::string title;
    std::string xTitle;
    std::string yTitle;
    std::vector<std::string> categories; // bars: one label per category
    std::vector<ChartSeries> series;
    std::vector<std::string> labels; // PartsBar: one label per series ("Net pay R 1 000.00 (50.0%)")
    std::vector<std::string> notes;  // lines written under the axes ("Months saved: 37")
};

struct ChartData {
    std::string title;
    std::vector<ChartPlot> plots;
    // Nothing to draw (before a Calculate, after a refused one).
    bool empty() const { return plots.empty(); }
};

// "R 1 234 567.89": the money form of chart labels and notes (groups of three, two decimals).
std::string chartAmount(double v);
// "12.3%": a share worked out for the picture.
std::string chartPercent(double v);
// "11.75%": a rate as it was typed or given (up to six significant digits, no trailing zeros).
std::string chartRate(double v);

} // namespace gx
