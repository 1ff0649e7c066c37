/*
 * Shows how the tax on one taxable income is built up, with two integer inputs and eight result
 * fields around a gx::RozuzEzeModel. The edits write their values to the model. The Calculate and
 * Print buttons and the activation of the window act on the model first and then call
 * showValues(), which refills the ten fields from one Display. The model also holds whether the
 * print panel is open, and syncPrintPanel() makes the panel follow it.
 */
#include "payroll/ui/rozuzeze_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "charts/chart_window.h"
#include "payroll/rozuzeze_chart.h"
#include "printing/report_runner.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
#include "widgets/stale_results.h"
#include "widgets/year_caption.h"

namespace gx::ui {

namespace {

// The number is the index in results_, so results_[2] is named sidbEdit1(2).
QString editName(int index) {
    return QStringLiteral("sidbEdit1(%1)").arg(index);
}

// Makes a horizontal line for the figure column. The widget is 4 pixels taller than its line, so a
// thickness of 1 takes 5 pixels and a thickness of 3 takes 7.
QFrame* rule(int thickness, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(thickness);
    line->setFixedHeight(thickness + 4);
    return line;
}

QLabel* label(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(align);
    return l;
}

} // namespace

RozuzEzeWindow::RozuzEzeWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, gx::RozuzEzeModel::kCaption, model_.year().year, shared);

    const auto& fields = gx::RozuzEzeModel::fields();
    // The model's fields are read by position here: entry 0 is the income and entry 1 the age.
    income_ = new IntegerEdit(fields.at(0), this);
    age_ = new IntegerEdit(fields.at(1), this);
    connect(income_, &NumberEdit::valueChanged, this, [this](double v) { model_.setTaxableIncome(v); });
    connect(age_, &NumberEdit::valueChanged, this, [this](double v) { model_.setAge(v); });

    // Shares its index with results_. Entries 0 and 1 stand for the inputs and are not read; only
    // 8 and 9, the average rates, show a decimal.
    const int decimals[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    for (int i = 2; i < 10; ++i)
        results_[i] = new ResultField(editName(i), decimals[i], this);

    // Every figure column is as wide as the taxable income's eight digits; the rate and the age
    // are narrow.
    const int figureWidth = income_->sizeHint().width() + 8;
    // The casts give the braced list a single element type, which the loop needs to accept it.
    // results_[3], 8 and 9 are left out because they get narrower widths below.
    for (QWidget* w : {static_cast<QWidget*>(income_), static_cast<QWidget*>(results_[2]),
                       static_cast<QWidget*>(results_[4]), static_cast<QWidget*>(results_[5]),
                       static_cast<QWidget*>(results_[6]), static_cast<QWidget*>(results_[7])})
        w->setFixedWidth(figureWidth);
    // Room for three digits and one decimal, plus 16 pixels to spare.
    const int shortWidth = fontMetrics().horizontalAdvance(QStringLiteral("000.0")) + 16;
    age_->setFixedWidth(shortWidth);
    results_[3]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    results_[8]->setFixedWidth(shortWidth);
    results_[9]->setFixedWidth(shortWidth);

    // Columns: caption | "R" | figure | "%". The averages have no "R", so their long captions
    // span the first two columns and the caption column stays as narrow as the amount rows need.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    int row = 0;
    // Adds a caption, an "R" where asked for and a figure, then moves the shared row counter on.
    // The rows appear in the order of the calls, so a new row belongs at its place in the
    // sequence.
    auto amountRow = [&](const QString& caption, QWidget* figure, bool rand) {
        auto* c = label(caption, this);
        c->setBuddy(figure);
        grid->addWidget(c, row, 0);
        if (rand)
            grid->addWidget(label(QStringLiteral("R"), this, right), row, 1);
        grid->addWidget(figure, row, 2, Qt::AlignRight);
        ++row;
    };
    amountRow(QStringLiteral("Taxable Income"), income_, true);
    amountRow(QStringLiteral("Age"), age_, false);
    amountRow(QStringLiteral("Tax on taxable income"), results_[2], true);

    // The rate field sits inside its own caption, so that the row reads "+ Portion @ M/Rate (",
    // the rate, "%) R" and the amount. amountRow() takes only a text as caption, so this row is
    // put together by hand and has to advance the counter itself.
    auto* portion = new QHBoxLayout;
    portion->setSpacing(3);
    portion->addWidget(label(QStringLiteral("+ Portion @ M/Rate ("), this));
    portion->addWidget(results_[3]);
    portion->addStretch(1);
    grid->addLayout(portion, row, 0);
    grid->addWidget(label(QStringLiteral("%) R"), this, right), row, 1);
    grid->addWidget(results_[4], row, 2, Qt::AlignRight);
    ++row;

    // The line takes a grid row of its own, under the figures only; row++ passes the current row
    // and then moves on.
    grid->addWidget(rule(1, this), row++, 2);
    amountRow(QStringLiteral("Total tax"), results_[5], true);
    amountRow(QStringLiteral("Less rebates"), results_[6], true);
    grid->addWidget(rule(3, this), row++, 2);
    amountRow(QStringLiteral("Tax commitment"), results_[7], true);
    // An empty row 8 pixels high sets the average rates apart from the sum above.
    grid->setRowMinimumHeight(row++, 8);

    for (int i : {8, 9}) {
        grid->addWidget(label(i == 8 ? QStringLiteral("Average rate before rebates    ")
                                     : QStringLiteral("Average rate after rebates       "),
                              this),
                        row, 0, 1, 2);
        grid->addWidget(results_[i], row, 2, Qt::AlignRight);
        grid->addWidget(label(QStringLiteral("%"), this), row, 3);
        ++row;
    }
    // The "%" column keeps its room so the figures above stay in line with the rates.
    grid->setColumnMinimumWidth(3, fontMetrics().horizontalAdvance(QLatin1Char('%')) + 2);
    grid->setColumnStretch(0, 1);

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOk"));
    calculate_ = new QPushButton(QStringLiteral("&Calculate"), this);
    calculate_->setObjectName(QStringLiteral("cmdCalculate"));
    calculate_->setDefault(true);
    print_ = new QPushButton(QStringLiteral("&Print"), this);
    print_->setObjectName(QStringLiteral("cmPrint"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    buttons->addWidget(calculate_);
    buttons->addWidget(print_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(14);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    // The panel is a child of the window but in none of its layouts, so it takes no room among the
    // controls.
    printPanel_ = new PrintPanel(QStringLiteral("Frame1"), PrintPanel::buttonsOnlyOptions(), this);

    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(calculate_, &QPushButton::clicked, this, &RozuzEzeWindow::calculate);
    connect(print_, &QPushButton::clicked, this, [this] {
        // Calculate first: the page shows the figures of the inputs beside it.
        model_.openPrintPanel();
        showValues();
        syncPrintPanel();
    });
    // The number the panel sends is ignored: print() here only needs to know whether to print
    // directly or show the report.
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { print(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { print(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.hidePrintPanel();
        syncPrintPanel();
    });
    for (NumberEdit* e : {static_cast<NumberEdit*>(income_), static_cast<NumberEdit*>(age_)}) {
        // An entry refused as Enter commits it is not calculated with.
        const auto refused = [this] {
            // The flag stays set while the key press that caused the refusal is still being
            // handled, so keyPressEvent() passes it on as true. The zero timer clears it in a
            // later pass of the event loop, and the next Enter is judged afresh.
            refusedJustNow_ = true;
            QTimer::singleShot(0, this, [this] { refusedJustNow_ = false; });
        };
        connect(e, &NumberEdit::inputRefused, this, refused);
        connect(e, &NumberEdit::outOfRange, this, refused);
    }
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, [this] {
        model_.activated();
        showValues();
    });

    // Each call puts its second widget after its first, so the pairs have to form one chain in
    // this order.
    setTabOrder(income_, age_);
    setTabOrder(age_, ok_);
    setTabOrder(ok_, calculate_);
    setTabOrder(calculate_, print_);
    // The link gets a function and not a finished chart, so a call builds the chart from what the
    // model holds at that time.
    auto* chart = new gx::charts::ChartLink(this, print_, [this] { return gx::rozuzEzeChart(model_); });

    // begin() + 2 skips the two null entries that stand for the inputs, leaving the eight real
    // result fields.
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); },
                              std::vector<ResultField*>(results_.begin() + 2, results_.end()));
    connect(stale_, &StaleResults::wentStale, chart, &gx::charts::ChartLink::blank);
    showValues();
    // Comes after the widths and the layout are settled, since the size is fixed to the hint they
    // produce.
    setFixedSize(sizeHint());
}

void RozuzEzeWindow::keyPressEvent(QKeyEvent* event) {
    // A key that handleEnter() does not take goes on to QWidget, so its normal handling is kept.
    if (!handleEnter(this, event, calculate_, refusedJustNow_))
        QWidget::keyPressEvent(event);
}

void RozuzEzeWindow::calculate() {
    model_.calculate();
    showValues();
}

void RozuzEzeWindow::showValues() {
    // One Display is taken for all the fields, so inputs and results come from the same state of
    // the model.
    const gx::RozuzEzeModel::Display d = model_.display();
    income_->setValue(d.taxableIncome);
    age_->setValue(d.age);
    // The order has to match results_: position 2 is the band's base, 3 its rate, and so on to 9,
    // the average rate after rebates. The first two values only keep the indexes equal.
    const double shown[10] = {
        d.taxableIncome, d.age,    d.bandBase,      d.bandRate,          d.taxAboveLower,
        d.totalTax,      d.rebate, d.taxCommitment, d.averageRateBefore, d.averageRateAfter};
    for (int i = 2; i < 10; ++i)
        results_[i]->setValue(shown[i]);
    // stale_ is null until late in the constructor, so the marks are mirrored only once it exists.
    if (stale_)
        stale_->mirror();
}

void RozuzEzeWindow::syncPrintPanel() {
    // Nothing is done when the panel and the model agree, so an open panel is not brought to the
    // front again.
    if (model_.printPanelVisible() == printPanel_->isVisible())
        return;
    if (model_.printPanelVisible())
        printPanel_->showInFront();
    else
        printPanel_->hide();
}

void RozuzEzeWindow::print(bool direct) {
    const gx::PrintJob job = direct ? model_.printDirect() : model_.viewReport();
    runPrintJob(this, shared_, job);
    // Synced after the job, so the panel ends up as the model holds it once the print or view
    // request has been made.
    syncPrintPanel();
}

} // namespace gx::ui
