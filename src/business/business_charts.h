#pragma once
// The pictures of the finance windows, from each model's own figures. Each gives an empty
// picture while its model has nothing to show (a value missing, a refused calculation).
#include "core/chart_data.h"

namespace gx {

class LoansModel;
class LoanBusterModel;
class LoanComparisonModel;
class InflationModel;

// The balance month by month (a line from the principal down to 0) and each year's capital and
// interest stacked, from the model's schedule (rebuilt here, as every schedule operation does).
ChartData loansChart(LoansModel& model);
// The balance as agreed and with the extra payment on one set of axes; months and interest saved.
ChartData loanBusterChart(const LoanBusterModel& model);
// Repayment and total interest for each of the six terms.
ChartData loanComparisonChart(const LoanComparisonModel& model);
// The cost year by year from today to the end of the period.
ChartData inflationChart(const InflationModel& model);

} // namespace gx
