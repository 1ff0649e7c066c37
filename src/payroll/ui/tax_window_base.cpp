/*
 * Builds and runs what the tax windows share: rows of inputs and results, the main buttons, and
 * the Setup, information and print panels. A subclass constructor makes its rows with the helpers
 * here, then calls assemble(), which sizes them, builds the rest, loads the model and shows it.
 * After that the edits write to the model through its setters. Buttons change the model first, and
 * refreshResults() and syncPanels() then bring the window into line with it.
 */
#include "payroll/ui/tax_window_base.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "printing/report_runner.h"
#include "widgets/enter_key.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"
#include "widgets/stale_results.h"
#include "widgets/text_edit.h"

namespace gx::ui {

namespace {

using Setter = void (gx::TaxWindowModel::*)(double);
using Getter = double (gx::TaxWindowModel::*)() const;

// The amounts every tax window takes, by the key its model declares them under.
struct CommonAmount {
    // Compared with the key of a field and not with its control name, which differs between
    // windows: the row captioned Bonus uses silgEdit12 in the monthly window and sidbEdit4 in
    // addPeriodicInputs().
    const char* key;
    // A pointer to a member of the base model, called on whatever model() returns, so one table
    // serves all the subclasses.
    Setter set;
    Getter get;
    bool rereadOnLeaving; // a two-decimal edit reads its whole text again when left
};

// The four medical and fund contributions are not read again on leaving; the other four are,
// provided their field is decimal. An amount without a line here is neither connected by
// inputEdit() nor filled by showCommonInputs().
const CommonAmount kCommonAmounts[] = {
    {"salary", &gx::TaxWindowModel::setSalary, &gx::TaxWindowModel::salary, true},
    {"employerMedical", &gx::TaxWindowModel::setEmployerMedical, &gx::TaxWindowModel::employerMedical, false},
    {"employeeMedical", &gx::TaxWindowModel::setEmployeeMedical, &gx::TaxWindowModel::employeeMedical, false},
    {"employerFund", &gx::TaxWindowModel::setEmployerFund, &gx::TaxWindowModel::employerFund, false},
    {"employeeFund", &gx::TaxWindowModel::setEmployeeFund, &gx::TaxWindowModel::employeeFund, false},
    {"commissions", &gx::TaxWindowModel::setCommissions, &gx::TaxWindowModel::commissions, true},
    {"bonus", &gx::TaxWindowModel::setBonus, &gx::TaxWindowModel::bonus, true},
    {"travelAllowance", &gx::TaxWindowModel::setTravelAllowance, &gx::TaxWindowModel::travelAllowance, true},
};

// Returns null for a key outside the table, which the callers take to mean that the field is not a
// common amount. The age is such a key; they test for it first because its setter is given an int.
const CommonAmount* commonAmount(const std::string& key) {
    for (const auto& a : kCommonAmounts)
        if (key == a.key)
            return &a;
    return nullptr;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QPushButton* button(const char* objectName, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    return b;
}

// The widest item in a grid's first column (the captions).
int captionColumnWidth(QGridLayout* grid) {
    // A row may have nothing in column 0, in which case itemAtPosition() gives null and the row is
    // passed over. A grid without captions yields 0.
    int width = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QLayoutItem* item = grid->itemAtPosition(r, 0))
            width = std::max(width, item->sizeHint().width());
    return width;
}

// A panel lies over the window's own controls: a clear border, its title on the border and a
// soft shadow set it apart from what is underneath.
void dressPanel(QGroupBox* panel) {
    // The style rule selects the panel by object name, so the name has to be set before this runs,
    // and group boxes with other names are not affected. %1 is the name in both rules; %2 is the
    // room kept for the title, 0 when there is none.
    const QString name = panel->objectName();
    panel->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background-color: palette(window); border: 1px solid palette(dark);"
                       " border-radius: 5px; padding-top: %2px; }"
                       "QGroupBox#%1::title { subcontrol-origin: padding; subcontrol-position: top left;"
                       " left: 12px; top: 8px; }")
            .arg(name)
            .arg(panel->title().isEmpty() ? 0 : panel->fontMetrics().height() + 12));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    panel->setGraphicsEffect(shadow);
}

constexpr int kSpacing = 6;
// The widest figure a result shows, digits grouped as the printouts group them.
const QString kWidestFigure = QStringLiteral("-999 999 999.99");

} // namespace

