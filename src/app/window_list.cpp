/*
 * Builds the table that links each window name to the way its window is created; the program's
 * main hands it to the main window. Most names map to a class of their own, while the fortnightly
 * and weekly names, and the four salary package names, share a class and differ in the period or
 * form bound to them.
 */
#include "shell/ui/window_factory.h"

#include <QWidget>

#include "business/ui/daily_balance_window.h"
#include "business/ui/inflation_window.h"
#include "business/ui/loan_comparison_window.h"
#include "business/ui/loan_buster_window.h"
#include "business/ui/loans_window.h"
#include "payroll/ui/annual_window.h"
#include "payroll/ui/daily_window.h"
#include "payroll/ui/fortnightly_weekly_window.h"
#include "payroll/ui/monthly_window.h"
#include "payroll/ui/rozuzeze_window.h"
#include "salarypackage/ui/salary_package_window.h"
#include "vehicle/ui/car_allowance_window.h"
#include "vehicle/ui/company_car_window.h"

namespace gx::ui {

WindowFactory standardWindows() {
    WindowFactory f;
    // One line per window: f.add<WindowClass>("frmName"); a name registered here enables its
    // menu entry.
    f.add<RozuzEzeWindow>("frmDaroRud");
    f.add<AnnualWindow>("frmAnnual");
    f.add<MonthlyWindow>("frmMonthly");
    // One class serves both pay periods, so the period is fixed here by the creator registered
    // under each name.
    f.add("frmFortNight", FortnightlyWeeklyWindow::creator(gx::PayPeriod::Fortnightly));
    f.add("frmWeekly", FortnightlyWeeklyWindow::creator(gx::PayPeriod::Weekly));
    f.add<DailyWindow>("frmDaily");
    // salary package
    for (const gx::SalaryPackageForm* form :
         {&gx::kGrossupMonthly, &gx::kGrossupAnnual, &gx::kForwardMonthly, &gx::kForwardAnnual})
        f.add(QLatin1String(form->window), [form](gx::SharedState& state, QWidget* parent) -> QWidget* {
            // The lambda copies the pointer, not the form, so it stays valid after the loop
            // variable is gone, but the form itself must outlive the factory.
            return new SalaryPackageWindow(state, *form, parent);
        });

    // vehicle
    f.add<CompanyCarWindow>("frmCompCar");
    f.add<CarAllowanceWindow>("frmCarAll1");

    // loans and loan buster
    f.add<LoansWindow>("frmLoans");
    f.add<LoanBusterWindow>("frmLoanBuster");

    // loan comparison, inflation, daily balance
    f.add<LoanComparisonWindow>("frmLoanComp");
    f.add<InflationWindow>("frmInflation");
    f.add<DailyBalanceWindow>("frmDayBal");

    return f;
}

} // namespace gx::ui
