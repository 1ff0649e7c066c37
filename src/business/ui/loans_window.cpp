/*
 * Puts a LoansModel on screen: the edits and option buttons write into the model, and showMode()
 * and showValues() copy its state back into the widgets. Most buttons follow the same path, a
 * model call first and a refresh after it, so figures on screen come from the model and are not
 * worked out here. The schedule grid and the print panel are child panels laid over the window,
 * outside its main layout. A StaleResults helper, given the model's own test for staleness, takes
 * old results off the screen, and a chart link reads the same model. Printing hands the model's
 * printout to runPrintJob() together with the shared state.
 */
#include "business/ui/loans_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "business/business_charts.h"
#include "charts/chart_window.h"
#include "business/ui/finance_controls.h"
#include "business/ui/loans_controls.h"
#include "printing/report_runner.h"
#include "widgets/stale_results.h"
#include "widgets/activation.h"
#include "widgets/enter_key.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"
#include "widgets/print_panel.h"

namespace gx::ui {

namespace {

using Model = gx::LoansModel;

using loans::label;

// The tallest the schedule grid grows before it scrolls. The constructor measures with one row
// more than this, so that the scroll bar's width is counted too.
constexpr int kGridRowsShown = 10;

} // namespace

// Builds the widgets, connects them, and only then fills them from the model. chart_ is made
// before the first showValues(), so that the stale_ object created in that call is linked to the
// chart straight away. The window size is fixed last, because it depends on the layout and on the
// grid frame at its largest.
LoansWindow::LoansWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(Model::kCaption));

    auto* title = label(QStringLiteral("Loans :"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    modeLabel_ = label(QString(), this);
    modeLabel_->setObjectName(QStringLiteral("lblCalcMode"));
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    modeLabel_->setFont(bold);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(label(QStringLiteral("Calculate mode"), this));
    modeRow->addWidget(label(QStringLiteral(": "), this));
    modeRow->addWidget(modeLabel_);
    modeRow->addStretch(1);

    edits_[Model::Principal] = new DecimalEdit(Model::field(Model::Principal), this);
    edits_[Model::Period] = new IntegerEdit(Model::field(Model::Period), this);
    edits_[Model::InterestRate] = new DecimalEdit(Model::field(Model::InterestRate), this);
    edits_[Model::Repayment] = new DecimalEdit(Model::field(Model::Repayment), this);
    // The width of the principal edit plus a margin serves the four edits and both totals, so the
    // figures line up in one column.
    const int figureWidth = edits_[Model::Principal]->sizeHint().width() + 16;
    for (auto* e : edits_)
        e->setFixedWidth(figureWidth);
    connect(edit(Model::Principal), &NumberEdit::valueChanged, this,
            [this](double v) { model_.setPrincipal(v); });
    connect(edit(Model::Period), &NumberEdit::valueChanged, this, [this](double v) { model_.setPeriod(v); });
    connect(edit(Model::InterestRate), &NumberEdit::valueChanged, this,
            [this](double v) { model_.setRate(v); });
    connect(edit(Model::Repayment), &NumberEdit::valueChanged, this,
            [this](double v) { model_.setRepayment(v); });
    // Period and interest rate are the two edits with a message for a figure out of range. The
    // figure carried by the signal is not needed, as the text comes from the model class.
    connect(edit(Model::Period), &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, Model::periodTooLong()); });
    connect(edit(Model::InterestRate), &NumberEdit::outOfRange, this,
            [this](double) { showMessage(this, Model::rateTooHigh()); });

    totalInterest_ = new ResultField(QStringLiteral("numAns1"), 2, this);
    totalRepayments_ = new ResultField(QStringLiteral("numAns2"), 2, this);
    totalInterest_->setFixedWidth(figureWidth);
    totalRepayments_->setFixedWidth(figureWidth);

    error_ = new QLineEdit(QString::fromLatin1(Model::kErrorMarker), this);
    error_->setObjectName(QStringLiteral("Text1"));
    error_->setFrame(false);
    error_->setReadOnly(true);
    error_->setFocusPolicy(Qt::NoFocus);
    QPalette red = error_->palette();
    red.setColor(QPalette::Text, Qt::red);
    error_->setPalette(red);
    error_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("   Error")) + 12);
    error_->hide();

    // caption | separator | field | unit
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    int row = 0;
    // Adds one caption, separator, field and optional unit, then steps `row` on. After a call the
    // row just filled is therefore `row - 1`, which the code below relies on to reach back into
    // it.
    auto fieldRow = [&](const QString& caption, const QString& sep, QWidget* field, QWidget* unit) {
        auto* c = label(caption, this);
        c->setBuddy(field);
        fields->addWidget(c, row, 0);
        fields->addWidget(label(sep, this), row, 1);
        fields->addWidget(field, row, 2);
        if (unit)
            fields->addWidget(unit, row, 3);
        ++row;
        return c;
    };
    fieldRow(QStringLiteral("Principal amount"), QStringLiteral(": R"), edit(Model::Principal), nullptr);
    fieldRow(QStringLiteral("Period"), QStringLiteral(": "), edit(Model::Period),
             label(QStringLiteral("months."), this));
    // The unit of the rate is a layout holding two widgets, so it cannot go through the `unit`
    // parameter and is added to column 3 after its row is made.
    auto* rateUnit = new QHBoxLayout;
    rateUnit->setSpacing(2);
    rateUnit->addWidget(label(QStringLiteral("% p.a."), this));
    rateUnit->addWidget(error_);
    rateUnit->addStretch(1);
    fieldRow(QStringLiteral("Interest rate"), QStringLiteral(": "), edit(Model::InterestRate), nullptr);
    fields->addLayout(rateUnit, row - 1, 3);
    fieldRow(QStringLiteral("Monthly repayment"), QStringLiteral(": R"), edit(Model::Repayment), nullptr);
    totalLabels_[0] =
        fieldRow(QStringLiteral("Total Interest"), QStringLiteral(": R"), totalInterest_, nullptr);
    // fieldRow() returns just the caption, so the separator is fetched back from column 1. The
    // cast holds because fieldRow() puts a QLabel there. Both have to be known for showValues() to
    // hide a total completely.
    totalLabels_[1] = static_cast<QLabel*>(fields->itemAtPosition(row - 1, 1)->widget());
    totalLabels_[2] =
        fieldRow(QStringLiteral("Total Repayments"), QStringLiteral(": R"), totalRepayments_, nullptr);
    totalLabels_[3] = static_cast<QLabel*>(fields->itemAtPosition(row - 1, 1)->widget());
    // Wide enough for the rate's unit and the error marker side by side, whatever the other rows
    // hold in this column.
    fields->setColumnMinimumWidth(3, fontMetrics().horizontalAdvance(QStringLiteral("% p.a.   Error")) + 16);
    // Why the rate is in error, or what Calculate did to a typed repayment: told beside the
    // figures, in room kept for it so nothing moves when it appears.
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblLoanNote"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A floor of three text lines. reserveNoteRoom() below starts from this height and can only
    // raise it.
    note_->setMinimumHeight(fontMetrics().lineSpacing() * 3 + 4);
    fields->addWidget(note_, row++, 0, 1, 4);
    // The totals keep their room while hidden: Fin. charges shows them without moving the rest.
    for (QWidget* w : {static_cast<QWidget*>(totalLabels_[0]), static_cast<QWidget*>(totalLabels_[1]),
                       static_cast<QWidget*>(totalLabels_[2]), static_cast<QWidget*>(totalLabels_[3]),
                       static_cast<QWidget*>(totalInterest_), static_cast<QWidget*>(totalRepayments_)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }
    // The policy is changed in a copy and set back, as for the totals above, so hiding the marker
    // leaves its place beside the rate free.
    error_->setSizePolicy([p = error_->sizePolicy()]() mutable {
        p.setRetainSizeWhenHidden(true);
        return p;
    }());
    // The width comes from the field grid's size hint, so this has to follow the last row added
    // and the minimum set for column 3.
    loans::reserveNoteRoom(note_, fields->sizeHint().width(), Model::longestNotes());

    auto* modeFrame = new QGroupBox(QStringLiteral("Calculate Mode"), this);
    modeFrame->setObjectName(QStringLiteral("fraCalcMode"));
    auto* modeBox = new QVBoxLayout(modeFrame);
    // The index doubles as the Quantity value and as the position in kModes, so the three orders
    // must agree. Reordering one of them alone would make a button choose a different quantity
    // than its text says.
    for (int i = 0; i < 4; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(Model::kModes[i]), modeFrame);
        options_[i]->setObjectName(QStringLiteral("optLoanCalc(%1)").arg(i));
        modeBox->addWidget(options_[i]);
        // clicked is sent for a user's click and not for setChecked(), so showMode() can check a
        // button without coming back into this handler.
        connect(options_[i], &QRadioButton::clicked, this, [this, i] {
            model_.chooseMode(static_cast<Model::Quantity>(i));
            showMode();
            // A field blanked as out of date shows its value again once it is typed into.
            showValues();
            // Focus is moved last: showMode() has just changed which edits accept it, and the edit
            // that was solved until now had refused it.
            focusNamedChild(this, QString::fromStdString(model_.focusAfterModeChoice()));
        });
    }
    options_[0]->setChecked(true);

    ok_ = namedButton("cmdOk", "&OK", this);
    auto* calc = namedButton("cmdCalculate", "&Calculate", this);
    auto* fin = namedButton("cmdFinCharge", "Fin. charge&s", this);
    auto* printButton = namedButton("cmdPrint", "&Print", this);
    auto* annual = namedButton("cmdAnnAmort", "&Annual Amort.", this);
    auto* monthly = namedButton("cmdMonAmort", "Mo&nthly Amort.", this);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);
    buttons->addWidget(ok_, 0, 0);
    buttons->addWidget(calc, 0, 1);
    buttons->addWidget(fin, 0, 2);
    buttons->addWidget(printButton, 1, 0);
    buttons->addWidget(annual, 1, 1);
    buttons->addWidget(monthly, 1, 2);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(18);
    middle->addLayout(fields);
    middle->addWidget(modeFrame, 0, Qt::AlignTop);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(12);
    outer->addWidget(title);
    outer->addLayout(modeRow);
    outer->addLayout(middle);
    outer->addLayout(buttons);

    // The schedule grid, in a frame of its own over the window.
    gridFrame_ = new Panel(QStringLiteral("fraGrid"), QString(), this);
    grid_ = new QTableWidget(0, 4, gridFrame_);
    grid_->setObjectName(QStringLiteral("grdPayments"));
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No horizontal bar is needed, because sizeGrid() makes the grid as wide as its four columns,
    // with the vertical bar added when there is one.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Fixed sections keep the user from dragging a column wider than the width sizeGrid() worked
    // out.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    const int amountWidth = fontMetrics().horizontalAdvance(QStringLiteral("99 999 999.99")) + 40;
    grid_->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral(" Month   ")) + 20);
    for (int c = 1; c < 4; ++c)
        grid_->setColumnWidth(c, amountWidth);
    auto* gridClose = namedButton("cmdGridClose", "OK", gridFrame_); // Esc or Enter; Alt+O is the window's OK
    auto* gridBox = new QVBoxLayout(gridFrame_);
    gridBox->addWidget(grid_);
    gridBox->addWidget(gridClose, 0, Qt::AlignRight);
    gridFrame_->hide();

    // The print panel, with the schedule choices.
    printPanel_ = new PrintPanel(QStringLiteral("fraPrint"), PrintPanel::secondFlavourOptions(), this);
    include_ = new QCheckBox(QStringLiteral("Include Amortization"), printPanel_);
    include_->setObjectName(QStringLiteral("Check1"));
    kindFrame_ = new QGroupBox(printPanel_);
    kindFrame_->setObjectName(QStringLiteral("fraAmortKind"));
    annual_ = new QRadioButton(QStringLiteral("Annual"), kindFrame_);
    annual_->setObjectName(QStringLiteral("Option1(0)"));
    monthly_ = new QRadioButton(QStringLiteral("Monthly "), kindFrame_);
    monthly_->setObjectName(QStringLiteral("Option1(1)"));
    auto* kindBox = new QHBoxLayout(kindFrame_);
    kindBox->addWidget(annual_);
    kindBox->addWidget(monthly_);
    // Both start disabled, and syncPrintPanel() enables them once the model says the schedule is
    // to be included.
    annual_->setEnabled(false);
    monthly_->setEnabled(false);
    printPanel_->extraLayout()->addWidget(include_);
    printPanel_->extraLayout()->addWidget(kindFrame_);

    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(calc, &QPushButton::clicked, this, &LoansWindow::calculate);
    enterRunsCalculate(this, calc);
    connect(fin, &QPushButton::clicked, this, [this] {
        model_.toggleTotals();
        showValues();
    });
    connect(annual, &QPushButton::clicked, this, [this] { showSchedule(true); });
    connect(monthly, &QPushButton::clicked, this, [this] { showSchedule(false); });
    connect(gridClose, &QPushButton::clicked, this, &LoansWindow::closeGrid);
    // The panel is brought in line with the model whether or not printing was refused, and before
    // the message is shown, so the window behind the message is up to date.
    connect(printButton, &QPushButton::clicked, this, [this] {
        const auto refused = model_.openPrintPanel();
        showValues(); // Calculate ran first
        syncPrintPanel();
        if (refused)
            showMessage(this, *refused);
    });
    // toggled also fires when syncPrintPanel() sets the box from code. That does not loop: the
    // signal comes only on a change, and syncPrintPanel() touches the box only when it differs
    // from the model.
    connect(include_, &QCheckBox::toggled, this, [this](bool on) {
        model_.setIncludeSchedule(on);
        syncPrintPanel();
    });
    // The kinds are 2 for annual and 1 for monthly. syncPrintPanel() reads them back by testing
    // for 1 and treats other values as annual, so the numbers must stay in step.
    connect(annual_, &QRadioButton::clicked, this, [this] { model_.setScheduleKind(2); });
    connect(monthly_, &QRadioButton::clicked, this, [this] { model_.setScheduleKind(1); });
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { print(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { print(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.cancelPrint();
        syncPrintPanel();
    });
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, &LoansWindow::activate);

    // The chart is made from model_ at the moment the link asks for it, not from a copy taken
    // here.
    chart_ = new gx::charts::ChartLink(this, printButton, [this] { return gx::loansChart(model_); });
    showMode();
    showValues();
    // Room for the grid frame at its largest (ten rows and a scroll bar) over the window.
    sizeGrid(kGridRowsShown + 1);
    // The frame has to take up the grid's new fixed size before its own size is read. The window
    // then gets the larger of its layout and the frame plus 24 pixels, in width and height
    // separately.
    gridFrame_->adjustSize();
    setFixedSize(sizeHint().expandedTo(gridFrame_->size() + QSize(24, 24)));
}