// Builds no widgets: they need model(), whose override returns a member of the subclass, and that
// member does not exist until this constructor has finished.
TaxWindowBase::TaxWindowBase(gx::SharedState& shared, QWidget* parent) : QWidget(parent), shared_(shared) {}

// ---- building ----

TaxWindowBase::Form TaxWindowBase::newForm() {
    Form f;
    // The grid has no owner yet. group() hands it to a box, so each form made here should end up
    // there.
    f.grid = new QGridLayout;
    f.grid->setHorizontalSpacing(kSpacing);
    f.grid->setVerticalSpacing(kSpacing);
    f.grid->setContentsMargins(12, 10, 12, 10);
    // The "R" column keeps its room in every form so the figures of stacked forms line up.
    f.grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("R")) + 2);
    // Spare width goes to the caption column, which keeps the fields against the right edge of the
    // form.
    f.grid->setColumnStretch(0, 1);
    return f;
}

// Fills one row: the caption in column 0, the "R" in column 1 if asked for, the field in column 2.
// form.row is raised at the end, so rows appear in the order of the calls.
QLabel* TaxWindowBase::addRow(Form& form, const QString& caption, bool rand, QWidget* field, QWidget* extra) {
    auto* c = plainLabel(caption, this);
    c->setBuddy(field);
    form.grid->addWidget(c, form.row, 0);
    if (rand) {
        auto* r = new QLabel(QStringLiteral("R"), this);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form.grid->addWidget(r, form.row, 1);
    }
    if (extra) {
        // Beside the field, in the same cell, so the fields of the other rows keep their line.
        auto* cell = new QHBoxLayout;
        cell->setSpacing(kSpacing);
        cell->addWidget(field);
        cell->addWidget(extra);
        // The stretch takes the spare width of the cell and holds the field and its neighbour at
        // the left.
        cell->addStretch(1);
        form.grid->addLayout(cell, form.row, 2);
    } else {
        form.grid->addWidget(field, form.row, 2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    ++form.row;
    return c;
}

// Finds a field by its control name and returns a reference into the list, so the list has to
// outlive the use of the result. A missing name means that window and model disagree, and it
// throws at once instead of returning a null to be checked.
const gx::FieldSpec& TaxWindowBase::fieldNamed(const std::vector<gx::FieldSpec>& fields,
                                               const char* control) {
    for (const auto& f : fields)
        if (f.control == control)
            return f;
    throw std::logic_error(std::string("no field named ") + control);
}

// Makes the kind of edit the field asks for and connects it by the field's key. The age and the
// common amounts are linked to the model here; for another key the caller must connect
// valueChanged itself, as the windows do for day counts and beneficiaries.
NumberEdit* TaxWindowBase::inputEdit(const gx::FieldSpec& field) {
    NumberEdit* edit = field.kind == gx::FieldKind::Integer
                           ? static_cast<NumberEdit*>(new IntegerEdit(field, this))
                           : new DecimalEdit(field, this);
    // An edit out of range brings no message of its own, so entryRefused() beeps.
    connect(edit, &NumberEdit::outOfRange, this, [this] { entryRefused(std::nullopt); });
    if (field.key == "age") {
        connect(edit, &NumberEdit::valueChanged, this,
                [this](double v) { model().setAge(static_cast<int>(v)); });
        // Remembered with its key, so that showCommonInputs() can fill the edit from the model
        // later.
        amountEdits_.emplace_back(edit, field.key);
    } else if (const CommonAmount* a = commonAmount(field.key)) {
        // Copied by value into the lambdas below, which are called long after this function has
        // returned.
        const Setter set = a->set;
        connect(edit, &NumberEdit::valueChanged, this, [this, set](double v) { (model().*set)(v); });
        if (a->rereadOnLeaving && field.kind == gx::FieldKind::Decimal) {
            // On leaving, the whole text is turned into a number, and the model and the edit both
            // take that same number. The stale marks are refreshed last, because the setter may
            // have changed whether the results still match. Integer fields skip this even where
            // the table asks for it.
            connect(edit, &NumberEdit::focusLost, this, [this, edit, set] {
                const double v = gx::TaxWindowModel::valueOfText(edit->text().toStdString());
                (model().*set)(v);
                edit->setValue(v);
                if (stale_)
                    stale_->mirror();
            });
        }
        amountEdits_.emplace_back(edit, field.key);
    }
    return edit;
}

ResultField* TaxWindowBase::resultField(const char* objectName, int decimals) {
    auto* r = new ResultField(QLatin1String(objectName), decimals, this);
    // A first width only: assemble() later gives the window's result fields one common width.
    r->setFixedWidth(r->fontMetrics().horizontalAdvance(kWidestFigure) + 16);
    return r;
}

// Adds the inputs shared by windows with a periodic model; the name of the age control is passed
// in. The beneficiaries edit is returned because the caller has to fill it in its own
// showInputs().
NumberEdit* TaxWindowBase::addPeriodicInputs(Form& form, const std::vector<gx::FieldSpec>& fields,
                                             const char* ageControl, gx::PeriodicTaxWindow& model) {
    addRow(form, QStringLiteral("Age"), false, inputEdit(fieldNamed(fields, ageControl)), infoButton());
    struct Amount {
        const char* control;
        const char* caption;
    };
    const Amount amounts[] = {
        {"numSalRemun", "Salary/remuneration"},
        {"numEmpERMedAidCont", "Employer's med aid contrib."},
        {"numEmpEEMedAidCont", "Employee's med aid contrib."},
        {"numEmpRRFundCont", "Employer's R/Fund contributions "},
        {"numEmpERFundCont", "Employee's R/Fund contributions"},
        {"numComm", "Commissions"},
        {"sidbEdit4", "Bonus"},
        {"sidbEdit6", "Travel allowance received"},
    };
    for (const auto& a : amounts)
        addRow(form, QString::fromLatin1(a.caption), true, inputEdit(fieldNamed(fields, a.control)));
    NumberEdit* beneficiaries = inputEdit(fieldNamed(fields, "numMedAidBens"));
    // The lambda keeps a reference to the model, so the object passed in has to last as long as
    // the window can receive entries. A member of the window meets that.
    connect(beneficiaries, &NumberEdit::valueChanged, this,
            [&model](double v) { model.setBeneficiaries(static_cast<int>(v)); });
    addRow(form, QStringLiteral("Medical aid fund beneficiaries"), false, beneficiaries);
    return beneficiaries;
}

TaxWindowBase::PeriodicResults TaxWindowBase::addPeriodicResults(Form& form) {
    // The struct only points at the fields, which belong to the window. The caller keeps its copy
    // so that showResults() can call show() on it.
    PeriodicResults r;
    r.deduction = resultField("numAllowableRFundDed", 0);
    r.uifEmployee = resultField("numMAns1");
    r.uifEmployer = resultField("numMAns2");
    r.sdl = resultField("numMAns3");
    r.tax = resultField("numMAns");
    r.credit = resultField("numTaxCredit");
    r.additional = resultField("numMTCForContri");
    r.total = resultField("numTaxLiability");
    addRow(form, QStringLiteral("Allowable R/Fund deduction"), true, r.deduction);
    addRow(form, QStringLiteral("UIF contribution Employee"), true, r.uifEmployee);
    addRow(form, QStringLiteral("UIF contribution Employer"), true, r.uifEmployer);
    addRow(form, QStringLiteral("S.D.L."), true, r.sdl);
    addRow(form, QStringLiteral("Tax liability"), true, r.tax);
    addRow(form, QStringLiteral("Tax credits for beneficiaries"), true, r.credit);
    addRow(form, QStringLiteral("Tax credits for contributions"), true, r.additional);
    addRow(form, QStringLiteral("Total tax deduction"), true, r.total);
    return r;
}

// Uses the pointers unchecked, so addPeriodicResults() has to come first. The first call is
// triggered by assemble(), which is one more reason for a subclass to call that last.
void TaxWindowBase::PeriodicResults::show(const gx::PeriodicTaxWindow::Display& d) const {
    deduction->setValue(d.allowableFundDeduction);
    uifEmployee->setValue(d.uifEmployee);
    uifEmployer->setValue(d.uifEmployer);
    sdl->setValue(d.sdl);
    tax->setValue(d.taxLiability);
    credit->setValue(d.medicalCredit);
    additional->setValue(d.additionalMedicalCredit);
    total->setValue(d.totalTaxDeduction);
}

QWidget* TaxWindowBase::infoButton() {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("cmdInfo(0)"));
    b->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    // Sized from the font: with a text height of 16 pixels, side is 24, the icon is 16 by 16 and
    // the button 28 by 26.
    const int side = fontMetrics().height() + 8;
    b->setIconSize(QSize(side - 8, side - 8));
    b->setFixedSize(side + 4, side + 2);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this] {
        // The model is told first and syncPanels() then opens the panel; raise() is still needed
        // for a panel that was already open. infoPanel_ is read at the click, because this button
        // is made before the panel is.
        model().showInfoPanel();
        syncPanels();
        infoPanel_->raise();
    });
    return b;
}

