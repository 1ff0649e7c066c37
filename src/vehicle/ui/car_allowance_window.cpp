/*
 * Builds the car allowance entry window and keeps it in step with a CarAllowanceModel. An edit
 * goes from a widget's signal to the model, and sync() copies the model's values, enabled states,
 * choice of pane and wanted focus back to the widgets. Object names tie the two sides together, so
 * a name given while building must be the one the model knows. The order is fixed: build the
 * widgets, connect them, load the model, then sync. Printing starts from a panel inside the
 * window, for which the model makes a job that runPrintJob() receives.
 */
#include "vehicle/ui/car_allowance_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "printing/report_runner.h"
#include "widgets/stale_results.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
#include "widgets/text_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

namespace {

// Control name of a numbered figure field: 3 gives silgEdit3.
QString editName(int i) { return QStringLiteral("silgEdit%1").arg(i); }

// Searches the year's field list by control name. A name that is not in the list gets the spec of
// the days field, not an error, so a misspelt name shows up as a field with the wrong spec. The
// result is a reference, so the list has to outlive the call.
const gx::FieldSpec& spec(const QString& control, const gx::YearFigures& year) {
    for (const auto& f : gx::CarAllowanceModel::fields(year))
        if (QString::fromStdString(f.control) == control)
            return f;
    return gx::CarAllowanceModel::daysField();
}

} // namespace

CarAllowanceWindow::CarAllowanceWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, gx::CarAllowanceModel::kCaption, model_.year().year, shared);
    build();
    connectEdits();
    model_.load();
    sync();
    // Comes last because the size hint should be taken with the loaded state applied; after this
    // the user cannot resize the window.
    setFixedSize(sizeHint());
}

