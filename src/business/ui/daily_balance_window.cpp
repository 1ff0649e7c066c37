/*
 * Shows an interest calculation on a capital amount between two dates and keeps its edits and
 * result fields in step with the model. Typed values go from the edits' signals straight into
 * model_, while results come back only through showResults(), which the activation, calculation,
 * print and spin paths all end in or call. Spin buttons change the model first, and the handler
 * then copies the new value into its edit. The constructor has to create the edits and result
 * fields before its closing activate() call, which writes to them.
 */
#include "business/ui/daily_balance_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "business/ui/finance_controls.h"
#include "business/ui/finance_print_view.h"
#include "widgets/stale_results.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/beep.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/spin_buttons.h"

namespace gx::ui {

namespace {

// Needs a real date: the dateChanged handlers test isNull() first and clear the model's date
// instead of calling this. The day number is narrowed to 32 bits.
std::int32_t dayOf(const QDate& date) {
    return static_cast<std::int32_t>(dayNumberFromDate(date));
}

// The pair holds day numbers, earliest first, and both ends become calendar dates for the edit.
void setRange(DateEdit* edit, const std::pair<std::int32_t, std::int32_t>& range) {
    edit->setDateRange(dateFromDayNumber(range.first), dateFromDayNumber(range.second));
}

} // namespace

DailyBalanceWindow::DailyBalanceWindow(gx::SharedState& shared, QWidget* parent) : QWidget(parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(gx::DailyBalanceModel::kCaption));

    const auto& fields = gx::DailyBalanceModel::fields();
    capital_ = new DecimalEdit(fields.at(0), this);
    start_ = new DateEdit(fields.at(1), this);
    end_ = new DateEdit(fields.at(2), this);
    rate_ = new DecimalEdit(fields.at(3), this);
    interest_ = new ResultField(QStringLiteral("numAnsDB1"), 2, this);
    days_ = new ResultField(QStringLiteral("numAnsDB2"), 0, this);
    // An empty edit reports a null date, which the dateChanged handlers below turn into
    // clearStartDate() or clearEndDate().
    for (DateEdit* d : {start_, end_})
        d->setAllowEmpty(true);
    // Both result fields take the capital edit's width, so the figures form one even column.
    const int figureWidth = capital_->sizeHint().width();
    interest_->setFixedWidth(figureWidth);
    days_->setFixedWidth(figureWidth);