QGroupBox* TaxWindowBase::group(const Form& form, const QString& title) {
    auto* box = new QGroupBox(title, this);
    // Setting the layout makes the box the parent of the widgets in the grid, although they were
    // created as children of the window.
    box->setLayout(form.grid);
    return box;
}

// Call this once, at the end of the subclass constructor: it measures the edits and results made
// so far and calls the subclass's showInputs() and showResults(). right must hold at least one
// widget, since its last one takes the stretch; below may be null.
void TaxWindowBase::assemble(QGroupBox* inputs, const std::vector<QWidget*>& right, QWidget* below,
                             const gx::ui::PrintPanelOptions& printOptions) {
    // One width for every amount and result, so the figures of a column share their right edge.
    int figure = fontMetrics().horizontalAdvance(kWidestFigure) + 16;
    // (The panels are built after this, so their edits keep their own widths.)
    const QList<NumberEdit*> edits = findChildren<NumberEdit*>();
    // Only edits of six or more digits count. An edit of two digits, say, neither widens the
    // column nor is widened to it.
    for (auto* edit : edits)
        if (edit->digits() >= 6)
            figure = std::max(figure, edit->sizeHint().width());
    // A second pass, because the common width is known only when the last edit has been measured.
    for (auto* edit : edits)
        if (edit->digits() >= 6)
            edit->setFixedWidth(figure);
    for (auto* result : findChildren<ResultField*>())
        result->setFixedWidth(figure);

    // The stacked forms on the right share their caption column.
    int captions = 0;
    // Widgets whose layout is not a grid are passed over. If the widest captions of two forms need
    // 90 and 140 pixels, both forms get a caption column of 140.
    for (QWidget* w : right)
        if (auto* grid = qobject_cast<QGridLayout*>(w->layout()))
            captions = std::max(captions, captionColumnWidth(grid));
    for (QWidget* w : right)
        if (auto* grid = qobject_cast<QGridLayout*>(w->layout()))
            grid->setColumnMinimumWidth(0, captions);

    // The two columns end on one line: the last group of each takes up the difference, its
    // rows staying at the top.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(inputs);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(10);
    for (QWidget* w : right)
        rightColumn->addWidget(w, w == right.back() ? 1 : 0);
    columns->addLayout(rightColumn);
    // rowCount() is one past the last row, so the stretch goes to an empty row below the fields
    // and pushes them to the top.
    for (QWidget* w : {static_cast<QWidget*>(inputs), right.back()})
        if (auto* grid = qobject_cast<QGridLayout*>(w->layout()))
            grid->setRowStretch(grid->rowCount(), 1);

    ok_ = button("cmdOk", QStringLiteral("&OK"), this);
    calculate_ = button("cmdCalculate", QStringLiteral("&Calculate"), this);
    settings_ = button("cmdSettings", QStringLiteral("&Settings"), this);
    print_ = button("cmdPrint", QStringLiteral("&Print"), this);
    calculate_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The wider of these two captions sets the minimum for the four buttons: hints of 80 and 76
    // pixels give 92.
    const int buttonWidth = std::max(calculate_->sizeHint().width(), settings_->sizeHint().width()) + 12;
    for (QPushButton* b : {ok_, calculate_, settings_, print_})
        b->setMinimumWidth(buttonWidth);
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    buttons->addWidget(calculate_);
    buttons->addWidget(settings_);
    buttons->addWidget(print_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    outer->addLayout(columns);
    if (below)
        outer->addWidget(below);
    outer->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(calculate_, &QPushButton::clicked, this, &TaxWindowBase::calculate);
    connect(settings_, &QPushButton::clicked, this, [this] {
        model().showSetupPanel();
        syncPanels();
        setupPanel_->raise();
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        // The page shows the figures of the inputs beside it: Calculate first, and no panel
        // when it refuses.
        const auto refusal = model().openPrintPanel();
        // Done before the refusal is looked at, so the window shows what the model holds in either
        // case.
        refreshResults();
        syncPanels();
        if (refusal) {
            showMessage(*refusal);
            return;
        }
        printPanel_->raise();
    });

    // The panels have to exist before the loading below, because showSetupValues() and
    // showCommonInputs() write into their fields and syncPanels() shows or hides them.
    buildSetupPanel();
    buildInfoPanel();
    buildPrintPanel(printOptions);
    for (QGroupBox* panel : {static_cast<QGroupBox*>(setupPanel_), static_cast<QGroupBox*>(infoPanel_),
                             static_cast<QGroupBox*>(printPanel_)})
        dressPanel(panel);

    // Loading: the Setup values from the store, the starting values, one calculation. What the
    // store had to say is told once the window is up.
    std::vector<ResultField*> results;
    // The results are found by searching and not passed in, so one nested in another widget, such
    // as the monthly window's taxable travel allowance, is included.
    for (auto* r : findChildren<ResultField*>())
        results.push_back(r);
    // Created before the first refreshResults(), which would otherwise leave out the marking of
    // stale results.
    stale_ = new StaleResults(this, [this] { return model().resultsStale(); }, results);

    // Loading comes before the show functions, since they only copy what the model holds into the
    // widgets.
    const std::vector<gx::Message> loaded = model().load();
    showSetupValues();
    showCommonInputs();
    showInputs();
    refreshResults();
    syncPanels();
    // The messages are copied into the lambda, as this function has returned by the time it runs.
    // With the window as context, the call is dropped if the window is deleted first.
    if (!loaded.empty())
        QTimer::singleShot(0, this, [this, loaded] { showMessages(loaded); });

    // The last step, so that the hint takes in the widths and rows set above.
    setFixedSize(sizeHint());
}

void TaxWindowBase::buildSetupPanel() {
    setupPanel_ = new Panel(QStringLiteral("Frame3"), QStringLiteral("Setup"), this);
    const auto& fields = gx::TaxWindowModel::setupFields();
    employeeUif_ = new DecimalEdit(fieldNamed(fields, "numEmpEUIF"), setupPanel_);
    employerUif_ = new DecimalEdit(fieldNamed(fields, "numEmpRUIF"), setupPanel_);
    uifLimit_ = new IntegerEdit(fieldNamed(fields, "numUIFLimit"), setupPanel_);
    skillsLevy_ = new DecimalEdit(fieldNamed(fields, "numSkillPercent"), setupPanel_);
    // One width for the four setup edits, taken from the wider of the limit and a percentage.
    const int width = std::max(uifLimit_->sizeHint().width(), employeeUif_->sizeHint().width());
    for (NumberEdit* e : {employeeUif_, employerUif_, uifLimit_, skillsLevy_}) {
        e->setFixedWidth(width);
        connect(e, &NumberEdit::outOfRange, this, [this] { entryRefused(std::nullopt); });
    }
    // These changes reach the model as they are made, before the panel's OK is pressed, so that
    // button has no values to collect.
    connect(employeeUif_, &NumberEdit::valueChanged, this, [this](double v) { model().setEmployeeUIF(v); });
    connect(employerUif_, &NumberEdit::valueChanged, this, [this](double v) { model().setEmployerUIF(v); });
    connect(uifLimit_, &NumberEdit::valueChanged, this, [this](double v) { model().setUIFLimit(v); });
    connect(skillsLevy_, &NumberEdit::valueChanged, this, [this](double v) { model().setSkillLevy(v); });

    rate80_ = new QRadioButton(QStringLiteral("80%"), setupPanel_);
    rate80_->setObjectName(QStringLiteral("optTAIncRate80"));
    rate20_ = new QRadioButton(QStringLiteral("20%"), setupPanel_);
    rate20_->setObjectName(QStringLiteral("optTAIncRate20"));
    // One option is set from the start; showSetupValues() moves the mark if the model holds the
    // 20% rate.
    rate80_->setChecked(true);
    auto* rates = new QButtonGroup(setupPanel_);
    rates->addButton(rate80_);
    rates->addButton(rate20_);
    // clicked is sent for the user's choice but not for setChecked(), so showing a stored rate
    // does not write a rate back to the model.
    connect(rate80_, &QRadioButton::clicked, this, [this] { model().chooseRate80(); });
    connect(rate20_, &QRadioButton::clicked, this, [this] { model().chooseRate20(); });

    // The shortcut is K because Alt+O belongs to the main OK button, and a shared shortcut would
    // be ambiguous.
    auto* setupOk = button("cmdSetupOK", QStringLiteral("O&K"), setupPanel_);
    setupOk->setMinimumWidth(setupOk->sizeHint().width() + 24);
    connect(setupOk, &QPushButton::clicked, this, [this] {
        // Saves, closes the panel and recalculates.
        const std::vector<gx::Message> messages = model().setupOk();
        // The panel and the figures are brought up to date before the messages, so what stands
        // behind a message box is already the new state.
        syncPanels();
        refreshResults();
        showMessages(messages);
    });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(kSpacing);
    int row = 0;
    // Adds one row: caption, "R", edit, "%". A sign that is not wanted leaves its cell empty, so
    // the edits stay in one column.
    auto add = [&](const char* caption, bool rand, NumberEdit* edit, bool percent) {
        auto* c = plainLabel(QString::fromLatin1(caption), setupPanel_);
        c->setBuddy(edit);
        grid->addWidget(c, row, 0);
        if (rand)
            grid->addWidget(new QLabel(QStringLiteral("R"), setupPanel_), row, 1, Qt::AlignRight);
        grid->addWidget(edit, row, 2);
        if (percent)
            grid->addWidget(new QLabel(QStringLiteral("%"), setupPanel_), row, 3);
        ++row;
    };
    add("Employee UIF portion", false, employeeUif_, true);
    add("Employer UIF portion", false, employerUif_, true);
    add("UIF monthly limit", true, uifLimit_, false);
    add("Skills levy", false, skillsLevy_, true);
    grid->setColumnMinimumWidth(3, fontMetrics().horizontalAdvance(QLatin1Char('%')) + 2);

    auto* rateRow = new QHBoxLayout;
    rateRow->setSpacing(12);
    rateRow->addWidget(plainLabel(QStringLiteral("Travel allowance inclusion rate :"), setupPanel_));
    rateRow->addWidget(rate80_);
    rateRow->addWidget(rate20_);
    rateRow->addStretch(1);

    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(setupOk);

    auto* layout = new QVBoxLayout(setupPanel_);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addLayout(rateRow);
    layout->addLayout(okRow);
}

void TaxWindowBase::buildInfoPanel() {
    infoPanel_ =
        new Panel(QStringLiteral("fraInfo_One"), QString::fromLatin1(gx::TaxWindowModel::kInfoTitle), this);
    // The text is read once, when the panel is built, which is before load() runs.
    auto* text = new QLabel(QString::fromStdString(model().infoText()), infoPanel_);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wrapped text can take many shapes, so the width is fixed at about 70 average characters and
    // the height follows from it.
    text->setFixedWidth(fontMetrics().averageCharWidth() * 70);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* ok = button("cmdOK_Info_One", QStringLiteral("OK"), infoPanel_); // Esc or Enter; Alt+O is the window's OK
    ok->setMinimumWidth(ok->sizeHint().width() + 24);
    connect(ok, &QPushButton::clicked, this, [this] {
        model().hideInfoPanel();
        syncPanels();
    });
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(ok);
    auto* layout = new QVBoxLayout(infoPanel_);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(text);
    layout->addLayout(okRow);
}

void TaxWindowBase::buildPrintPanel(const gx::ui::PrintPanelOptions& options) {
    printPanel_ = new PrintPanel(QStringLiteral("fraPrint"), options, this);
    connect(printPanel_, &PrintPanel::printDirect, this, [this](int language) { print(true, language); });
    connect(printPanel_, &PrintPanel::viewReport, this, [this](int language) { print(false, language); });
    connect(printPanel_, &PrintPanel::cancelled, this, [this] {
        // Cancelling goes through the model as well; hiding the panel alone would leave the model
        // believing it open, and the next syncPanels() would show it again.
        model().cancelPrint();
        syncPanels();
    });
    // The name goes to the model whenever it changes, so print() has nothing to fetch from the
    // panel.
    connect(printPanel_, &PrintPanel::nameChanged, this,
            [this](const QString& name) { model().setName(name.toStdString()); });
}

void TaxWindowBase::print(bool direct, int language) {
    // The language has to be chosen before the job is made. Any value other than kAfrikaansPrint
    // selects English.
    if (language == gx::kAfrikaansPrint)
        model().selectAfrikaansPrint();
    else
        model().selectEnglishPrint();
    // The job is taken with the name as the model holds it (cut to its limit).
    const gx::PrintJob job = direct ? model().printDirect() : model().viewReport();
    runPrintJob(this, shared_, job);
    // The print request may have changed which panels the model wants open, so they are synced
    // once the job has run.
    syncPanels();
}

// ---- behaviour ----

void TaxWindowBase::calculate() {
    // A refusal comes back as a message and not as an exception. The results are refreshed either
    // way, and before the message, so the figures behind the box are the model's current ones.
    const auto refusal = model().calculate();
    refreshResults();
    if (refusal)
        showMessage(*refusal);
}

void TaxWindowBase::refreshResults() {
    // The values go in first and the stale marks after them, so the marks apply to the figures
    // just shown. stale_ is null until assemble() has created it.
    showResults();
    if (stale_)
        stale_->mirror();
}

void TaxWindowBase::showMessage(const gx::Message& message) {
    // The qualified name is needed: inside the class, a plain showMessage would find this method
    // and hide the free function.
    gx::ui::showMessage(this, message);
}

void TaxWindowBase::showMessages(const std::vector<gx::Message>& messages) {
    // Shown one after another in the order the model gave them; an empty list shows nothing.
    for (const auto& m : messages)
        showMessage(m);
}

void TaxWindowBase::entryRefused(const std::optional<gx::Message>& message) {
    // Tells the user, with a message box if there is a text and a beep if not, and then marks the
    // entry as refused. keyPressEvent() passes that mark on, so the Enter that committed a bad
    // entry can be told from a fresh one.
    if (message)
        showMessage(*message);
    else
        QApplication::beep();
    // Set after the box has closed, and cleared once the event that caused it is done.
    refusedJustNow_ = true;
    // Started after the box as well: a box that waits for an answer runs its own event loop, where
    // a zero timer would fire and clear the flag too early.
    QTimer::singleShot(0, this, [this] { refusedJustNow_ = false; });
}

void TaxWindowBase::syncPanels() {
    // Judged against this window, so a panel asked for before the window is on screen shows with it.
    const auto sync = [this](Panel* panel, bool wanted) {
        // Acts only on a difference, so a panel that is already open is not brought forward again;
        // callers that want it on top call raise() themselves.
        if (wanted && !panel->isVisibleTo(this))
            panel->showInFront();
        else if (!wanted && panel->isVisibleTo(this))
            panel->hide();
    };
    gx::TaxWindowModel& m = model();
    sync(setupPanel_, m.setupPanelVisible());
    sync(printPanel_, m.printPanelVisible());
    sync(infoPanel_, m.infoPanelVisible());
    // The four main buttons follow one flag of the model. They have to exist by now, so this
    // cannot be called before assemble() has made them.
    const bool enabled = m.mainButtonsEnabled();
    for (QPushButton* b : {ok_, calculate_, settings_, print_})
        b->setEnabled(enabled);
}

void TaxWindowBase::showSetupValues() {
    // Copies from the model to the panel, so it shows the stored values only when called after
    // load().
    gx::TaxWindowModel& m = model();
    employeeUif_->setValue(m.employeeUIF());
    employerUif_->setValue(m.employerUIF());
    uifLimit_->setValue(m.uifLimitShown());
    skillsLevy_->setValue(m.skillLevy());
    // Any other stored rate leaves the 80% option showing.
    if (m.rateOption() == gx::TaxWindowModel::RateOption::Rate20)
        rate20_->setChecked(true);
    else
        rate80_->setChecked(true);
}

void TaxWindowBase::showCommonInputs() {
    gx::TaxWindowModel& m = model();
    // Goes through the edits that inputEdit() registered, so a window without some amount simply
    // has no entry for it. The key leads to the getter in the table, which is then called on this
    // window's model.
    for (const auto& [edit, key] : amountEdits_) {
        if (key == "age")
            edit->setValue(m.age());
        else if (const CommonAmount* a = commonAmount(key))
            edit->setValue((m.*(a->get))());
    }
    // The name is entered on the print panel, so that panel has to be built before this runs.
    printPanel_->setName(QString::fromStdString(m.name()));
}

void TaxWindowBase::keyPressEvent(QKeyEvent* event) {
    // handleEnter() gets the Calculate button and the refusal flag; a key it does not take is left
    // to QWidget.
    if (!handleEnter(this, event, calculate_, refusedJustNow_))
        QWidget::keyPressEvent(event);
}

} // namespace gx::ui