// Fixes the grid's outer size from its parts: columns, header, rows and the frame on both sides. A
// schedule of 60 rows gets the height of ten rows and the width of a scroll bar; one of 5 rows
// gets five rows and no extra width. Column widths must be set before this is called.
void LoansWindow::sizeGrid(int rows) {
    // Up to ten rows the grid fits its rows; beyond, it shows ten and scrolls.
    const int rowsShown = std::min(rows, kGridRowsShown);
    int width = 2 * grid_->frameWidth();
    for (int c = 0; c < 4; ++c)
        width += grid_->columnWidth(c);
    // Tests the full count, since rowsShown is capped at the limit and would never exceed it.
    if (rows > kGridRowsShown)
        width += grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
    grid_->setFixedSize(width, grid_->horizontalHeader()->sizeHint().height() + rowsShown * rowHeight +
                                   2 * grid_->frameWidth());
}

// Runs when the ActivationWatcher reports the window active. The values are shown after
// model_.activate(), so that they include whatever it did to the loan.
void LoansWindow::activate() {
    showMode();
    model_.activate();
    showValues();
}

// Marks the solved quantity and, in the same loop, undoes the marking of the one solved before.
// That is why the read-only flag, focus policy and colour are set on all four edits and not just
// on the solved one.
void LoansWindow::showMode() {
    const auto solved = model_.mode();
    modeLabel_->setText(QString::fromStdString(model_.modeText()));
    options_[solved]->setChecked(true);
    for (int q = 0; q < 4; ++q) {
        NumberEdit* e = edits_[q];
        const bool isSolved = q == solved;
        e->setReadOnly(isSolved);
        e->setFocusPolicy(isSolved ? Qt::NoFocus : Qt::StrongFocus);
        // Starts from the window's palette, not the edit's own, so only the background differs
        // from the window's colours.
        QPalette p = palette();
        p.setColor(QPalette::Base, isSolved ? QColor(Qt::yellow) : QColor(Qt::white));
        e->setPalette(p);
    }
}