// Creates the widgets and lays them out. Those that sync() has to find again are kept in labels_,
// amounts_ and results_, so this must run before connectEdits() and the first sync().
void CarAllowanceWindow::build() {
    // A label given a name is also kept in labels_, and sync() then enables or greys it as the
    // model answers for that name. A label without one is left alone.
    auto label = [&](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, this);
        if (name) {
            l->setObjectName(QLatin1String(name));
            labels_[name] = l;
        }
        return l;
    };

    // Left half.
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    // Runs on through the whole left half; the last widget placed on a line carries the row++, so
    // a line can be inserted without renumbering the rest.
    int row = 0;
    car_ = new TextEdit(spec(QStringLiteral("Text1"), model_.year()), this);
    left->addWidget(label(QStringLiteral("Car :")), row, 0);
    left->addWidget(car_, row++, 1, 1, 2);
    // Both buttons have the window as parent, so Qt treats them as one exclusive pair: checking
    // one unchecks the other.
    no_ = new QRadioButton(QStringLiteral("&No"), this);
    no_->setObjectName(QStringLiteral("Option3"));
    yes_ = new QRadioButton(QStringLiteral("&Yes"), this);
    yes_->setObjectName(QStringLiteral("Option4"));
    auto* options = new QHBoxLayout;
    options->addWidget(no_);
    options->addWidget(yes_);
    left->addWidget(label(QStringLiteral("Accurate record kept")), row, 0);
    left->addLayout(options, row++, 1, 1, 2);

    // Entry 0 is unused so that the index equals the number in the control name: captions[3]
    // belongs to silgEdit3.
    const char* captions[] = {nullptr,
                              "Original value of vehicle ",
                              "Allowance received        ",
                              "Close km reading",
                              "Open km reading",
                              "Business km",
                              "Fuel/Oil                        ",
                              "Repairs/Miantenance     ",
                              "Insurance/Licence         ",
                              "Other expenses             ",
                              "Wear and tear               ",
                              "Lease payments             "};
    // Indexed by i - 6, so field 6 takes lblCost(6) and field 11 takes lblCost(11). Being static,
    // the strings outlast the loop that takes their c_str().
    static const std::string costCaptions[] = {"lblCost(6)", "lblCost(7)", "lblCost(8)",
                                               "lblCost(9)", "lblCost(10)", "lblCost(11)"};
    static const std::string costRands[] = {"lblCostR(6)", "lblCostR(7)", "lblCostR(8)",
                                            "lblCostR(9)", "lblCostR(10)", "lblCostR(11)"};
    // One grid line for each typed figure, kept in amounts_ under its number. Key 12 is left for
    // the day count further down.
    for (int i = 1; i <= 11; ++i) {
        auto* edit = new IntegerEdit(spec(editName(i), model_.year()), this);
        amounts_[i] = edit;
        // The vehicle value and the six costs have named captions that can be greyed; the captions
        // of fields 2 to 5 have no name, so sync() does not touch them.
        const char* name = i == 1 ? "lblVehicleValue" : i >= 6 ? costCaptions[i - 6].c_str() : nullptr;
        left->addWidget(label(QString::fromLatin1(captions[i]), name), row, 0);
        // Money fields get a rand sign. Fields 3 to 5 hold kilometres and go without.
        const bool rand = i == 1 || i == 2 || i >= 6;
        if (rand)
            left->addWidget(label(QStringLiteral("R"), i == 1 ? "lblVehicleValueR" : i >= 6 ? costRands[i - 6].c_str()
                                                                                            : nullptr),
                            row, 1, Qt::AlignRight);
        left->addWidget(edit, row, 2);
        if (i == 5) {
            ifKept_ = label(QStringLiteral(" (if kept)"));
            QSizePolicy keep = ifKept_->sizePolicy();
            // sync() hides this hint together with the deemed pane; keeping its space stops the
            // columns from shifting when the method changes.
            keep.setRetainSizeWhenHidden(true);
            ifKept_->setSizePolicy(keep);
            left->addWidget(ifKept_, row, 3);
        }
        ++row;
    }
    start_ = new DateEdit(spec(QStringLiteral("dtCarAlStartDate"), model_.year()), this);
    end_ = new DateEdit(spec(QStringLiteral("dtCarAlEndDate"), model_.year()), this);
    left->addWidget(label(QStringLiteral("Start Date"), "lblStartDate"), row, 0);
    left->addWidget(start_, row++, 2);
    left->addWidget(label(QStringLiteral("End Date"), "lblEndDate"), row, 0);
    left->addWidget(end_, row++, 2);
    // The day count is for display: it is read-only, connectEdits() passes over it, and its number
    // comes from the model in sync().
    auto* days = new IntegerEdit(gx::CarAllowanceModel::daysField(), this);
    days->setReadOnly(true);
    amounts_[12] = days;
    // Lies in the same grid cell as the day count and is given no text here. sync() shows exactly
    // one of the two, so a blank field can stand where the number would be.
    cover_ = new QLineEdit(this);
    cover_->setObjectName(QStringLiteral("silgEdit14"));
    cover_->setReadOnly(true);
    left->addWidget(label(QStringLiteral("Period (number of days)"), "lblPeriod"), row, 0);
    left->addWidget(days, row, 2);
    left->addWidget(cover_, row++, 2);
    for (auto& [i, e] : amounts_)
        e->setFixedWidth(100);
    cover_->setFixedWidth(100);

    // Right half: the two check boxes, then the pane of the method.
    fuel_ = new QCheckBox(QStringLiteral("Include Fuel Costs"), this);
    fuel_->setObjectName(QStringLiteral("Check1"));
    maint_ = new QCheckBox(QStringLiteral("Include Maintenance Costs"), this);
    maint_->setObjectName(QStringLiteral("Check2"));

    // Makes a read-only figure and keeps it in results_ under its name. A new one also needs a
    // line in the table in sync(), or it is not filled.
    auto result = [&](const QString& name, int decimals, QWidget* parent) {
        auto* r = new ResultField(name, decimals, parent);
        r->setFixedWidth(100);
        results_[name.toStdString()] = r;
        return r;
    };
    deemedPane_ = new QWidget(this);
    deemedPane_->setObjectName(QStringLiteral("deemedPane"));
    auto* dg = new QGridLayout(deemedPane_);
    dg->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    const char* distances[] = {"Business distance", "Private distance", "Total distance"};
    for (int i = 0; i < 3; ++i) {
        dg->addWidget(new QLabel(QString::fromLatin1(distances[i]), deemedPane_), r, 0);
        dg->addWidget(result(QStringLiteral("sidbEdit3(%1)").arg(i), 0, deemedPane_), r, 1);
        dg->addWidget(new QLabel(QStringLiteral("Kms."), deemedPane_), r++, 2);
    }
    dg->addWidget(new QLabel(QStringLiteral("Fixed cost"), deemedPane_), r, 0);
    // Draws the fixed cost as a formula of two fractions: fixed cost over total kilometres, times
    // days of use over days in the year. Numerators are in row 0, bars in row 1, denominators in
    // row 2.
    auto* fraction = new QGridLayout;
    fraction->addWidget(new QLabel(QStringLiteral("R"), deemedPane_), 0, 0);
    fraction->addWidget(result(QStringLiteral("sidbEdit3(3)"), 0, deemedPane_), 0, 1);
    auto* bar = new QFrame(deemedPane_);
    bar->setFrameShape(QFrame::HLine);
    fraction->addWidget(bar, 1, 1);
    fraction->addWidget(result(QStringLiteral("sidbEdit3(4)"), 0, deemedPane_), 2, 1);
    fraction->addWidget(new QLabel(QStringLiteral("Kms."), deemedPane_), 2, 2);
    auto* times = new QLabel(QStringLiteral("X"), deemedPane_);
    QFont big = times->font();
    big.setPointSize(big.pointSize() * 2);
    times->setFont(big);
    // Spans all three rows, so the cross stands level with the fraction bars.
    fraction->addWidget(times, 0, 3, 3, 1);
    fraction->addWidget(result(QStringLiteral("silgEdit13(4)"), 0, deemedPane_), 0, 4);
    fraction->addWidget(new QLabel(QStringLiteral("days"), deemedPane_), 0, 5);
    auto* bar2 = new QFrame(deemedPane_);
    bar2->setFrameShape(QFrame::HLine);
    fraction->addWidget(bar2, 1, 4);
    fraction->addWidget(result(QStringLiteral("silgEdit13(6)"), 0, deemedPane_), 2, 4);
    fraction->addWidget(new QLabel(QStringLiteral("days"), deemedPane_), 2, 5);
    dg->addLayout(fraction, r++, 1, 1, 3);
    const char* rates[] = {"Fixed cost", "Fuel costs", "Maintenance costs", "Total costs"};
    // Rates are in cents per km and show one decimal; the distances and rand amounts in both panes
    // show none.
    for (int i = 0; i < 4; ++i) {
        dg->addWidget(new QLabel(QString::fromLatin1(rates[i]), deemedPane_), r, 0);
        dg->addWidget(result(QStringLiteral("sidbEdit1(%1)").arg(i), 1, deemedPane_), r, 1);
        dg->addWidget(new QLabel(QStringLiteral("cents/km"), deemedPane_), r++, 2);
    }
    dg->addWidget(new QLabel(QStringLiteral("Deduction claim          R"), deemedPane_), r, 0);
    dg->addWidget(result(QStringLiteral("sidbEdit1(4)"), 0, deemedPane_), r++, 1);

    actualPane_ = new QWidget(this);
    actualPane_->setObjectName(QStringLiteral("actualPane"));
    auto* ag = new QGridLayout(actualPane_);
    ag->setContentsMargins(0, 0, 0, 0);
    const char* actualCaptions[] = {"Business Km's", "Private Km's",    "Total Km's",     "Total costs",
                                    "Less private use", "Travel expenses", "Deduction claim"};
    // Line i is sidbEdit2(i), so the captions must keep the order in which sync() assigns the
    // actual-cost figures.
    for (int i = 0; i < 7; ++i) {
        ag->addWidget(new QLabel(QString::fromLatin1(actualCaptions[i]), actualPane_), i, 0);
        ag->addWidget(result(QStringLiteral("sidbEdit2(%1)").arg(i), 0, actualPane_), i, 1);
    }
    // A stacked widget takes the size of its largest page. The spare height goes below the last
    // line and the spare width to the right, which keeps the lines together at the top left.
    ag->setRowStretch(7, 1);
    ag->setColumnStretch(2, 1);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(fuel_);
    rightColumn->addWidget(maint_);
    rightColumn->addSpacing(10);
    // One place for both panes, so that switching the method keeps the window's layout.
    panes_ = new QStackedWidget(this);
    panes_->addWidget(deemedPane_);
    panes_->addWidget(actualPane_);
    rightColumn->addWidget(panes_);
    rightColumn->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    columns->addLayout(left);
    columns->addLayout(rightColumn);

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOk"));
    calculate_ = new QPushButton(QStringLiteral("&Calculate"), this);
    calculate_->setObjectName(QStringLiteral("cmdCalculate"));
    printButton_ = new QPushButton(QStringLiteral("&Print"), this);
    printButton_->setObjectName(QStringLiteral("cmdPrint"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    buttons->addWidget(calculate_);
    buttons->addWidget(printButton_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addLayout(columns);
    outer->addSpacing(8);
    outer->addLayout(buttons);

    PrintPanelOptions panelOptions = PrintPanel::buttonsOnlyOptions();
    panelOptions.nameLabel = QStringLiteral("Employee name :");
    panelOptions.nameHint = QStringLiteral("(max.50 chrs.)");
    // Put into no layout, so the panel adds nothing to the window's size; sync() shows and hides
    // it as the model says.
    printPanel_ = new PrintPanel(QStringLiteral("Frame1"), panelOptions, this);
    if (printPanel_->nameEdit())
        printPanel_->nameEdit()->setObjectName(QStringLiteral("Text3"));
}

// Connects the widgets to the model. A car name, an accepted number or a date is just passed on,
// while handlers that can change other parts of the window end in sync().
void CarAllowanceWindow::connectEdits() {
    connect(car_, &TextEdit::valueChanged, this, [this](const QString& t) { model_.setCarName(t.toStdString()); });
    // clicked comes from the user, not from the setChecked() calls in sync(), so a refresh does
    // not call back into the model. The check boxes below rely on the same.
    connect(no_, &QRadioButton::clicked, this, [this] {
        model_.setRecordKept(false);
        sync();
    });
    connect(yes_, &QRadioButton::clicked, this, [this] {
        model_.setRecordKept(true);
        sync();
    });
    for (auto& [i, edit] : amounts_) {
        if (i == 12)
            continue;
        IntegerEdit* e = edit;
        const std::string control = e->objectName().toStdString();
        // The name is captured by value because the handler outlives this pass of the loop. After
        // a refusal, sync() writes the model's number over the one typed.
        connect(e, &NumberEdit::valueChanged, this, [this, control, e](double v) {
            if (auto refused = model_.setNumber(control, v)) {
                showMessage(this, *refused);
                sync();
            }
        });
        // Wear and tear beside a lease is judged once the field is left, not at its first digit.
        connect(e, &NumberEdit::focusLost, this, [this, control] {
            // sync() runs before the message here, so the window already shows the model's state
            // when the message appears.
            if (auto refused = model_.leaveNumber(control)) {
                sync();
                showMessage(this, *refused);
            }
        });
    }
    for (DateEdit* d : {start_, end_}) {
        const std::string control = d->objectName().toStdString();
        connect(d, &DateEdit::dateChanged, this, [this, control](const QDate& date) {
            // A null date has no day number to pass on, so the model is not called and the date it
            // holds stays.
            if (!date.isNull())
                model_.setDate(control, dayNumberFromDate(date));
        });
    }
    // The limits are fetched on each entry to the field, after the model has been told of the
    // focus, so limits that have changed in the meantime take effect.
    connect(start_, &DateEdit::focusGained, this, [this] {
        model_.startDateFocus();
        start_->setDateRange(dateFromDayNumber(model_.startDateMin()), dateFromDayNumber(model_.startDateMax()));
    });
    connect(end_, &DateEdit::focusGained, this, [this] {
        model_.endDateFocus();
        end_->setDateRange(dateFromDayNumber(model_.endDateMin()), dateFromDayNumber(model_.endDateMax()));
    });
    // Serves both a text that is no date and a date outside the range. The model is told whether
    // the window is on screen, and sync() then puts the model's date back in the field.
    auto startRefused = [this] {
        showMessage(this, model_.startDateRefused(isVisible()));
        sync();
    };
    auto endRefused = [this] {
        showMessage(this, model_.endDateRefused(isVisible()));
        sync();
    };
    connect(start_, &DateEdit::notADate, this, startRefused);
    connect(start_, &DateEdit::outOfRange, this, startRefused);
    connect(end_, &DateEdit::notADate, this, endRefused);
    connect(end_, &DateEdit::outOfRange, this, endRefused);
    connect(fuel_, &QCheckBox::clicked, this, [this](bool on) {
        model_.setInclude("Check1", on);
        sync();
    });
    connect(maint_, &QCheckBox::clicked, this, [this](bool on) {
        model_.setInclude("Check2", on);
        sync();
    });
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(calculate_, &QPushButton::clicked, this, [this] {
        // A year without the cost scale says so rather than showing a deemed cost of nothing.
        if (auto refused = model_.yearRefusal())
            showMessage(this, *refused);
        // Runs after a refusal message as well, so the window is brought up to date in either
        // case.
        model_.calculate();
        sync();
    });
    // Does not open the panel itself: the model decides, and sync() shows the panel if
    // printPanelVisible() says so.
    connect(printButton_, &QPushButton::clicked, this, [this] {
        model_.print();
        sync();
    });
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { print(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { print(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.cancelPrint();
        sync();
    });

    // Gathered here because build() has filled results_ by now; a result field created later would
    // be missing from the list given to StaleResults.
    std::vector<ResultField*> results;
    for (auto& [name, r] : results_)
        results.push_back(r);
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, results);

    // Enter and Esc belong to the window wherever the focus is (outside the print panel).
    for (QWidget* w : findChildren<QWidget*>())
        if (!printPanel_->isAncestorOf(w) && w != printPanel_)
            w->installEventFilter(this);
}

// Sees the events of the child widgets that existed when connectEdits() ended, apart from the
// print panel and its contents; a widget added later needs the filter installed too. Returning
// true consumes the event, false lets the widget have it.
bool CarAllowanceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        model_.focusGained(watched->objectName().toStdString());
        // Passed on, since the widget must still handle its own focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (auto* n = qobject_cast<NumberEdit*>(watched)) {
            // Enter leaves the focus where it is, so the figure being typed has to be committed
            // and judged here as if the field had been left. If it is refused, enter() is not
            // reached and the model does not act on the key.
            n->commit();
            if (auto refused = model_.leaveNumber(n->objectName().toStdString())) {
                sync();
                showMessage(this, *refused);
                return true;
            }
        } else if (auto* d = qobject_cast<DateEdit*>(watched))
            d->commit();
        model_.enter();
        sync();
        return true;
    }
    if (key == Qt::Key_Escape) {
        std::string restored;
        auto refused = model_.escape(&restored);
        // With nothing restored, Esc goes on to the widget, except in the car name field, where it
        // is consumed either way. A refusal is shown only when the key is consumed.
        if (!restored.empty() || watched == car_) {
            sync();
            if (refused)
                showMessage(this, *refused);
            return true;
        }
    }
    return false;
}

