#include "shell/ui/window_factory.h"

#include <QWidget>

#include "payroll/ui/annual_window.h"
#include "payroll/ui/daily_window.h"
#include "payroll/ui/fortnightly_weekly_window.h"
#include "payroll/ui/monthly_window.h"
#include "payroll/ui/rozuzeze_window.h"

namespace gx::ui {

void WindowFactory::add(const QString& name, WindowCreator creator) {
    if (creator)
        creators_[name] = std::move(creator);
    else
        creators_.erase(name);
}

bool WindowFactory::has(const QString& name) const {
    return creators_.count(name) != 0;
}

QWidget* WindowFactory::create(const QString& name, gx::SharedState& state, QWidget* parent) const {
    auto it = creators_.find(name);
    return it == creators_.end() ? nullptr : it->second(state, parent);
}

WindowFactory standardWindows() {
    WindowFactory f;
    // One line per window: f.add<WindowClass>("frmName");
    f.add<RozuzEzeWindow>("frmDaroRud");
    f.add<AnnualWindow>("frmAnnual");
    f.add<MonthlyWindow>("frmMonthly");
    f.add("frmFortNight", FortnightlyWeeklyWindow::creator(gx::PayPeriod::Fortnightly));
    f.add("frmWeekly", FortnightlyWeeklyWindow::creator(gx::PayPeriod::Weekly));
    f.add<DailyWindow>("frmDaily");
    return f;
}

} // namespace gx::ui