// Copies the model to the screen in four steps: the loan's figures, the totals, the rate error or
// note, and last the tracking of stale results. Call it after any model call that may change what
// is shown; nothing else refreshes the totals.
void LoansWindow::showValues() {
    edit(Model::Principal)->setValue(model_.principal());
    edit(Model::Period)->setValue(model_.period());
    edit(Model::InterestRate)->setValue(model_.rate());
    edit(Model::Repayment)->setValue(model_.repayment());
    const bool totals = model_.totalsShown();
    for (QLabel* l : totalLabels_)
        l->setVisible(totals);
    totalInterest_->setVisible(totals);
    totalRepayments_->setVisible(totals);
    // Shown and available are separate questions. When the totals are switched on but cannot be
    // given, their fields appear empty instead of keeping figures from an earlier loan.
    if (totals && model_.totalsAvailable()) {
        totalInterest_->setValue(model_.totalInterest());
        totalRepayments_->setValue(model_.totalRepayments());
    } else {
        // No totals from a refused rate or a missing value.
        totalInterest_->clearValue();
        totalRepayments_->clearValue();
    }
    // In its place in the layout, under any panel shown over the window.
    error_->setVisible(model_.rateError());
    const auto why = model_.rateErrorMessage();
    QPalette p = note_->palette();
    // The normal colour is taken from the window, because note_ may still be red from the last
    // error.
    p.setColor(QPalette::WindowText, why ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    note_->setPalette(p);
    // There is one label for two messages, and the reason for a rate error takes precedence over
    // the note on an adjusted repayment.
    note_->setText(QString::fromStdString(why ? why->text : model_.adjustmentNote()));
    // Made on the first call, when the widgets it watches exist, and kept for later calls. The
    // callback asks the model for its mode when it runs, so it clears the edit solved at that
    // time.
    if (!stale_)
        stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, {totalInterest_, totalRepayments_},
                                  [this] {
                                      // The solved figure and what was told of it belong to the
                                      // last Calculate, not to the values now beside them.
                                      if (model_.solvedStale())
                                          edit(model_.mode())->clear();
                                      error_->hide();
                                      note_->clear();
                                  });
    // This line runs on every refresh. UniqueConnection keeps a single link, without which blank()
    // would run once more per signal after each call.
    if (chart_)
        connect(stale_, &StaleResults::wentStale, chart_, &gx::charts::ChartLink::blank, Qt::UniqueConnection);
    stale_->mirror();
}

