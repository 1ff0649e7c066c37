/*
 * Builds one salary-package form and keeps it in step with its model, which does the calculating
 * and holds the inputs, results and panel flags. An edit passes its new value to a model setter,
 * after which the input fields are read back from the model. Calculate, Print and Setup OK run the
 * model and then refresh the results, the warning lines and the panels from it. Widgets are
 * created before they are bound, and the stored inputs are loaded last, because the display
 * methods reach into the form and both panels. Closing the window hands the typed inputs to the
 * shared state.
 */
#include "salarypackage/ui/salary_package_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "charts/chart_window.h"
#include "salarypackage/salary_package_chart.h"
#include "printing/report_runner.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"
#include "widgets/print_panel.h"
#include "widgets/stale_results.h"
#include "widgets/text_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

namespace {

// Searches linearly by control name and returns a reference into the given vector, so the vector
// must outlive the use of the result. A name that is not found raises no error: the caller gets a
// default FieldSpec, and the edit is built from that.
const gx::FieldSpec& fieldNamed(const std::vector<gx::FieldSpec>& fields, const std::string& control) {
    for (const auto& f : fields)
        if (f.control == control)
            return f;
    // It is static because the function returns a reference; a local object would be gone by the
    // time the caller read it.
    static const gx::FieldSpec none{};
    return none;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLabel* rand(QWidget* parent) {
    return new QLabel(QStringLiteral("R"), parent);
}

QRadioButton* option(const char* name, const QString& caption, QWidget* parent) {
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(QLatin1String(name));
    return o;
}

// Columns of the form: caption, "R", field, gap, "R", cost-to-company field.
enum Column { kCaption, kRand, kField, kGap, kRandCC, kFieldCC };

} // namespace

// The model keeps references to both shared and form, so both must outlive the window. The order
// of the body matters: fields, bindings, the two panels, the stale watcher, then load() and the
// first display, which writes to widgets from all the earlier steps.
SalaryPackageWindow::SalaryPackageWindow(gx::SharedState& shared, const gx::SalaryPackageForm& form, QWidget* parent)
    : QWidget(parent), shared_(shared), model_(shared, form) {
    setObjectName(QLatin1String(form.window));
    showYearCaption(this, form.caption, model_.year().year, shared);
    // fields() returns by value, and fieldNamed hands out references into the result, so this copy
    // is held for the whole constructor. The number lambda captures it by reference and must not
    // be kept beyond the constructor.
    const std::vector<gx::FieldSpec> fields = model_.fields();
    auto number = [&](const std::string& control) {
        const gx::FieldSpec& f = fieldNamed(fields, control);
        // The field's kind picks the widget class. Both branches are cast to NumberEdit because
        // the two arms of a conditional need a common type, and the bindings further down treat
        // integer and decimal edits alike.
        NumberEdit* e = f.kind == gx::FieldKind::Integer ? static_cast<NumberEdit*>(new IntegerEdit(f, this))
                                                         : static_cast<NumberEdit*>(new DecimalEdit(f, this));
        e->setObjectName(QString::fromStdString(control));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto result = [&](const char* name) {
        auto* r = new ResultField(QLatin1String(name), 2, this);
        return r;
    };

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->setColumnMinimumWidth(kGap, 18);
    int row = 0;
    auto* ccTitle = new QLabel(QStringLiteral("Cost to company"), this);
    ccTitle->setObjectName(QStringLiteral("fraCostToCompany"));
    ccTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(ccTitle, row++, kRandCC, 1, 2, Qt::AlignHCenter);
    // Adds one caption row and moves row on, so the row just added is row - 1 afterwards. A null
    // field or cc leaves those cells empty, and withRand is false for counts such as age and
    // beneficiaries, which are not amounts. The caption is returned so that the caller can restyle
    // or hide it.
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* cc = nullptr, bool withRand = true) {
        QLabel* c = label(caption, this);
        c->setBuddy(field);
        grid->addWidget(c, row, kCaption);
        if (withRand && field)
            grid->addWidget(rand(this), row, kRand, Qt::AlignRight);
        if (field)
            grid->addWidget(field, row, kField);
        if (cc) {
            grid->addWidget(rand(this), row, kRandCC, Qt::AlignRight);
            grid->addWidget(cc, row, kFieldCC);
        }
        ++row;
        return c;
    };

    age_ = number("numAge");
    addRow(QStringLiteral("Taxpayer's age"), age_, nullptr, false);
    target_ = number("numNetMonSalReq");
    // The forward windows alone repeat the target in the cost-to-company column. In the back
    // windows no field is made, and addRow and showInputs test the pointer before they use it.
    if (!form.back())
        targetCC_ = result("numCCNetMonSalReq");
    addRow(QLatin1String(form.targetCaption), target_, targetCC_);
    car_ = number("numCompCar");
    // The cost-to-company side of the car is typed separately, as it is for medical aid and the
    // retirement fund. Travel allowance and other fringe benefits get a result field there
    // instead, since the model returns the left-hand amount for both columns.
    carCC_ = number("numCCCompCar");
    addRow(QStringLiteral("Company car value"), car_, carCC_);
    travel_ = number("numTravAll");
    travelCC_ = result("numCCTravAll");
    addRow(QStringLiteral("Travel allowance"), travel_, travelCC_);
    medical_ = number("numMedAidCont");
    medicalCC_ = number("numCCMedAidCont");
    addRow(QStringLiteral("Med. aid fund contributions"), medical_, medicalCC_);
    beneficiaries_ = number("numPMems");
    addRow(QLatin1String(form.beneficiaryCaption), beneficiaries_, nullptr, false);
    otherFB_ = number("numOTaxFB");
    otherFBCC_ = result("numCCOTaxFB");
    addRow(QStringLiteral("Other taxable f/benefits"), otherFB_, otherFBCC_);
    fund_ = number("numRFundCont");
    fundCC_ = number("numCCRFundCont");
    addRow(QStringLiteral("R/Fund (Pension, Prov, R/A) "), fund_, fundCC_);
    medDeduct_ = number("numMedDeduct");
    QLabel* medCaption = addRow(QStringLiteral("Medical deductions"), medDeduct_);
    if (!form.back()) { // the field exists but is never shown
        medCaption->hide();
        medDeduct_->hide();
        // addRow returns the caption but not the "R" label it made, so that label is found through
        // its grid cell. The row counter has already moved on, hence row - 1.
        if (QLayoutItem* r = grid->itemAtPosition(row - 1, kRand))
            r->widget()->hide();
    }
    auto* otherHeading = label(QStringLiteral("Other Expenses :"), this);
    otherHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(otherHeading, row++, kCaption);
    for (int i = 0; i < gx::kOtherExpenses; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        otherText_[i] = new TextEdit(fieldNamed(fields, "txtOtherDet" + n), this);
        other_[i] = number("numOtherDet" + n);
        // The spec is copied, not referenced, so that changing the control name leaves the entry
        // in fields alone. With i = 2, the left edit is numOtherDet(2) and the right one takes the
        // same spec under the name numOtherDetCC(2).
        gx::FieldSpec ccSpec = fieldNamed(fields, "numOtherDet" + n);
        ccSpec.control = "numOtherDetCC" + n;
        otherCC_[i] = new DecimalEdit(ccSpec, this);
        otherCC_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(otherText_[i], row, kCaption);
        grid->addWidget(rand(this), row, kRand, Qt::AlignRight);
        grid->addWidget(other_[i], row, kField);
        grid->addWidget(rand(this), row, kRandCC, Qt::AlignRight);
        grid->addWidget(otherCC_[i], row, kFieldCC);
        ++row;
    }
    uif_ = result("numUIFCont");
    uifCC_ = result("numCCUIFCont");
    addRow(QStringLiteral("UIF contribution"), uif_, uifCC_);
    skills_ = result("numCCSkillLev");
    // The skills levy is a cost to the employer alone, so the row has no field on the salary side
    // and the null pointer leaves that cell and its "R" empty.
    addRow(QLatin1String(form.skillsLevyCaption), nullptr, skills_);
    taxDue_ = result("numMAns");
    addRow(QStringLiteral("Tax due"), taxDue_);
    taxCredit_ = result("numTaxCredit");
    addRow(QStringLiteral("Tax credit"), taxCredit_);
    taxDeduct_ = result("numTaxDeduct");
    addRow(QStringLiteral("Tax deduction"), taxDeduct_);
    gross_ = result("numGrossSal");
    QLabel* grossCaption = addRow(QLatin1String(form.resultCaption), gross_);
    grossCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    total_ = result("numTotCostComp");
    auto* totalCaption = label(QStringLiteral("Total cost to company R"), this);
    totalCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The caption covers three columns, from kField (2) through kGap (3) to kRandCC (4), and
    // carries its own "R". That is why this row bypasses addRow, which would put a separate "R"
    // label into column 4.
    grid->addWidget(totalCaption, row, kField, 1, 3, Qt::AlignRight);
    grid->addWidget(total_, row++, kFieldCC);

    // The once-off note under the total.
    onceOffNote_ = new QWidget(this);
    onceOffNote_->setObjectName(QStringLiteral("lblOnceOff"));
    onceOff_ = new ResultField(QStringLiteral("numOnceOff"), 2, onceOffNote_);
    // Two lines, so the note is no wider than the form above it.
    auto* note = new QGridLayout(onceOffNote_);
    note->setContentsMargins(0, 0, 0, 0);
    note->setVerticalSpacing(2);
    note->addWidget(label(QStringLiteral("(plus a \"once-off\" cost of R"), onceOffNote_), 0, 0);
    note->addWidget(onceOff_, 0, 1);
    note->addWidget(label(QStringLiteral("for the company car and this does not include fuel, maintenance etc)."),
                          onceOffNote_),
                    1, 0, 1, 3);
    note->setColumnStretch(2, 1);

    overLimit_ = new QLabel(QLatin1String(gx::kOverLimitText), this);
    overLimit_->setObjectName(QStringLiteral("lblOverLimit"));
    overLimit_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    overLimit_->setAlignment(Qt::AlignCenter);

    ok_ = button("cmdOk", QStringLiteral("&OK"), this);
    calculate_ = button("cmdCalculate", QStringLiteral("&Calculate"), this);
    settings_ = button("cmdSettings", QStringLiteral("&Settings"), this);
    print_ = button("cmdPrint", QStringLiteral("&Print"), this);
    // Qt acts on a default button by itself only inside a QDialog. This window is a plain QWidget,
    // so keyPressEvent does the work of sending Enter to Calculate.
    calculate_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    for (QPushButton* b : {calculate_, settings_, print_})
        buttons->addWidget(b);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(8);
    outer->addLayout(grid);
    outer->addWidget(onceOffNote_);
    outer->addWidget(overLimit_);
    // The two lines that come and go keep their room while hidden: the window never grows or
    // jumps under the user's pointer when one appears.
    for (QWidget* line : {onceOffNote_, static_cast<QWidget*>(overLimit_)}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back on the widget to
        // take effect.
        QSizePolicy keep = line->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        line->setSizePolicy(keep);
    }
    outer->addLayout(buttons);

    // ---- value changes ----
    auto bind = [this](NumberEdit* e, auto set) {
        // After each change the inputs are read back from the model, because one setter can alter
        // more than its own field: setOtherAmount, for instance, also refreshes the
        // cost-to-company amount beside it. showInputs writes only to edits whose value differs,
        // so an edit the model agrees with is left alone while the user types.
        connect(e, &NumberEdit::valueChanged, this, [this, set](double v) {
            set(v);
            showInputs();
        });
    };
    // The edits report a double whatever their kind, so the whole-number inputs, age and
    // beneficiaries, are cast, which drops any fraction.
    bind(age_, [this](double v) { model_.setAge(static_cast<int>(v)); });
    bind(target_, [this](double v) { model_.setTarget(v); });
    bind(car_, [this](double v) { model_.setCompanyCar(v); });
    bind(carCC_, [this](double v) { model_.setCompanyCarCost(v); });
    bind(travel_, [this](double v) { model_.setTravelAllowance(v); });
    bind(medical_, [this](double v) { model_.setMedical(v); });
    bind(medicalCC_, [this](double v) { model_.setEmployerMedical(v); });
    bind(beneficiaries_, [this](double v) { model_.setBeneficiaries(static_cast<int>(v)); });
    bind(otherFB_, [this](double v) { model_.setOtherFringeBenefits(v); });
    bind(fund_, [this](double v) { model_.setEmployeeFundAmount(v); });
    bind(fundCC_, [this](double v) { model_.setEmployerFundAmount(v); });
    bind(medDeduct_, [this](double v) { model_.setMedicalDeduction(v); });
    for (int i = 0; i < gx::kOtherExpenses; ++i) {
        bind(other_[i], [this, i](double v) { model_.setOtherAmount(i, v); });
        bind(otherCC_[i], [this, i](double v) { model_.setOtherAmountCC(i, v); });
        // Descriptions do not go through bind: the edit is not a NumberEdit and its signal carries
        // text. No other field depends on a description, so no refresh follows.
        connect(otherText_[i], &TextEdit::valueChanged, this,
                [this, i](const QString& t) { model_.setOtherDescription(i, t.toStdString()); });
    }

    connect(ok_, &QPushButton::clicked, this, [this] {
        // Within an MDI area the parent is the frame, and the frame is what gets closed; it closes
        // the widget inside it in turn, so closeEvent still runs and keeps the inputs. Without a
        // frame the widget closes itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(calculate_, &QPushButton::clicked, this, &SalaryPackageWindow::calculate);
    connect(settings_, &QPushButton::clicked, this, [this] {
        // The button only sets the model's flag. syncPanels then shows the panel and disables the
        // main buttons, so the flag and the screen cannot part ways here.
        model_.showSetupPanel();
        syncPanels();
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The model calculates before it opens the print panel, so the results are refreshed
        // whatever the outcome. The wait cursor is taken off before any message box opens. On a
        // refusal the panel flag is not set, and a silent refusal, such as a zero target, shows
        // neither a message nor a panel.
        const auto outcome = model_.print();
        QApplication::restoreOverrideCursor();
        showResults();
        if (outcome.message)
            showMessage(this, *outcome.message);
        syncPanels();
    });

    // The chart is built from the model each time the callback runs, not from a stored copy. After
    // a refused calculation, or with a cost to company that is not above 0, the callback returns
    // empty chart data.
    auto* chart = new gx::charts::ChartLink(this, print_, [this] { return gx::salaryPackageChart(model_); });

    buildSetupPanel();
    buildPrintPanel();
    // The nine fields listed are the ones Calculate fills. targetCC_, travelCC_ and otherFBCC_ are
    // left out because they repeat inputs and stay correct without a calculation. When the results
    // go stale the chart is blanked as well, so it does not go on showing figures for older
    // inputs.
    stale_ = new StaleResults(this, [this] { return model_.resultsStale(); },
                              {uif_, uifCC_, skills_, taxDue_, taxCredit_, taxDeduct_, gross_, total_, onceOff_});
    connect(stale_, &StaleResults::wentStale, chart, &gx::charts::ChartLink::blank);

    const std::vector<gx::Message> loaded = model_.load();
    showSetupValues();
    showInputs();
    showResults();
    // A zero-delay timer puts the store's notices off until the event loop runs again, so that no
    // message box opens while the constructor is still at work. The list is captured by value
    // because the local is gone by then, and using this as context drops the call if the window is
    // destroyed first.
    if (!loaded.empty())
        QTimer::singleShot(0, this, [this, loaded] {
            for (const auto& m : loaded)
                showMessage(this, m);
        });
}

// Each edit and option on the panel writes to the model at once, so the form's results go stale
// while the panel is still open. Setup OK is the step that checks, saves and recalculates. The
// panel has no cancel button.
void SalaryPackageWindow::buildSetupPanel() {
    setupPanel_ = new Panel(QStringLiteral("fraSetup"), QStringLiteral("Setup"), this);
    const auto& fields = gx::SalaryPackageModel::setupFields();
    auto edit = [&](const char* control) {
        const gx::FieldSpec& f = fieldNamed(fields, control);
        NumberEdit* e = f.kind == gx::FieldKind::Integer ? static_cast<NumberEdit*>(new IntegerEdit(f, setupPanel_))
                                                         : static_cast<NumberEdit*>(new DecimalEdit(f, setupPanel_));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    pension_ = edit("numPenContPerc");
    employerPension_ = edit("numPenPercentage");
    employeeUif_ = edit("numEmpEUIF");
    employerUif_ = edit("numEmpRUIF");
    uifLimit_ = edit("numUIFLimit");
    skillsLevy_ = edit("numSkillPercent");
    // The provident percentages are carried from the store and back, never shown.
    for (const char* hidden : {"numProvContPerc", "numCCProvContPerc"}) {
        auto* e = new DecimalEdit(3, setupPanel_);
        e->setObjectName(QLatin1String(hidden));
        e->hide();
    }
    // Both fund percentages are followed by a read-back from the model, which the other Setup
    // edits do without. No limit is applied while typing; the sum of the two is tested in
    // setupOk().
    connect(pension_, &NumberEdit::valueChanged, this, [this](double v) {
        model_.setEmployeeFundPercent(v);
        afterFundPercentChange();
    });
    connect(employerPension_, &NumberEdit::valueChanged, this, [this](double v) {
        model_.setEmployerFundPercent(v);
        afterFundPercentChange();
    });
    connect(employeeUif_, &NumberEdit::valueChanged, this, [this](double v) { model_.setEmployeeUIF(v); });
    connect(employerUif_, &NumberEdit::valueChanged, this, [this](double v) { model_.setEmployerUIF(v); });
    connect(uifLimit_, &NumberEdit::valueChanged, this, [this](double v) { model_.setUIFLimit(v); });
    connect(skillsLevy_, &NumberEdit::valueChanged, this, [this](double v) { model_.setSkillLevy(v); });

    travel80_ = option("optTAIncRate80", QStringLiteral("80%"), setupPanel_);
    travel20_ = option("optTAIncRate20", QStringLiteral("20%"), setupPanel_);
    car80_ = option("optCompCarFBRate80", QStringLiteral("80%"), setupPanel_);
    car20_ = option("optCompCarFBRate20", QStringLiteral("20%"), setupPanel_);
    planYes_ = option("optCompCarMPYes", QStringLiteral("Yes"), setupPanel_);
    planNo_ = option("optCompCarMPNo", QStringLiteral("No"), setupPanel_);
    // Radio buttons with the same parent exclude one another by default, so without a group per
    // pair, choosing a car rate would clear the travel rate and the maintenance plan.
    for (auto pair : {std::pair{travel80_, travel20_}, std::pair{car80_, car20_}, std::pair{planYes_, planNo_}}) {
        auto* group = new QButtonGroup(setupPanel_);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }
    // clicked fires on a user's action and not on setChecked. This protects an odd stored factor:
    // with 0.5 in the store, showSetupValues checks the 80% button, and the model keeps 0.5 until
    // the user picks an option. Connecting toggled instead would overwrite it with 0.8 merely by
    // showing it.
    connect(travel80_, &QRadioButton::clicked, this, [this] { model_.chooseTravelRate(0.8); });
    connect(travel20_, &QRadioButton::clicked, this, [this] { model_.chooseTravelRate(0.2); });
    connect(car80_, &QRadioButton::clicked, this, [this] { model_.chooseCarRate(0.8); });
    connect(car20_, &QRadioButton::clicked, this, [this] { model_.chooseCarRate(0.2); });
    connect(planYes_, &QRadioButton::clicked, this, [this] { model_.chooseMaintenancePlan(true); });
    connect(planNo_, &QRadioButton::clicked, this, [this] { model_.chooseMaintenancePlan(false); });

    // The mnemonic is Alt+K here because the form's own OK button already uses Alt+O in the same
    // window.
    auto* setupOk = button("cmdSetupOK", QStringLiteral("O&K"), setupPanel_);
    connect(setupOk, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // If the back windows' check finds the two percentages above the year's limit, the model
        // leaves its panel flag set, so syncPanels keeps the panel open. Otherwise the list can
        // hold two messages, a failed save and then a refused calculation, and they are shown in
        // that order after the screen is up to date.
        const std::vector<gx::Message> messages = model_.setupOk();
        QApplication::restoreOverrideCursor();
        showSetupValues();
        showResults();
        syncPanels();
        for (const auto& m : messages)
            showMessage(this, m);
    });

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const char* caption, NumberEdit* e, bool randLabel, bool percent) {
        auto* c = label(QLatin1String(caption), setupPanel_);
        c->setBuddy(e);
        grid->addWidget(c, row, 0);
        if (randLabel)
            grid->addWidget(rand(setupPanel_), row, 1, Qt::AlignRight);
        grid->addWidget(e, row, 2);
        if (percent)
            grid->addWidget(new QLabel(QStringLiteral("%"), setupPanel_), row, 3);
        ++row;
    };
    add("Employee R/Fund contributions", pension_, false, true);
    add("Employer R/Fund contributions", employerPension_, false, true);
    add("Employee UIF portion", employeeUif_, false, true);
    add("Employer UIF portion", employerUif_, false, true);
    add("UIF monthly limit", uifLimit_, true, false);
    add("Skills levy", skillsLevy_, false, true);
    auto optionRow = [&](const char* caption, QRadioButton* a, QRadioButton* b) {
        grid->addWidget(label(QLatin1String(caption), setupPanel_), row, 0);
        auto* pair = new QHBoxLayout;
        pair->addWidget(a);
        pair->addWidget(b);
        // The pair spans columns 2 and 3, the field and "%" columns of the rows above, so the
        // options do not widen the field column alone.
        grid->addLayout(pair, row, 2, 1, 2);
        ++row;
    };
    optionRow(model_.form().travelRateCaption, travel80_, travel20_);
    optionRow("Company car fringe benefit rate ", car80_, car20_);
    optionRow("Company car has maintenance plan ", planYes_, planNo_);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(setupOk);
    auto* layout = new QVBoxLayout(setupPanel_);
    layout->setContentsMargins(16, 28, 16, 12);
    layout->addLayout(grid);
    layout->addLayout(okRow);
    // The #fraSetup selector limits the border and background to the panel itself; a bare
    // QGroupBox rule or plain properties would pass down to widgets inside it. The filled
    // background keeps the form underneath from showing through.
    setupPanel_->setStyleSheet(
        QStringLiteral("QGroupBox#fraSetup { background-color: palette(window); border: 1px solid palette(dark); }"));
}

// The label, the optional hint and the length limit of the name box all take their number from
// kNameMaxChars, so a limit of 50 reads as "(max.50 chrs.)" in the hint and stops typing at 50.
// Change the constant, not the texts.
void SalaryPackageWindow::buildPrintPanel() {
    PrintPanelOptions options = PrintPanel::buttonsOnlyOptions();
    const int maxChars = static_cast<int>(gx::SalaryPackageModel::kNameMaxChars);
    options.nameLabel = QStringLiteral("Taxpayer's name :(max%1Chrs.").arg(maxChars);
    if (model_.form().nameNote)
        options.nameHint = QStringLiteral("(max.%1 chrs.)").arg(maxChars);
    options.nameMaxLength = maxChars;
    printPanel_ = new PrintPanel(QStringLiteral("fraPrint"), options, this);
    printPanel_->setStyleSheet(
        QStringLiteral("QGroupBox#fraPrint { background-color: palette(window); border: 1px solid palette(dark); }"));
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int) { print(true); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int) { print(false); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        model_.cancelPrint();
        syncPanels();
    });
    connect(printPanel_, &PrintPanel::nameChanged, this,
            [this](const QString& name) { model_.setName(name.toStdString()); });
}

