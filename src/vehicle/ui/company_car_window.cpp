/*
 * Lays out the company car form and keeps its widgets in step with gx::CompanyCarModel, which
 * supplies values, enabled states, limits and messages. build() files each control in a map under
 * its name, and that name is the key for every question put to the model. A user's change goes
 * through a handler from connectEdits() into the model, and sync() then copies the model back to
 * the widgets. The maps must be filled before connectEdits() runs, since it loops over them and
 * looks up fixed names.
 */
#include "vehicle/ui/company_car_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "printing/report_runner.h"
#include "widgets/stale_results.h"
#include "widgets/activation.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
#include "widgets/text_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

namespace {

// Checks the 3802 total first, because it is a field of its own, then searches the year's car
// fields by control name. A reference is returned, so the list behind carFields must outlive the
// call.
const gx::FieldSpec& spec(const std::string& control, const gx::YearFigures& year) {
    if (control == gx::CompanyCarModel::actual3802Field().control)
        return gx::CompanyCarModel::actual3802Field();
    for (const auto& f : gx::CompanyCarModel::carFields(year))
        if (f.control == control)
            return f;
    // Static so that the returned reference stays valid. An unknown name gets this default spec,
    // and entry() then chooses a widget by its default kind.
    static const gx::FieldSpec none;
    return none;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// The order matters: build() fills the widget maps, connectEdits() wires them and also needs the
// print panel, and the model is loaded before the first sync() shows it.
CompanyCarWindow::CompanyCarWindow(gx::SharedState& shared, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, "Full use of Company Car", model_.year().year, shared);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->addWidget(build());
    printPanel_ = new PrintPanel(QStringLiteral("Frame1"), PrintPanel::buttonsOnlyOptions(), this);
    connectEdits();
    // StaleResults takes a plain list, so the result fields are gathered here, after build() has
    // created them all.
    std::vector<ResultField*> results;
    for (auto& [name, r] : results_)
        results.push_back(r);
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); }, results);
    model_.load();
    sync();
    // Measured after sync(), which can hide chkAutoCalc3802; a layout leaves hidden widgets out of
    // its size hint.
    setFixedSize(sizeHint());
}

