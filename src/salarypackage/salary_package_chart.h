#pragma once
// The salary package's picture: the cost to company cut into where each rand goes.
#include "core/chart_data.h"

namespace gx {

class SalaryPackageModel;

// One bar of the cost to company: net pay, PAYE, UIF, skills levy, medical aid, retirement
// funds, car and travel, other expenses; each part labelled with its rand figure and share.
// The parts are the terms the model adds up to its cost to company, so they add up to it.
// Empty before a calculation that gave a cost to company.
ChartData salaryPackageChart(const SalaryPackageModel& model);

} // namespace gx