    connect(capital_, &NumberEdit::valueChanged, this, [this](double v) { model_.setCapital(v); });
    connect(rate_, &NumberEdit::valueChanged, this, [this](double v) { model_.setRate(v); });
    connect(rate_, &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, gx::DailyBalanceModel::rateTooHigh()); });
    connect(start_, &DateEdit::dateChanged, this, [this](const QDate& d) {
        if (d.isNull())
            model_.clearStartDate();
        else
            model_.setStartDate(dayOf(d));
    });
    connect(end_, &DateEdit::dateChanged, this, [this](const QDate& d) {
        if (d.isNull())
            model_.clearEndDate();
        else
            model_.setEndDate(dayOf(d));
    });
    // Each date's range follows the other date, set as the edit is entered.
    connect(start_, &DateEdit::focusGained, this, [this] { setRange(start_, model_.startRange()); });
    connect(end_, &DateEdit::focusGained, this, [this] { setRange(end_, model_.endRange()); });
    connect(start_, &DateEdit::notADate, this,
            [this] { showMessage(this, gx::DailyBalanceModel::invalidDate("dtStartDate")); });
    connect(end_, &DateEdit::notADate, this,
            [this] { showMessage(this, gx::DailyBalanceModel::invalidDate("dtEndDate")); });
    // The message quotes the other edit's text as it stands at that moment, because that date sets
    // the limit.
    connect(start_, &DateEdit::outOfRange, this, [this](const QDate&) {
        showMessage(this, gx::DailyBalanceModel::startTooEarly(end_->text().toStdString()));
    });
    connect(end_, &DateEdit::outOfRange, this, [this](const QDate&) {
        showMessage(this, gx::DailyBalanceModel::endTooLate(start_->text().toStdString()));
    });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    int row = 0;
    auto line = [&](const char* caption, const char* before, QWidget* figure, const char* after) {
        addFigureLine(grid, row, caption, before, figure, after);
    };
    line("Capital amount", "R", capital_, "");
    line("Start date", "", start_, "");
    line("End date", "", end_, "");
    line("Interest rate", "", rate_, "% p.a.");
    // Uses up a grid row of its own as a gap of at least 8 pixels between the inputs and the
    // results.
    grid->setRowMinimumHeight(row++, 8);
    line("Interest accrued", "R", interest_, "");
    line("Number of days", "", days_, "");
    grid->setColumnStretch(2, 1);

    auto* rateSpin = new SpinButtons(QStringLiteral("spRate"), this);
    auto* dateSpin = new SpinButtons(QStringLiteral("spDate"), this);
    const WindowButtons buttons = windowButtons(this);
    ok_ = buttons.ok;
    stackLayouts(this, {grid, spinRow(rateSpin, "Interest rate", dateSpin, "Date", this), buttons.row});

    printView_ = new FinancePrintView(this, shared, model_.printPanel());

    connect(dateSpin, &SpinButtons::up, this, [this] { dateSpun(model_.spinDateUp()); });
    connect(dateSpin, &SpinButtons::down, this, [this] { dateSpun(model_.spinDateDown()); });
    connect(rateSpin, &SpinButtons::up, this, [this] { rateSpun(model_.spinRateUp()); });
    connect(rateSpin, &SpinButtons::down, this, [this] { rateSpun(model_.spinRateDown()); });
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(buttons.calculate, &QPushButton::clicked, this, &DailyBalanceWindow::calculate);
    // The argument model_.print() is evaluated first, so the model has finished its part before
    // the print view starts.
    connect(buttons.print, &QPushButton::clicked, this, [this] {
        printView_->print(model_.print(), ok_);
        showResults(); // Print calculated
    });
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, &DailyBalanceWindow::activate);

    tabChain({capital_, start_, end_, rate_, ok_, buttons.calculate, buttons.print});
    enterRunsCalculate(this, buttons.calculate);

    // Fills the window without waiting for the first activation signal, and before the size is
    // fixed from the size hint.
    activate();
    setFixedSize(sizeHint());
}

// When shown is false the day is ignored and the edit is emptied with a null date.
void DailyBalanceWindow::showDate(DateEdit* edit, std::int32_t day, bool shown) {
    edit->setDate(shown ? dateFromDayNumber(day) : QDate());
}

void DailyBalanceWindow::activate() {
    const auto& v = model_.values();
    capital_->setValue(static_cast<double>(v.capital));
    rate_->setValue(static_cast<double>(v.rate));
    // Override cursors stack, so each set needs its own restore; a return added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_.activate();
    QApplication::restoreOverrideCursor();
    // startShown() and endShown() are asked only after model_.activate() has run, so the edits
    // follow the state it leaves.
    showDate(start_, v.startDate, model_.startShown());
    showDate(end_, v.endDate, model_.endShown());
    showResults();
}

void DailyBalanceWindow::calculate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_.calculate();
    QApplication::restoreOverrideCursor();
    showResults();
}

void DailyBalanceWindow::showResults() {
    interest_->setValue(static_cast<double>(model_.interest()));
    days_->setValue(model_.days());
    // Created on the first call, which comes from the constructor through activate(), and reused
    // afterwards. The callback asks the model each time, so no copy of the stale state is kept
    // here.
    if (!stale_)
        stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, {interest_, days_});
    stale_->mirror();
}

// When the model reports no move, nothing is redrawn. Otherwise only the end date is rewritten, as
// the start date edit is left alone by a spin.
void DailyBalanceWindow::dateSpun(bool moved) {
    if (!moved)
        return;
    showDate(end_, model_.values().endDate, true);
    showResults();
}

// A beep does not end the step: the rate and results are still copied from the model, and the
// focus goes to OK either way.
void DailyBalanceWindow::rateSpun(bool beeped) {
    if (beeped)
        beep();
    rate_->setValue(static_cast<double>(model_.values().rate));
    showResults();
    ok_->setFocus();
}

} // namespace gx::ui
