/*
 * Compares one bond over several terms in a grid, one row for each term. The two edits write to
 * the model, and fillGrid() turns the model's terms into text after each calculation or print.
 * When the inputs change and the results go stale, the amounts are blanked but the term labels
 * stay. The chart is drawn from the same model and blanked at the same moment.
 */
#include "business/ui/loan_comparison_window.h"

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
#include "report/report.h"
#include "widgets/stale_results.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/amount_grid.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"

namespace gx::ui {

// Also used to measure the column widths, so a change to the pattern carries through to the
// layout. The pattern groups thousands with spaces and ends in a space.
QString LoanComparisonWindow::formatAmount(double value) {
    return gx::report::formatNumber(value, QStringLiteral("# ### ### ##0.00 "));
}

// Sets up the edits, grid, buttons, print view, stale watcher and chart link before calling
// activate(), which calculates and fills the grid straight away.
LoanComparisonWindow::LoanComparisonWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(gx::LoanComparisonModel::kCaption));

    const auto& fields = gx::LoanComparisonModel::fields();
    amount_ = new DecimalEdit(fields.at(0), this);
    rate_ = new DecimalEdit(fields.at(1), this);
    connect(amount_, &NumberEdit::valueChanged, this, [this](double v) { model_.setAmount(v); });
    connect(rate_, &NumberEdit::valueChanged, this, [this](double v) { model_.setRate(v); });
    connect(rate_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::LoanComparisonModel::rateTooHigh()); });

    auto* inputs = new QGridLayout;
    inputs->setHorizontalSpacing(6);
    auto* amountCaption = new QLabel(QStringLiteral("Bond amount"), this);
    amountCaption->setBuddy(amount_);
    inputs->addWidget(amountCaption, 0, 0);
    inputs->addWidget(new QLabel(QStringLiteral(": R"), this), 0, 1);
    inputs->addWidget(amount_, 0, 2);
    auto* rateCaption = new QLabel(QStringLiteral("Interest rate"), this);
    rateCaption->setBuddy(rate_);
    inputs->addWidget(rateCaption, 1, 0);
    inputs->addWidget(new QLabel(QStringLiteral(":"), this), 1, 1);
    inputs->addWidget(rate_, 1, 2);
    inputs->addWidget(new QLabel(QStringLiteral("%p.a."), this), 1, 3);
    inputs->setColumnStretch(4, 1);

    // Seven rows are the heading row 0 and the six terms in rows 1 to 6; fillGrid() and the
    // blanking below both start at row 1. A seventh term would need another row here.
    grid_ = new AmountGrid(QStringLiteral("grdPayments"), 7, 4, this);
    const QStringList headings = {QStringLiteral(" Period "), QStringLiteral("Monthly repayment"),
                                  QStringLiteral("   Total Interest   "), QStringLiteral("  Total Paid    ")};
    grid_->setHeadings(headings);
    // The first column is as wide as its heading and a fifth more; the amounts have fixed widths.
    grid_->setColumnWidth(0, fontMetrics().horizontalAdvance(headings.at(0)) * 6 / 5 + 8);
    // Each amount column holds its heading and the largest figure the edits allow (a bond of
    // R 99 999 999.99 at 50 % over 30 years pays over R 1 500 million) on one line.
    const int widest = fontMetrics().horizontalAdvance(formatAmount(9999999999.99)) + 16;
    // Column 0 was sized above. Each amount column takes the wider of its own heading and the
    // largest figure, so neither is cut off.
    for (int c = 1; c < 4; ++c)
        grid_->setColumnWidth(c, qMax(widest, fontMetrics().horizontalAdvance(headings.at(c)) + 16));
    // Follows the headings and column widths, which decide how much room the grid needs.
    grid_->fitToContents();

    const WindowButtons buttons = windowButtons(this);
    ok_ = buttons.ok;
    // stackLayouts() accepts layouts only, so the grid is wrapped in one.
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(grid_);
    stackLayouts(this, {inputs, gridRow, buttons.row});

    printView_ = new FinancePrintView(this, shared_, model_.printPanel());

    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(buttons.calculate, &QPushButton::clicked, this, &LoanComparisonWindow::calculate);
    // model_.print() may recalculate, so the grid is filled again whether or not there was a job
    // to print.
    connect(buttons.print, &QPushButton::clicked, this, [this] {
        printView_->print(model_.print(), ok_);
        fillGrid(); // Print calculated
    });
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, &LoanComparisonWindow::activate);
    // The results are grid cells, not result fields, so the field list is empty and a function
    // does the blanking. It clears columns 1 to 3 of each term's row and leaves column 0, so the
    // terms remain readable.
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, {}, [this] {
        for (int row = 1; row <= static_cast<int>(model_.terms().size()); ++row)
            for (int column = 1; column <= 3; ++column)
                grid_->setCell(row, column, QString(), Qt::AlignCenter);
    });

    tabChain({amount_, rate_, ok_, buttons.calculate, buttons.print});
    enterRunsCalculate(this, buttons.calculate);
    // Kept in a local variable because only the connection below needs it.
    auto* chart = new gx::charts::ChartLink(this, buttons.print, [this] { return gx::loanComparisonChart(model_); });
    connect(stale_, &StaleResults::wentStale, chart, &gx::charts::ChartLink::blank);

    // Last but one, so that the grid is filled before its size goes into the window's fixed size.
    activate();
    setFixedSize(sizeHint());
}

// Puts the model's inputs back into the edits before calculating, so the fields and the new
// figures agree.
void LoanComparisonWindow::activate() {
    amount_->setValue(model_.amount());
    rate_->setValue(static_cast<double>(model_.rate()));
    calculate();
}

// Filling the grid is part of the wait. The override cursor must be restored on each way out, as
// Qt stacks them.
void LoanComparisonWindow::calculate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_.calculate();
    fillGrid();
    QApplication::restoreOverrideCursor();
}

// Writes each term's cells anew, which also brings back amounts that were blanked. The row follows
// the order of the model's terms, the first going to row 1.
void LoanComparisonWindow::fillGrid() {
    int row = 1;
    for (const auto& t : model_.terms()) {
        grid_->setCell(row, 0, QString::fromStdString(t.label));
        // Figures right-aligned, so that their digits stand in columns as on the printout.
        grid_->setCell(row, 1, formatAmount(t.repayment), Qt::AlignRight | Qt::AlignVCenter);
        grid_->setCell(row, 2, formatAmount(t.totalInterest), Qt::AlignRight | Qt::AlignVCenter);
        grid_->setCell(row, 3, formatAmount(t.totalPaid), Qt::AlignRight | Qt::AlignVCenter);
        ++row;
    }
    // Told last, once all the cells hold the new figures.
    if (stale_)
        stale_->mirror();
}

} // namespace gx::ui