// Makes the job for either button of the panel. sync() comes before the run, so the panel and the
// fields already follow the model while the job is carried out.
void CarAllowanceWindow::print(bool direct) {
    const std::string name = printPanel_->name().toStdString();
    const gx::PrintJob job = direct ? model_.printDirect(name) : model_.viewReport(name);
    sync();
    runPrintJob(this, shared_, job);
}

// Brings the whole window in line with the model. `except` spares one widget from being rewritten,
// but only the car name and the figure fields honour it; dates, options and results are always
// set.
void CarAllowanceWindow::sync(QWidget* except) {
    const auto& v = model_.values();
    // An equal text is not written again, so an unchanged name field is left as it stands.
    if (car_ != except && car_->text().toStdString() != v.carName)
        car_->setText(QString::fromStdString(v.carName));
    no_->setChecked(v.recordKept == 0);
    yes_->setChecked(v.recordKept == 1);
    // Includes the day count under key 12, which has no other source for its number.
    for (auto& [i, e] : amounts_)
        if (e != except)
            e->setValue(model_.number(e->objectName().toStdString()));
    start_->setDayNumber(model_.startDate());
    end_->setDayNumber(model_.endDate());
    fuel_->setChecked(v.includeFuel == 1);
    maint_->setChecked(v.includeMaintenance == 1);

    const auto& d = v.deemed;
    // Pairs each result field with its figure. Total distance and the divisor of the fixed cost
    // are separate figures, d.total and d.totalKm, and the total rate alone passes through
    // shownRate() first.
    const std::pair<const char*, double> shown[] = {
        {"sidbEdit3(0)", d.business},  {"sidbEdit3(1)", d.privateKm},  {"sidbEdit3(2)", d.total},
        {"sidbEdit3(3)", d.fixedCost}, {"sidbEdit3(4)", d.totalKm},    {"silgEdit13(4)", d.days},
        {"silgEdit13(6)", d.yearDays}, {"sidbEdit1(0)", d.fixedRate},  {"sidbEdit1(1)", d.fuelRate},
        {"sidbEdit1(2)", d.maintRate}, {"sidbEdit1(3)", gx::CarAllowanceModel::shownRate(d.totalRate)},
        {"sidbEdit1(4)", d.deduction}, {"sidbEdit2(0)", v.actual.business},
        {"sidbEdit2(1)", v.actual.privateKm}, {"sidbEdit2(2)", v.actual.total},
        {"sidbEdit2(3)", v.actual.totalCosts}, {"sidbEdit2(4)", v.actual.privateUse},
        {"sidbEdit2(5)", v.actual.travelExpenses}, {"sidbEdit2(6)", v.actual.deduction},
    };
    // Each name must be one that build() registered: indexing a map with an unknown name would add
    // a null pointer, and setValue() would be called through it.
    for (const auto& [name, value] : shown)
        results_[name]->setValue(value);
    if (stale_)
        stale_->mirror();

    // Fields and captions are each asked about under their own name, so a caption greys only if
    // the model knows the label's name as well.
    for (auto& [i, e] : amounts_)
        e->setEnabled(model_.enabled(e->objectName().toStdString()));
    start_->setEnabled(model_.enabled("dtCarAlStartDate"));
    end_->setEnabled(model_.enabled("dtCarAlEndDate"));
    for (auto& [name, l] : labels_)
        l->setEnabled(model_.enabled(name));
    panes_->setCurrentWidget(model_.deemedPaneVisible() ? deemedPane_ : actualPane_);
    ifKept_->setVisible(model_.deemedPaneVisible());
    cover_->setVisible(model_.coverVisible());
    amounts_[12]->setVisible(!model_.coverVisible());

    // Compared first, so that the panel is not raised or hidden again when it already stands as
    // the model wants.
    if (model_.printPanelVisible() != printPanel_->isVisible()) {
        if (model_.printPanelVisible())
            printPanel_->showInFront();
        else
            printPanel_->hide();
    }
    // Comes last because a widget that is still disabled or hidden cannot take the focus. An empty
    // name leaves the focus where it is.
    const std::string focus = model_.takeFocus();
    if (!focus.empty())
        focusNamedChild(this, QString::fromStdString(focus));
}

// OK is connected to close(), so that button and the window's own close control both end here. The
// event is accepted in every case; the model is told but cannot keep the window open.
void CarAllowanceWindow::closeEvent(QCloseEvent* event) {
    model_.close();
    event->accept();
}

} // namespace gx::ui