// Gives no message of its own: a refused rate reaches the user through the marker and the note
// that showValues() sets.
void LoansWindow::calculate() {
    model_.calculate();
    showValues();
}

// Lists the annual or monthly schedule over the window. The model prepares the lines first, and
// when it reports none, a grid left open from before is closed instead of keeping old lines.
void LoansWindow::showSchedule(bool byYear) {
    const bool shown = byYear ? model_.annualSchedule() : model_.monthlySchedule();
    if (!shown) {
        // closeGrid() gives the focus to OK, so moving it to the principal amount has to come
        // after.
        closeGrid();
        focusNamedChild(this, QStringLiteral("numPrinAmount"));
        return;
    }
    const auto& lines = byYear ? model_.years() : model_.months();
    const auto headers = byYear ? Model::yearHeaders() : Model::monthHeaders();
    // clear() drops the header items along with the cells, so the headings are set again for each
    // schedule.
    grid_->clear();
    grid_->setRowCount(static_cast<int>(lines.size()));
    for (int c = 0; c < 4; ++c)
        grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(headers[c])));
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const auto& line = lines[static_cast<std::size_t>(r)];
        // The order here fixes the columns: capital, interest and balance go to columns 1 to 3,
        // after the row number, and must match the headings.
        const double amounts[3] = {line.capital, line.interest, line.balance};
        // Rows count from 0 and periods from 1. The table takes ownership of the items given to
        // it.
        auto* number = new QTableWidgetItem(QString::fromStdString(Model::formatNumber(r + 1)));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 0, number);
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(Model::formatAmount(amounts[c])));
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c + 1, item);
        }
    }
    // The grid gets its size first, because the frame then adjusts itself around it.
    sizeGrid(grid_->rowCount());
    gridFrame_->adjustSize();
    gridFrame_->showInFront();
    // The grid is used again for each schedule, so no cell is left current and the list starts at
    // its first line.
    grid_->setCurrentItem(nullptr);
    grid_->scrollToTop();
}

