/*
 * Carries a print from the window's button to the finished report in two steps. print() writes the
 * job's table and shows the panel; the panel's buttons then come back through run(), which runs
 * the job kept in job_. Until a print() has succeeded, run() records the choice, hides the panel
 * and stops.
 */
#include "business/ui/finance_print_view.h"

#include <QWidget>

#include "printing/report_runner.h"
#include "widgets/print_panel.h"

namespace gx::ui {

FinancePrintView::FinancePrintView(QWidget* window, gx::SharedState& shared, gx::PrintChoice& state)
    : QObject(window), window_(window), shared_(shared), state_(state),
      panel_(new PrintPanel(QStringLiteral("fraPrint"), PrintPanel::secondFlavourOptions(), window)) {
    panel_->hide();
    connect(panel_, &PrintPanel::printDirect, this, [this](int) { run(true); });
    connect(panel_, &PrintPanel::viewReport, this, [this](int) { run(false); });
    connect(panel_, &PrintPanel::cancelled, this, [this] {
        state_.hide();
        panel_->hide();
    });
}

void FinancePrintView::print(const std::optional<gx::PrintJob>& job, QWidget* ok) {
    if (!job) {
        ok->setFocus();
        return;
    }
    // job_ is replaced only after the write succeeds.
    if (!writeReportTable(window_, shared_, *job)) {
        state_.hide();
        return;
    }
    job_ = job;
    panel_->showInFront();
}

void FinancePrintView::run(bool direct) {
    if (direct)
        state_.printDirect(shared_);
    else
        state_.viewReport(shared_);
    panel_->hide();
    if (!job_)
        return;
    // A copy, so clearing the title for direct printing leaves job_ intact for a later view.
    gx::PrintJob job = *job_;
    if (direct)
        job.previewTitle.clear();
    runPrintJob(window_, shared_, job);
}

} // namespace gx::ui