// Creates the controls as children of one body widget, in a left and a right column above a row of
// buttons. The local lambdas both create a widget and register it, so a control added without them
// must be put in its map by hand or sync() will miss it.
QWidget* CompanyCarWindow::build() {
    auto* body = new QWidget(this);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);

    // Pairs the label with a control name, so that sync() enables or disables the caption together
    // with its field.
    auto caption = [&](const QString& text, const std::string& control) {
        auto* l = new QLabel(text, body);
        captions_.emplace_back(l, control);
        return l;
    };
    // The kind in the field's spec picks the widget and the map: Text goes to texts_, Date to
    // dates_, anything else to numbers_. connectEdits() fetches dtCCStartDate and dtCCEndDate from
    // dates_ and uses them unchecked, so those two specs must stay of kind Date.
    auto entry = [&](const std::string& control) -> QWidget* {
        const gx::FieldSpec& f = spec(control, model_.year());
        if (f.kind == gx::FieldKind::Text) {
            auto* t = new TextEdit(f, body);
            texts_[control] = t;
            return t;
        }
        if (f.kind == gx::FieldKind::Date) {
            auto* d = new DateEdit(f, body);
            dates_[control] = d;
            return d;
        }
        auto* n = new IntegerEdit(f, body);
        numbers_[control] = n;
        return n;
    };
    // Whole rand, but the period benefits: the fortnightly and weekly ones are 80 % and 20 % of a
    // whole amount and carry cents, shown as the printout shows them (the monthly ones alike, so
    // the column reads the same).
    auto result = [&](const std::string& control, int decimals = 0) -> QWidget* {
        auto* r = new ResultField(q(control), decimals, body);
        results_[control] = r;
        return r;
    };
    auto check = [&](const std::string& control, const QString& text) {
        auto* c = new QCheckBox(text, body);
        // The edits are built from a spec, but a plain check box has none, so its control name is
        // set here.
        c->setObjectName(q(control));
        checks_[control] = c;
        return c;
    };

    // Left half.
    auto* left = new QGridLayout;
    left->setVerticalSpacing(3);
    int row = 0;
    // Adds one row to the left grid. The unit text and the widget beside the field both start in
    // column 2, so a row should be given one or the other.
    auto line = [&](const QString& text, QWidget* field, const QString& unit = {}, QWidget* beside = nullptr,
                    const std::string& captionControl = {}) {
        // The field's object name serves as the control name for its caption, so it has to match
        // the name the model knows.
        const std::string named = captionControl.empty() ? field->objectName().toStdString() : captionControl;
        left->addWidget(caption(text, named), row, 0);
        left->addWidget(field, row, 1);
        if (!unit.isEmpty())
            left->addWidget(caption(unit, named), row, 2);
        if (beside)
            left->addWidget(beside, row, 2, 1, 2);
        ++row;
    };
    // Made without caption() because this label needs an object name and is enabled under its own
    // key, kRegCaption, instead of the text box's name.
    auto* regCaption = new QLabel(QStringLiteral("Vehicle registration number"), body);
    regCaption->setObjectName(QLatin1String(gx::CompanyCarModel::kRegCaption));
    captions_.emplace_back(regCaption, gx::CompanyCarModel::kRegCaption);
    left->addWidget(regCaption, row, 0);
    left->addWidget(entry("txtCCRegNumber"), row++, 1);
    auto* logBook = check("chkBussMilage", QStringLiteral("Did you keep a log book detailing business mileage?"));
    logBook->setLayoutDirection(Qt::RightToLeft); // the box to the right of the caption
    left->addWidget(logBook, row++, 0, 1, 3, Qt::AlignLeft);
    line(QStringLiteral("Car Make"), entry("txtCCMake"));
    line(QStringLiteral("Car Model"), entry("txtCCModel"));
    line(QStringLiteral("Year of manufacture"), entry("txtYearOfManfact"));
    line(QStringLiteral("Price of vehicle (incl VAT)"), entry("numCCPrice"), {},
         check("chkMaintIncluded", QStringLiteral("Maint. plan included?   ")));
    line(QStringLiteral("Start date "), entry("dtCCStartDate"));
    line(QStringLiteral("End date"), entry("dtCCEndDate"));
    {
        // The days follow from the dates: shown, never typed, so no limit of its own to break.
        auto* days = new IntegerEdit(gx::CompanyCarModel::daysField(), body);
        days->setReadOnly(true);
        days->setFocusPolicy(Qt::NoFocus);
        days->setRangeCue(false);
        // Filed with the other numbers so that sync() fills it from the model; connectEdits()
        // picks it out by this name and wires it differently.
        numbers_["numCCMonths"] = days;
        line(QStringLiteral("No of days "), days);
    }
    line(QStringLiteral("End mileage"), entry("numEndMileage"), QStringLiteral("kms"));
    line(QStringLiteral("Start mileage"), entry("numStartMileage"), QStringLiteral("kms"));
    line(QStringLiteral("Total distance"), entry("numTotalDistance"), QStringLiteral("kms"));
    line(QStringLiteral("Business distance"), entry("numBusDistance"), QStringLiteral("kms"));
    line(QStringLiteral("Private distance"), result("numPrivateDistance"), QStringLiteral("kms"));
    line(QStringLiteral("True inclusion amount"), result("numTrueInclusion"),
         QStringLiteral("(adjusted for private mileage)"));
    line(QStringLiteral("Total code 3802 f/benefits on IRP5's"), entry("numActual3802"));
    line(QStringLiteral("Code 3802 f/benefit for this car\t"), entry("numFB3802ThisCar"), {},
         check("chkAutoCalc3802", QStringLiteral("Auto-calculate f/benefit splits")));
    line(QStringLiteral("True inclusion amount"), result("numTrueInclusion_1"));
    // A label without a buddy shows an ampersand as it stands, so the doubled one is cut to a
    // single one before display.
    line(QStringLiteral("Less fuel && expenses").replace(QStringLiteral("&&"), QStringLiteral("&")),
         result("numFuelExp"));
    line(QStringLiteral("Adjustment to taxable income"), result("numAdjustTaxableInc"));
    line(QStringLiteral("(SARS's claim awarded against taxable income)"), result("numAdjustTaxableIncSARS"));

    auto* frame2 = new QGroupBox(body);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* totals = new QGridLayout(frame2);
    totals->addWidget(caption(QStringLiteral("Total Adjustment to taxable income"), "numTotAdjustTaxableInc"), 0, 0);
    totals->addWidget(result("numTotAdjustTaxableInc"), 0, 1);
    totals->addWidget(
        caption(QStringLiteral("(SARS's claim awarded against taxable income)"), "numTotAdjustTaxableIncSARS"), 1, 0);
    totals->addWidget(result("numTotAdjustTaxableIncSARS"), 1, 1);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addWidget(frame2);
    leftColumn->addStretch(1);

    // Right half.
    auto* right = new QGridLayout;
    right->setVerticalSpacing(3);
    // Both grids count with the same variable, which the lambdas capture by reference. After this
    // reset, line() must not be used again, or it would write over the first rows of the left
    // column.
    row = 0;
    auto heading = [&](const QString& text) {
        auto* h = new QLabel(text, body);
        QFont f = h->font();
        f.setBold(true);
        f.setUnderline(true);
        h->setFont(f);
        right->addWidget(h, row++, 0, 1, 3);
    };
    // A second field shares the row and its caption; the caption is enabled by the first field's
    // name alone.
    auto rline = [&](const QString& text, QWidget* field, QWidget* second = nullptr) {
        right->addWidget(caption(text, field->objectName().toStdString()), row, 0);
        right->addWidget(field, row, 1);
        if (second)
            right->addWidget(second, row, 2);
        ++row;
    };
    heading(QStringLiteral("Fuel expenses paid by employee"));
    rline(QStringLiteral("Actual fuel expenses paid by the employee"), entry("numActualExpEmployee"));
    right->addWidget(check("chkSARSTable", QStringLiteral("Or use SARS's cents/km fuel table? ")), row++, 0, 1, 3);
    rline(QStringLiteral("Fuel component"), result("numFuelComponent"));
    rline(QStringLiteral("Fuel expenses reimbursement\t by employer"), entry("numFuelReimbEmployer"));
    rline(QStringLiteral("Fuel claim (adjusted for mileage)"), result("numFuelClaim"));
    // Uses up one empty row as a 10 pixel gap between the two groups.
    right->setRowMinimumHeight(row++, 10);
    heading(QStringLiteral("Additional expenses paid by taxpayer"));
    rline(QStringLiteral("Employee paid ALL insurance costs"), entry("numEmpPaidInsurance"));
    rline(QStringLiteral("Employee paid ALL licensing fees"), entry("numEmpPaidLicence"));
    rline(QStringLiteral("Employee paid ALL maintenance costs"), entry("numEmpPaidMaintenance"));
    rline(QStringLiteral("Total additional expenses (adjusted for mileage)"), result("numTotAddExpense"));
    rline(QStringLiteral("IRP5 code 3802 amount for this car"), result("numIRP53802"));
    // Heads columns 1 and 2 of the three benefit rows below. Only the second label advances the
    // row, which keeps the two side by side.
    right->addWidget(new QLabel(QStringLiteral("80%"), body), row, 1, Qt::AlignHCenter);
    right->addWidget(new QLabel(QStringLiteral("20%"), body), row++, 2, Qt::AlignHCenter);
    rline(QStringLiteral("Monthly f/benefit amount for this car"), result("numMonFB80", 2), result("numMonFB20", 2));
    rline(QStringLiteral("Fortnightly f/benefit amount for this car "), result("numFortFB80", 2),
          result("numFortFB20", 2));
    rline(QStringLiteral("Weekly f/benefit amount for this car"), result("numWeekFB80", 2), result("numWeekFB20", 2));
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addLayout(right);
    rightColumn->addStretch(1);

    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);

    auto* buttons = new QHBoxLayout;
    // The first string is the object name, the key in buttons_ and the name sync() asks the model
    // about. The shortcut letters O, B, A, E, D, C and P must stay distinct, which is why Delete
    // uses E and Forward uses D.
    const std::pair<const char*, const char*> kButtons[] = {
        {"cmdOk", "&Ok"},         {"cmdBack", "&Back"},           {"cmdAdd", "&Add"},     {"cmdDelete", "D&elete"},
        {"cmdForward", "Forwar&d"}, {"cmdCalculate", "&Calculate"}, {"cmdPrint", "&Print"},
    };
    for (const auto& [name, text] : kButtons) {
        auto* b = new QPushButton(QString::fromUtf8(text), body);
        b->setObjectName(QLatin1String(name));
        buttons_[name] = b;
        buttons->addWidget(b);
    }

    for (auto& [name, w] : numbers_)
        w->setFixedWidth(110);
    for (auto& [name, w] : results_)
        w->setFixedWidth(110);
    // Has to follow the loop over numbers_, which would otherwise set this field back to 110.
    numbers_["numCCMonths"]->setFixedWidth(60);

    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(columns);
    v->addSpacing(8);
    v->addLayout(buttons);
    return body;
}