// Serves both the grid's own button and a schedule that could not be made. The rows are emptied as
// well as hidden, so nothing of an old loan stays in the grid.
void LoansWindow::closeGrid() {
    grid_->clear();
    grid_->setRowCount(0);
    gridFrame_->hide();
    ok_->setFocus();
}

// Brings the check box, the kind buttons and the panel's visibility in line with the model. It can
// be called at any time, as it changes nothing that already agrees.
void LoansWindow::syncPrintPanel() {
    const bool include = model_.includeSchedule();
    if (include_->isChecked() != include)
        include_->setChecked(include);
    annual_->setEnabled(include);
    monthly_->setEnabled(include);
    // setChecked() sends no clicked signal, so the kind is not written back to the model from
    // here.
    if (include)
        (model_.scheduleKind() == 1 ? monthly_ : annual_)->setChecked(true);
    // Leaves a panel that is already in the right state alone, so a change of the check box does
    // not bring it to the front again.
    if (model_.printPanelVisible() == printPanel_->isVisible())
        return;
    if (model_.printPanelVisible())
        printPanel_->showInFront();
    else
        printPanel_->hide();
}

// Prints directly or opens the report view. With a printout the job is run; without one, a rate
// error closes the panel and is told to the user, and any other refusal just leaves the panel as
// the model has it.
void LoansWindow::print(bool direct) {
    auto printout = direct ? model_.printDirect() : model_.viewReport();
    showValues(); // Calculate ran first
    if (!printout) {
        if (const auto why = model_.rateErrorMessage()) {
            // Nothing can be printed from this loan: the panel goes, and the reason is told.
            model_.cancelPrint();
            // The panel is gone before the message appears, so the message does not stand over a
            // panel that can no longer be used.
            syncPrintPanel();
            showMessage(this, *why);
            return;
        }
    }
    if (printout) {
        if (!printout->schedule) {
            runPrintJob(this, shared_, printout->loans);
        } else {
            // The Loans row and its schedule are written and laid out in one held step.
            gx::PrintJob job = *printout->schedule;
            job.otherTables.push_back({printout->loans.table, printout->loans.rows});
            runPrintJob(this, shared_, job);
        }
    }
    syncPrintPanel();
}

} // namespace gx::ui