void SalaryPackageWindow::print(bool direct) {
    // The model returns an empty job while the results are out of date, so figures that no longer
    // match the inputs are not put into a report.
    const gx::PrintJob job = direct ? model_.printDirect() : model_.viewReport();
    runPrintJob(this, shared_, job);
    QApplication::restoreOverrideCursor();
    syncPanels();
}

// Runs from within the edits' own valueChanged handlers. The comparisons matter for that reason:
// writing a value back unconditionally could raise the signal again and re-enter this method. When
// 7.5 is typed and the model holds 7.5, neither edit is touched.
void SalaryPackageWindow::afterFundPercentChange() {
    // The edits show what the model holds (it keeps a percentage as typed; Setup OK checks the sum).
    const gx::Settings& s = model_.settings();
    if (pension_->value() != s.pensionPercent)
        pension_->setValue(s.pensionPercent);
    if (employerPension_->value() != s.employerPensionPercent)
        employerPension_->setValue(s.employerPensionPercent);
}

// The wait cursor is restored before a message can appear, as the box would otherwise open under a
// busy pointer. showResults also runs after a refusal, because the model then counts its results
// as stale and the fields have to go blank instead of keeping the previous figures.
void SalaryPackageWindow::calculate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto outcome = model_.calculate();
    QApplication::restoreOverrideCursor();
    showResults();
    if (outcome.message)
        showMessage(this, *outcome.message);
}

