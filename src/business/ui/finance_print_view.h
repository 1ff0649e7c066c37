#pragma once
// The print panel (fraPrint) of the loan comparison, inflation and daily-balance windows, wired
// to the report runner: Print writes the window's row and shows the panel; "P&rint directly to
// printer" and "&View/Export report" run the template over that row; every button hides it.
#include <QObject>
#include <optional>
#include <string>

#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"

class QWidget;

namespace gx::ui {

class PrintPanel;

class FinancePrintView : public QObject {
    Q_OBJECT
public:
    FinancePrintView(QWidget* window, gx::SharedState& shared, gx::PrintChoice& state);

    // The window's Print step: `job` is what its model's print() gave. Nothing to print puts
    // the focus on `ok`.
    void print(const std::optional<gx::PrintJob>& job, QWidget* ok);
    PrintPanel* panel() const { return panel_; }

private:
    void run(bool direct);

    QWidget* window_;
    gx::SharedState& shared_;
    gx::PrintChoice& state_;
    PrintPanel* panel_;
    // The rows Print wrote, written again with the report in one held step when a destination
    // is chosen, so the page shows these figures even if another print wrote the table since.
    std::optional<gx::PrintJob> job_;
};

} // namespace gx::ui
