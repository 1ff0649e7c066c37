#pragma once
// RozuzEze's picture: the taxable income cut into the bands it crosses.
#include "core/chart_data.h"

namespace gx {

class RozuzEzeModel;

// For each band the income crosses: the part of the income in it and that part's tax, with the
// marginal and the average rate. The tax of a band below the income's own is the step between
// the published bases, so the bands' tax adds up to the model's tax before rebates.
// Empty while the taxable income is not above 0.
ChartData rozuzEzeChart(const RozuzEzeModel& model);

} // namespace gx