void SalaryPackageWindow::showSetupValues() {
    const gx::Settings& s = model_.settings();
    pension_->setValue(s.pensionPercent);
    employerPension_->setValue(s.employerPensionPercent);
    employeeUif_->setValue(s.employeeUIF);
    employerUif_->setValue(s.employerUIF);
    uifLimit_->setValue(s.uifLimit);
    skillsLevy_->setValue(s.skillsLevy);
    // An odd stored factor selects neither option of its own; 80% shows.
    (model_.travelRate20Shown() ? travel20_ : travel80_)->setChecked(true);
    (model_.carRate20Shown() ? car20_ : car80_)->setChecked(true);
    (s.maintenancePlan ? planYes_ : planNo_)->setChecked(true);
}

void SalaryPackageWindow::showInputs() {
    const gx::SalaryPackageModel& m = model_;
    // Writes only on a difference. This method is reached from valueChanged handlers, so an
    // unconditional setValue could raise the signal again and would disturb the edit being typed
    // in.
    auto put = [](NumberEdit* e, double v) {
        if (e->value() != v)
            e->setValue(v);
    };
    put(age_, m.age());
    put(target_, m.target());
    put(car_, m.companyCar());
    put(carCC_, m.companyCarCost());
    put(travel_, m.travelAllowance());
    put(medical_, m.medical());
    put(medicalCC_, m.employerMedical());
    put(beneficiaries_, m.beneficiaries());
    put(otherFB_, m.otherFringeBenefits());
    put(fund_, m.employeeFundAmount());
    put(fundCC_, m.employerFundAmount());
    put(medDeduct_, m.medicalDeduction());
    for (int i = 0; i < gx::kOtherExpenses; ++i) {
        put(other_[i], m.otherAmount(i));
        put(otherCC_[i], m.otherAmountCC(i));
        if (otherText_[i]->text() != QString::fromStdString(m.otherDescription(i)))
            otherText_[i]->setText(QString::fromStdString(m.otherDescription(i)));
    }
    if (targetCC_)
        targetCC_->setValue(m.targetCC());
    // These fields are display-only and have no handler that leads back to the model, so they are
    // set without a comparison.
    travelCC_->setValue(m.travelAllowanceCC());
    otherFBCC_->setValue(m.otherFringeBenefitsCC());
}