// Each handler passes the change to the model and then calls sync(). Names are copied into locals
// first because the lambdas outlive the loops and need their own copy.
void CompanyCarWindow::connectEdits() {
    for (auto& [name, edit] : texts_) {
        const std::string control = name;
        TextEdit* e = edit;
        connect(e, &TextEdit::valueChanged, this, [this, control, e](const QString& t) {
            model_.setText(control, t.toStdString());
            // The edit being typed in is passed as the exception, so the refresh does not rewrite
            // it under the user's hands.
            sync(e);
        });
    }
    for (auto& [name, edit] : numbers_) {
        const std::string control = name;
        NumberEdit* e = edit;
        // The day count is read-only, so it gets no valueChanged handler; only a range complaint
        // is answered, with the model's message and a refresh.
        if (control == "numCCMonths") {
            connect(e, &NumberEdit::outOfRange, this, [this] {
                const gx::Message m = model_.daysOutOfRange();
                showMessage(this, m);
                sync();
            });
            continue;
        }
        connect(e, &NumberEdit::valueChanged, this, [this, control, e](double v) {
            model_.setNumber(control, v);
            sync(e);
        });
        // A mileage reading is judged when its field is left, not while it is typed.
        if (control == "numEndMileage" || control == "numStartMileage") {
            connect(e, &NumberEdit::focusLost, this, [this, control] {
                if (auto refused = model_.mileageLeft(control)) {
                    // Refreshes before the message so the form already shows what mileageLeft()
                    // left in the model, and again once the message has been shown.
                    sync();
                    showMessage(this, *refused);
                    sync();
                }
            });
        }
    }
    for (auto& [name, box] : checks_) {
        const std::string control = name;
        // Qt emits clicked for the user's action but not for setChecked(), so the setChecked()
        // calls in sync() do not come back here as changes.
        connect(box, &QCheckBox::clicked, this, [this, control](bool on) {
            model_.setChecked(control, on);
            sync();
        });
    }
    DateEdit* start = dates_["dtCCStartDate"];
    DateEdit* end = dates_["dtCCEndDate"];
    for (DateEdit* d : {start, end}) {
        const std::string control = d->objectName().toStdString();
        connect(d, &DateEdit::dateChanged, this, [this, control, d](const QDate& date) {
            // An emptied date is not sent on: the model keeps its earlier date, while sync(d)
            // leaves this box as the user left it.
            if (!date.isNull())
                model_.setDate(control, dayNumberFromDate(date));
            sync(d);
        });
    }
    // The limits are read afresh each time the field gains focus, and after startDateFocus(), so
    // that anything that call changes is reflected in them. The end date works the same way.
    connect(start, &DateEdit::focusGained, this, [this, start] {
        model_.startDateFocus();
        start->setDateRange(dateFromDayNumber(model_.startDateMin()), dateFromDayNumber(model_.startDateMax()));
    });
    connect(end, &DateEdit::focusGained, this, [this, end] {
        model_.endDateFocus();
        end->setDateRange(dateFromDayNumber(model_.endDateMin()), dateFromDayNumber(model_.endDateMax()));
    });
    connect(end, &DateEdit::focusLost, this, [this] { model_.endDateFocusLost(); });
    connect(start, &DateEdit::notADate, this, [this] { showDateMessage(model_.startDateRefused(isVisible())); });
    connect(start, &DateEdit::outOfRange, this, [this] { showDateMessage(model_.startDateRefused(isVisible())); });
    // For the end date the first argument tells the model which complaint it is: false for text
    // that is no date, true for a date out of range. The start date makes no such distinction.
    connect(end, &DateEdit::notADate, this, [this] { showDateMessage(model_.endDateRefused(false, isVisible())); });
    connect(end, &DateEdit::outOfRange, this, [this] { showDateMessage(model_.endDateRefused(true, isVisible())); });

    // Ok only asks the window to close; closeEvent() lets the model refuse.
    connect(buttons_["cmdOk"], &QPushButton::clicked, this, &QWidget::close);
    connect(buttons_["cmdAdd"], &QPushButton::clicked, this, [this] { press(&gx::CompanyCarModel::add); });
    connect(buttons_["cmdBack"], &QPushButton::clicked, this, [this] { press(&gx::CompanyCarModel::back); });
    connect(buttons_["cmdForward"], &QPushButton::clicked, this, [this] { press(&gx::CompanyCarModel::forward); });
    connect(buttons_["cmdDelete"], &QPushButton::clicked, this, [this] {
        // A car goes only when the user says so.
        if (askYesNo(this, model_.deleteQuestion()))
            press(&gx::CompanyCarModel::remove);
    });
    connect(buttons_["cmdCalculate"], &QPushButton::clicked, this,
            [this] {
                // A year without the benefit rates says so rather than showing a benefit of nothing.
                if (auto refused = model_.yearRefusal())
                    showMessage(this, *refused);
                // Runs even after the year message above, and the dates are checked only
                // afterwards, so one click can bring up two messages.
                press(&gx::CompanyCarModel::calculate);
                if (auto refused = model_.datesRefusal())
                    showMessage(this, *refused);
            });
    connect(buttons_["cmdPrint"], &QPushButton::clicked, this, [this] {
        // The panel is not shown from here: sync(), called by press(), shows it if the model now
        // reports it visible.
        press(&gx::CompanyCarModel::print);
        if (auto refused = model_.datesRefusal())
            showMessage(this, *refused);
    });
    // Whatever activated() changes in the model reaches the widgets through the sync() that
    // follows.
    connect(new ActivationWatcher(this), &ActivationWatcher::activated, this, [this] {
        model_.activated();
        sync();
    });
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { print(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { print(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.cancelPrint();
        sync();
    });
}

// Takes a pointer to a model method so that the buttons share one route, and no action can be run
// without the refresh after it.
void CompanyCarWindow::press(void (gx::CompanyCarModel::*action)()) {
    (model_.*action)();
    sync();
}

// The sync() has no exception, so after the message the refused entry is overwritten with the date
// the model holds.
void CompanyCarWindow::showDateMessage(const gx::Message& message) {
    showMessage(this, message);
    sync();
}

// The model prepares the job first, then the form is refreshed, so a change in the panel's
// visibility shows before the job runs.
void CompanyCarWindow::print(bool direct) {
    const gx::PrintJob job = direct ? model_.printDirect() : model_.viewReport();
    sync();
    runPrintJob(this, shared_, job);
}

// Copies the whole model state to the widgets. The exception covers only the value of a text,
// number or date edit; its enabled state is still updated, as are results and check boxes. With no
// argument, every edit is rewritten.
void CompanyCarWindow::sync(QWidget* except) {
    for (auto& [name, e] : texts_) {
        // A text box is set only when it differs from the model, so a refresh leaves boxes that
        // already agree untouched.
        if (e != except && e->text().toStdString() != model_.text(name))
            e->setText(q(model_.text(name)));
    }
    for (auto& [name, e] : numbers_)
        if (e != except)
            e->setValue(model_.number(name));
    for (auto& [name, r] : results_)
        r->setValue(model_.number(name));
    // Comes after the results are set, since writing the values later would undo any blanking. The
    // pointer is null until the constructor has created it, hence the test.
    if (stale_)
        stale_->mirror();
    for (auto& [name, d] : dates_)
        if (d != except)
            d->setDayNumber(model_.date(name));
    for (auto& [name, c] : checks_)
        c->setChecked(model_.checked(name));

    // One question to the model by control name decides for fields, buttons and captions alike, so
    // a caption cannot get out of step with its field.
    auto enable = [&](QWidget* w, const std::string& control) { w->setEnabled(model_.enabled(control)); };
    for (auto& [name, w] : texts_)
        enable(w, name);
    for (auto& [name, w] : numbers_)
        enable(w, name);
    for (auto& [name, w] : results_)
        enable(w, name);
    for (auto& [name, w] : dates_)
        enable(w, name);
    for (auto& [name, w] : checks_)
        enable(w, name);
    for (auto& [name, w] : buttons_)
        enable(w, name);
    for (auto& [label, control] : captions_)
        enable(label, control);
    checks_["chkAutoCalc3802"]->setVisible(model_.autoSplitVisible());
    showYearCaption(this, model_.caption(), model_.year().year, shared_);

    // Acts only when the model and the panel disagree, so an open panel is not brought to the
    // front again on every keystroke.
    if (model_.printPanelVisible() != printPanel_->isVisible()) {
        if (model_.printPanelVisible())
            printPanel_->showInFront();
        else
            printPanel_->hide();
    }
    // Done last, because a widget must be enabled and visible before it can take the focus. An
    // empty name leaves the focus where it is.
    const std::string focus = model_.takeFocus();
    if (!focus.empty())
        focusNamedChild(this, q(focus));
}

void CompanyCarWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Unlike the other calculator windows, this one has no minimise button either.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const Qt::WindowFlags flags = frame->windowFlags();
        if (flags & Qt::WindowMinimizeButtonHint) {
            // Qt hides a window when its flags are changed, so it has to be shown again. That can
            // bring another show event, but the button flag is cleared by then and the test above
            // ends the cycle.
            frame->setWindowFlags(flags & ~Qt::WindowMinimizeButtonHint);
            frame->show();
        }
    }
}

// The Ok button and the frame's own close button both end up here. If the model refuses, the event
// is ignored first, so the window stays open, and then the reason is shown.
void CompanyCarWindow::closeEvent(QCloseEvent* event) {
    if (auto refused = model_.close()) {
        event->ignore();
        showMessage(this, *refused);
        return;
    }
    event->accept();
}

} // namespace gx::ui
