/*
 * Ties the inflation inputs, spin buttons and results to the model. Typed values go from the edits
 * into the model through valueChanged; the spin buttons work the other way, changing the model
 * first and then reloading the fields from it. Calculate, Print, activation and the spins all end
 * in showResults(), which copies the figures out of the model. The chart reads the same model and
 * is blanked when the results go stale.
 */
#include "business/ui/inflation_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "business/business_charts.h"
#include "charts/chart_window.h"
#include "business/ui/finance_controls.h"
#include "business/ui/finance_print_view.h"
#include "widgets/stale_results.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/beep.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/spin_buttons.h"

namespace gx::ui {

// Builds the controls first, then the print view, the stale watcher and the chart link, and calls
// activate() last. That order matters, because activate() fills the fields and calculates at once,
// so whatever calculate() and showResults() touch must exist by then.
InflationWindow::InflationWindow(gx::SharedState& shared, QWidget* parent) : QWidget(parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(gx::InflationModel::kCaption));

    const auto& fields = gx::InflationModel::fields();
    presentCost_ = new IntegerEdit(fields.at(0), this);
    period_ = new IntegerEdit(fields.at(1), this);
    rate_ = new DecimalEdit(fields.at(2), this);
    futureCost_ = new ResultField(QStringLiteral("numAns1"), 0, this);
    buyingPower_ = new ResultField(QStringLiteral("numAns2"), 0, this);
    tooLarge_ = new QLabel(QLatin1String(gx::InflationModel::kTooLargeText), this);
    tooLarge_->setObjectName(QStringLiteral("lblTooLarge"));
    tooLarge_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    tooLarge_->hide();

    connect(presentCost_, &NumberEdit::valueChanged, this, [this](double v) { model_.setPresentCost(v); });
    connect(period_, &NumberEdit::valueChanged, this, [this](double v) { model_.setPeriod(v); });
    connect(rate_, &NumberEdit::valueChanged, this, [this](double v) { model_.setRate(v); });
    connect(period_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::InflationModel::periodTooLarge()); });
    connect(rate_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::InflationModel::rateOutOfRange()); });

    // Up to 15 digits for the results.
    const int figureWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000000000000")) + 16;
    futureCost_->setFixedWidth(figureWidth);
    buyingPower_->setFixedWidth(figureWidth);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int row = 0;
    // Captures row by reference, and addFigureLine advances it, so the order of the calls below is
    // the order of the lines on screen.
    auto line = [&](const char* caption, const char* before, QWidget* figure, const char* after) {
        addFigureLine(grid, row, caption, before, figure, after);
    };
    line("Present cost", "R", presentCost_, "");
    line("Period", "", period_, "year/s.");
    line("Inflation rate", "", rate_, "% p.a.");
    grid->setRowMinimumHeight(row++, 8);
    // The three inputs take rows 0 to 2 and the gap row 3, so this line lands in row 4 and leaves
    // row at 5. The label below therefore goes to row - 1 = 4, sharing the cell with the figure;
    // showResults() keeps just one of the two visible.
    line("Future value/cost", "R", futureCost_, "");
    // The label takes the future cost's place when the figure is too large.
    grid->addWidget(tooLarge_, row - 1, 2, Qt::AlignLeft);
    line("Buying power", "R", buyingPower_, "");
    grid->setColumnStretch(2, 1);

    auto* periodSpin = new SpinButtons(QStringLiteral("spPeriod"), this);
    auto* rateSpin = new SpinButtons(QStringLiteral("spInflation"), this);
    const WindowButtons buttons = windowButtons(this);
    ok_ = buttons.ok;
    stackLayouts(this, {grid, spinRow(periodSpin, "Period", rateSpin, "Inflation rate", this), buttons.row});

    printView_ = new FinancePrintView(this, shared, model_.printPanel());

    // The model makes the step and recalculates before spun() runs. Its return value tells spun()
    // whether to beep.
    connect(periodSpin, &SpinButtons::up, this, [this] { spun(model_.spinPeriodUp()); });
    connect(periodSpin, &SpinButtons::down, this, [this] { spun(model_.spinPeriodDown()); });
    connect(rateSpin, &SpinButtons::up, this, [this] { spun(model_.spinRateUp()); });
    connect(rateSpin, &SpinButtons::down, this, [this] { spun(model_.spinRateDown()); });
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(buttons.calculate, &QPushButton::clicked, this, &InflationWindow::calculate);
    // model_.print() may calculate, so the results are shown again afterwards, even when there was
    // nothing to print and the focus went to OK.
    connect(buttons.print, &QPushButton::clicked, this, [this] {
        printView_->print(model_.print(), ok_);
        showResults(); // Print calculated
    });
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, &InflationWindow::activate);
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, {futureCost_, buyingPower_});

    tabChain({presentCost_, period_, rate_, ok_, buttons.calculate, buttons.print});
    enterRunsCalculate(this, buttons.calculate);
    // spun() uses chart_ without a null check, so the link has to be made here, before the user
    // can reach the spin buttons.
    chart_ = new gx::charts::ChartLink(this, buttons.print, [this] { return gx::inflationChart(model_); });
    connect(stale_, &StaleResults::wentStale, chart_, &gx::charts::ChartLink::blank);

    // The size is fixed only after the first results are in, when showResults() has settled
    // whether the figure or the label takes up the shared cell.
    activate();
    setFixedSize(sizeHint());
}

void InflationWindow::activate() {
    const auto& v = model_.values();
    presentCost_->setValue(v.presentCost);
    period_->setValue(v.period);
    rate_->setValue(v.rate);
    calculate();
}

// Qt keeps override cursors on a stack, so each set needs its restore; an early return added
// between them would leave the wait cursor on.
void InflationWindow::calculate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_.calculate();
    showResults();
    QApplication::restoreOverrideCursor();
}

// Shows what the model holds and calculates nothing itself. When the future cost is too large its
// field is hidden and keeps its previous figure, so nothing should read the result back from the
// field. The buying power is shown in both cases.
void InflationWindow::showResults() {
    const auto& v = model_.values();
    const bool tooLarge = model_.tooLarge();
    tooLarge_->setVisible(tooLarge);
    futureCost_->setVisible(!tooLarge);
    if (!tooLarge)
        futureCost_->setValue(v.futureCost);
    buyingPower_->setValue(v.buyingPower);
    if (stale_)
        stale_->mirror();
}

// Runs after the model has already taken the step. A beep does not stop the refresh: the fields,
// results and chart are brought up to date either way. The present cost is not reloaded, since the
// spin buttons are for the period and rate.
void InflationWindow::spun(bool beeped) {
    if (beeped)
        beep();
    const auto& v = model_.values();
    period_->setValue(v.period);
    rate_->setValue(v.rate);
    showResults();
    chart_->refresh(); // the spin worked out new results: the picture follows them
    ok_->setFocus();
}

} // namespace gx::ui