void SalaryPackageWindow::showResults() {
    showInputs(); // Calculate writes back contributions, clears a medical deduction or beneficiaries
    const auto& r = model_.results();
    uif_->setValue(r.uifContribution);
    uifCC_->setValue(r.employerUifContribution);
    skills_->setValue(r.employerSkillsLevy);
    taxDue_->setValue(r.taxLiability);
    taxCredit_->setValue(r.taxCredits);
    taxDeduct_->setValue(r.taxDeduction);
    gross_->setValue(r.grossSalary);
    total_->setValue(r.costToCompany);
    onceOff_->setValue(r.onceOffCar);
    if (stale_)
        stale_->mirror();
    const bool onceOffShown = model_.onceOffVisible();
    const bool overShown = model_.overLimitVisible();
    // Must be worked out before the two setVisible calls, after which old and new state would be
    // equal. isVisibleTo(this) is used because isVisible() is false for every child while the
    // window itself is not yet shown, as during the call from the constructor.
    const bool changed = onceOffNote_->isVisibleTo(this) != onceOffShown || overLimit_->isVisibleTo(this) != overShown;
    onceOffNote_->setVisible(onceOffShown);
    overLimit_->setVisible(overShown);
    syncPanels();
    // setFixedSize also sets the minimum size, so comparing that with the size hint shows whether
    // the layout's needs have changed since the size was last fixed. On the first call nothing has
    // been fixed yet, so the branch sets the initial size.
    if (changed || minimumSize() != sizeHint()) {
        // The warning line pushes the buttons down: the window grows to keep them in view.
        layout()->activate();
        setFixedSize(sizeHint());
        // The MDI frame does not take its size from the fixed size by itself here, so it is told
        // to fit its content again.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->adjustSize();
    }
}

