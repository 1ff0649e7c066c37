/*
 * Shows one loan twice, as agreed and with an extra monthly payment, next to the saving between
 * them. The edits write each change to the model; calculate() and print() then copy everything
 * back through showValues(), inputs included. Printing takes two steps: print() writes the table
 * and keeps the job in job_, and the panel's buttons call runReport() to run it. The chart reads
 * the model and is blanked when the results go stale.
 */
#include "business/ui/loan_buster_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "business/business_charts.h"
#include "charts/chart_window.h"
#include "business/loans.h"
#include "widgets/stale_results.h"
#include "business/ui/finance_controls.h"
#include "business/ui/loans_controls.h"
#include "printing/report_runner.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"

namespace gx::ui {

namespace {

using Model = gx::LoanBusterModel;

using loans::label;

// The fixed height keeps the grid from stretching the row that holds the line.
QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(5);
    return line;
}

} // namespace

// Builds the window but does not calculate: it ends by showing what the model holds, and the first
// calculation comes with the first activation. chart_ must be set before that closing
// showValues(), because its first call creates stale_ and connects it to chart_.
LoanBusterWindow::LoanBusterWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(Model::kCaption));

    // The edits rely on the order of the model's field list: principal, period, rate, extra
    // payment.
    const auto& fields = Model::fields();
    principal_ = new DecimalEdit(fields.at(0), this);
    period_ = new IntegerEdit(fields.at(1), this);
    rate_ = new DecimalEdit(fields.at(2), this);
    extra_ = new DecimalEdit(fields.at(3), this);
    repayment_ = new ResultField(QStringLiteral("numMonRePay"), 2, this);
    // The index is the field's place in the array that showValues() fills. Number 3 is the
    // interest rate, so it gets 3 as its second argument where the money amounts get 2.
    for (int i = 0; i < 8; ++i)
        answers_[i] = new ResultField(QStringLiteral("numAns1(%1)").arg(i), i == 3 ? 3 : 2, this);
    newPeriod_ = new ResultField(QStringLiteral("numAns2"), 0, this);

    const int width = principal_->sizeHint().width() + 16;
    // The casts give the list a single element type, which the loop needs because edits and result
    // fields are different classes.
    for (QWidget* w : {static_cast<QWidget*>(principal_), static_cast<QWidget*>(period_),
                       static_cast<QWidget*>(rate_), static_cast<QWidget*>(extra_),
                       static_cast<QWidget*>(repayment_), static_cast<QWidget*>(newPeriod_)})
        w->setFixedWidth(width);
    for (auto* a : answers_)
        a->setFixedWidth(width);

    connect(principal_, &NumberEdit::valueChanged, this, [this](double v) { model_.setPrincipal(v); });
    connect(period_, &NumberEdit::valueChanged, this, [this](double v) { model_.setPeriod(v); });
    connect(rate_, &NumberEdit::valueChanged, this, [this](double v) { model_.setRate(v); });
    connect(extra_, &NumberEdit::valueChanged, this, [this](double v) { model_.setExtra(v); });
    connect(period_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::LoansModel::periodTooLong()); });
    connect(rate_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::LoansModel::rateTooHigh()); });

    // caption | separator | left field | right field | unit
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int row = 0;
    // The two columns carry the printout's headings: the loan as agreed, and with the extra.
    auto heading = [&](const char* name, const QString& text, int column) {
        auto* h = label(text, this);
        h->setObjectName(QLatin1String(name));
        h->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grid->addWidget(h, row, column, Qt::AlignHCenter | Qt::AlignBottom);
    };
    heading("lblAsAgreed", QStringLiteral("As agreed"), 2);
    heading("lblWithExtra", QStringLiteral("With extra payment"), 3);
    ++row;
    // Adds one row and moves row on. The left field becomes the caption's buddy; right may be null
    // and unit empty, for rows with a single figure such as the extra payment.
    auto line = [&](const QString& caption, const QString& sep, QWidget* left, QWidget* right,
                    const QString& unit) {
        auto* c = label(caption, this);
        c->setBuddy(left);
        grid->addWidget(c, row, 0);
        grid->addWidget(label(sep, this), row, 1);
        grid->addWidget(left, row, 2);
        if (right)
            grid->addWidget(right, row, 3);
        if (!unit.isEmpty())
            grid->addWidget(label(unit, this), row, 4);
        ++row;
    };
    // Answers 2 to 6 stand in the right column beside the agreed loan's own figures, answers 0 and
    // 1 are the agreed totals on the left, and 7 is the saving. Moving a field here means checking
    // the order in showValues() too.
    line(QStringLiteral("Principal amount"), QStringLiteral(": R"), principal_, answers_[2], QString());
    line(QStringLiteral("Period"), QStringLiteral(":"), period_, newPeriod_, QStringLiteral("months"));
    line(QStringLiteral("Interest rate"), QStringLiteral(":"), rate_, answers_[3], QStringLiteral("% p.a."));
    line(QStringLiteral("Monthly repayment"), QStringLiteral(": R"), repayment_, answers_[4], QString());
    line(QStringLiteral("Total interest"), QStringLiteral(": R"), answers_[0], answers_[5], QString());
    line(QStringLiteral("Total repayments"), QStringLiteral(": R"), answers_[1], answers_[6], QString());
    grid->setRowMinimumHeight(row++, 8);
    line(QStringLiteral("Extra voluntary payments"), QStringLiteral(": R"), extra_, nullptr, QString());
    // What Calculate did to the extra payment typed, in room kept for it.
    extraNote_ = new QLabel(this);
    extraNote_->setObjectName(QStringLiteral("lblExtraNote"));
    extraNote_->setWordWrap(true);
    extraNote_->setMinimumHeight(fontMetrics().lineSpacing() * 2 + 4);
    // Spans all five columns, so the wrapped text can use the grid's full width.
    grid->addWidget(extraNote_, row++, 0, 1, 5);
    // One line above and one below the total saving, in the left figures' column only.
    grid->addWidget(rule(this), row++, 2);
    line(QStringLiteral("Total saving"), QStringLiteral(": R"), answers_[7], nullptr, QString());
    grid->addWidget(rule(this), row++, 2);
    grid->setColumnStretch(0, 1);
    // Done once all rows are in, since it uses the grid's final width. The window gets a fixed
    // size at the end of the constructor, so it cannot grow later for a longer note.
    loans::reserveNoteRoom(extraNote_, grid->sizeHint().width(), {Model::longestNote()});

    auto* ok = namedButton("cmdOK", "&OK", this);
    auto* calc = namedButton("cmdCalculate", "&Calculate", this);
    auto* printButton = namedButton("cmdPrint", "&Print", this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(calc);
    buttons->addWidget(printButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(14);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    printPanel_ = new PrintPanel(QStringLiteral("fraPrint"), PrintPanel::secondFlavourOptions(), this);

    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(calc, &QPushButton::clicked, this, &LoanBusterWindow::calculate);
    connect(printButton, &QPushButton::clicked, this, &LoanBusterWindow::print);
    // The number the panel sends is ignored; only which of the two signals arrived matters.
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { runReport(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { runReport(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.cancelPrint();
        printPanel_->hide();
    });
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, &LoanBusterWindow::activate);

    setTabOrder(principal_, period_);
    setTabOrder(period_, rate_);
    setTabOrder(rate_, extra_);
    setTabOrder(extra_, ok);
    setTabOrder(ok, calc);
    setTabOrder(calc, printButton);
    enterRunsCalculate(this, calc);
    // Must come before showValues(), which connects stale_ to this link.
    chart_ = new gx::charts::ChartLink(this, printButton, [this] { return gx::loanBusterChart(model_); });

    showValues();
    setFixedSize(sizeHint());
}

void LoanBusterWindow::activate() {
    calculate();
}

void LoanBusterWindow::calculate() {
    model_.calculate();
    showValues();
}

// Reloads the inputs as well as the results, because calculating may change the extra payment
// typed; the note says what was done to it. It is safe to call repeatedly, as it only copies from
// the model.
void LoanBusterWindow::showValues() {
    principal_->setValue(model_.principal());
    period_->setValue(model_.period());
    rate_->setValue(model_.rate());
    extra_->setValue(model_.extra());
    const auto& d = model_.display();
    repayment_->setValue(d.repayment);
    // The order must match the answers_ indices used in the layout: 0 and 1 are the agreed loan's
    // totals, 2 to 6 the loan with the extra payment, 7 the saving. A swap here would put a figure
    // beside the wrong caption without any error.
    const double shown[8] = {d.totalInterest, d.totalRepayments,  d.principal,          d.rate,
                             d.newRepayment,  d.newTotalInterest, d.newTotalRepayments, d.totalSaving};
    for (int i = 0; i < 8; ++i)
        answers_[i]->setValue(shown[i]);
    newPeriod_->setValue(d.newPeriod);
    extraNote_->setText(QString::fromStdString(model_.extraNote()));
    // Made on the first call only, so wentStale is connected to the chart once however often the
    // values are shown. It covers ten fields: the eight answers, the repayment and the new period.
    if (!stale_) {
        std::vector<ResultField*> results(answers_.begin(), answers_.end());
        results.push_back(repayment_);
        results.push_back(newPeriod_);
        stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, results);
        connect(stale_, &StaleResults::wentStale, chart_, &gx::charts::ChartLink::blank);
    }
    // Comes last, after each result field has its new value.
    stale_->mirror();
}

// First step of printing. Without a job the focus goes to OK; if the table cannot be written the
// panel stays closed and job_ keeps its earlier value.
void LoanBusterWindow::print() {
    const auto job = model_.print();
    showValues(); // Print calculated when the figures were out of date
    if (!job) {
        focusNamedChild(this, QStringLiteral("cmdOK"));
        return;
    }
    if (!writeReportTable(this, shared_, *job))
        return;
    job_ = job;
    printPanel_->showInFront();
}

// Second step, started from the panel. The model records the choice and the panel closes even when
// no job is kept; the report itself needs one.
void LoanBusterWindow::runReport(bool direct) {
    if (direct)
        model_.printDirect();
    else
        model_.viewReport();
    printPanel_->hide();
    if (!job_)
        return;
    // The rows and the page in one step: another print cannot slip its row in between.
    gx::PrintJob job = *job_;
    // Both are set on the copy, so job_ stays as written. Direct printing gets an empty preview
    // title, viewing gets the model's.
    job.templateName = Model::kTemplate;
    job.previewTitle = direct ? std::string() : std::string(Model::kPreviewTitle);
    runPrintJob(this, shared_, job);
}

} // namespace gx::ui