// Carries the model's flags to the screen, one way only. A panel is shown or hidden just when its
// state differs, so repeated calls do not raise an open panel again. With the setup panel open all
// four buttons are disabled; with just the over-limit warning showing, Print alone is.
void SalaryPackageWindow::syncPanels() {
    const auto sync = [this](Panel* panel, bool wanted) {
        if (wanted && !panel->isVisibleTo(this))
            panel->showInFront();
        else if (!wanted && panel->isVisibleTo(this))
            panel->hide();
    };
    sync(setupPanel_, model_.setupPanelVisible());
    sync(printPanel_, model_.printPanelVisible());
    const bool enabled = model_.mainButtonsEnabled();
    for (QPushButton* b : {ok_, calculate_, settings_})
        b->setEnabled(enabled);
    print_->setEnabled(model_.printEnabled());
}

void SalaryPackageWindow::closeEvent(QCloseEvent* event) {
    // The model goes away with the window, so the inputs must be put in the shared state now for
    // the next window's load() to restore them.
    model_.keepInputs();
    QWidget::closeEvent(event);
}

// Enter presses the focused push button of this window, including one on a panel, and otherwise
// Calculate. Key_Enter is the numeric keypad's key. Other keys go to the base class so that they
// can travel on to the parent.
void SalaryPackageWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A focused button that is disabled swallows Enter instead of passing it to Calculate. Radio
    // buttons are not QPushButtons, so from one of them Enter goes on to Calculate, which is
    // disabled while a panel is open, and nothing happens.
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        focused && focused != calculate_ && isAncestorOf(focused)) {
        if (focused->isEnabled())
            focused->click();
        return;
    }
    if (calculate_->isEnabled())
        calculate_->click();
}

} // namespace gx::ui
