/*
 * Lays out the annual tax window and keeps its edits in step with model_, which holds the values
 * and does the calculating. The constructor creates the input, date, grid and result fields;
 * showInputs and showResults may run only after that, as they use the stored pointers without a
 * null check. Typed counts go to the model at once, while the check on a count waits until its
 * cell loses the focus. When the model changes counts itself, showGrid copies them back into the
 * twelve cells.
 */
#include "payroll/ui/annual_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/date_edit.h"
#include "widgets/number_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

namespace {

// The grid runs in tax-year order under these labels: March to December, January, February.
struct GridMonth {
    // Calendar number, 1 for January. It is passed to the model and, less one, indexes cells_.
    int month;
    const char* label;
};
constexpr GridMonth kGridMonths[12] = {
    {3, "Mar"}, {4, "Apr"},  {5, "May"},  {6, "Jun"},  {7, "Jul"}, {8, "Aug"},
    {9, "Sep"}, {10, "Oct"}, {11, "Nov"}, {12, "Dec"}, {1, "Jan"}, {2, "Feb"},
};

} // namespace

// The base class is constructed before model_, so the model can be used from this body on but not
// from the base constructor.
AnnualWindow::AnnualWindow(gx::SharedState& shared, QWidget* parent)
    : TaxWindowBase(shared, parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, gx::AnnualModel::kCaption, model_.year().year, shared);
    const auto& fields = gx::AnnualModel::fields(model_.year());

    Form inputs = newForm();
    addRow(inputs, QStringLiteral("Age"), false, inputEdit(fieldNamed(fields, "silgEdit1")), infoButton());
    struct Amount {
        const char* control;
        const char* caption;
    };
    // Match captions to whole control names, not to their letters: ER stands in the employer's
    // medical aid control but in the employee's fund control, where the employer's has RR.
    const Amount amounts[] = {
        {"silgEdit2", "Salary/remuneration"},
        {"numEmpERMedAidCont", "Employer's med aid contrib."},
        {"numEmpEEMedAidCont", "Employee's med aid contrib."},
        {"numEmpRRFundCont", "Employer's R/Fund contributions "},
        {"numEmpERFundCont", "Employee's R/Fund contributions"},
        {"numDirFees", "Commissions"},
        {"silgEdit4", "Bonus"},
        {"silgEdit8", "Travel allowance received"},
    };
    for (const auto& a : amounts)
        addRow(inputs, QString::fromLatin1(a.caption), true, inputEdit(fieldNamed(fields, a.control)));

    // The period: each date edit's limit follows the other date when it gets the focus.
    start_ = new DateEdit(fieldNamed(fields, "dtStartDate"), this);
    end_ = new DateEdit(fieldNamed(fields, "dtEndDate"), this);
    connect(start_, &DateEdit::focusGained, this, [this] {
        // The model must update its limit before startLatest is read; in the other order the edit
        // would take the limit from before the end date last changed.
        model_.focusStartDate();
        start_->setMaximumDate(dateFromDayNumber(model_.startLatest()));
    });
    connect(end_, &DateEdit::focusGained, this, [this] {
        model_.focusEndDate();
        end_->setMinimumDate(dateFromDayNumber(model_.endEarliest()));
    });
    bindDateEdits(model_, start_, end_);
    Form period = newForm();
    addRow(period, QStringLiteral("Start date"), false, start_);
    addRow(period, QStringLiteral("End date"), false, end_);

    deduction_ = resultField("numAllowableRFundDed", 0);
    taxLiability_ = resultField("numMAns");
    credit_ = resultField("numTaxCredit");
    additional_ = resultField("numMTCForContri");
    total_ = resultField("numTaxLiability");
    paye_ = resultField("numAns(1)");
    Form results = newForm();
    addRow(results, QStringLiteral("Allowable R/Fund deduction"), true, deduction_);
    addRow(results, QStringLiteral("Tax liability"), true, taxLiability_);
    addRow(results, QStringLiteral("Tax credits for beneficiaries"), true, credit_);
    addRow(results, QStringLiteral("Tax credits for contributions"), true, additional_);
    addRow(results, QStringLiteral("Total tax deduction"), true, total_);
    addRow(results, QStringLiteral("PAYE"), true, paye_);

    // This call also fills cells_ and the two hidden edits, which showInputs later writes to.
    QWidget* grid = buildGrid();
    assemble(group(inputs), {group(period), group(results)}, grid);
}

// Builds the frame with one column per month, the duplicate button and the hidden edits, and
// returns it for the constructor to place.
QWidget* AnnualWindow::buildGrid() {
    auto* box = new QGroupBox(QStringLiteral("Number of Medical Aid Beneficiaries "), this);
    auto* cells = new QGridLayout;
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(2);
    const auto& fields = gx::AnnualModel::gridFields();
    for (int i = 0; i < 12; ++i) {
        const int month = kGridMonths[i].month;
        const std::string control = gx::AnnualModel::gridControl(month);
        auto* cell = inputEdit(fieldNamed(fields, control.c_str()));
        cell->setFixedWidth(cell->sizeHint().width() + 4);
        // Screen column and array index differ: March sits in column 0 but in cells_[2], January
        // in column 10 but in cells_[0].
        cells_[static_cast<std::size_t>(month - 1)] = cell;
        auto* label = new QLabel(QLatin1String(kGridMonths[i].label), box);
        label->setAlignment(Qt::AlignCenter);
        label->setBuddy(cell);
        cells->addWidget(label, 0, i, Qt::AlignHCenter);
        cells->addWidget(cell, 1, i, Qt::AlignHCenter);
        // The month is captured by value because the handler outlives this pass of the loop. The
        // edit's double is cut to a whole count.
        connect(cell, &NumberEdit::valueChanged, this,
                [this, month](double v) { model_.setBeneficiaries(month, static_cast<int>(v)); });
        connect(cell, &NumberEdit::focusLost, this, [this, month] { leaveCell(month); });
    }

    auto* duplicate = new QPushButton(QStringLiteral("Duplicate March to all 12 months "), box);
    duplicate->setObjectName(QStringLiteral("cmdDuplicate"));
    connect(duplicate, &QPushButton::clicked, this, [this] {
        // The model copies the counts first; the cells and results are then read back from it, so
        // they show what it accepted rather than what was typed.
        const std::vector<gx::Message> messages = model_.duplicate();
        showMessages(messages);
        showGrid();
        refreshResults();
    });

    // Two older fields under the frame that are never seen.
    const auto& hidden = gx::AnnualModel::hiddenFields();
    // These edits are children of the frame but sit in no layout. Without the hide calls they
    // would appear with the frame, on top of its contents. Of the two, just the second passes its
    // value to the model.
    hiddenBeneficiaries_ = new IntegerEdit(fieldNamed(hidden, "numMedAidBens"), box);
    medicalAidDeduction_ = new IntegerEdit(fieldNamed(hidden, "silgEdit15"), box);
    hiddenBeneficiaries_->hide();
    medicalAidDeduction_->hide();
    connect(medicalAidDeduction_, &NumberEdit::valueChanged, this,
            [this](double v) { model_.setMedicalAidDeduction(static_cast<std::int32_t>(v)); });

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    // The twelve months share the frame's width evenly.
    for (int i = 0; i < 12; ++i)
        cells->setColumnStretch(i, 1);
    // Adding the grid here hands its ownership to the frame's layout, as it was created without a
    // parent.
    layout->addLayout(cells);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(duplicate);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    return box;
}

// Runs when a month's cell loses the focus. If the model returns a message, the cell is reset to
// the count the model now holds and the results are redrawn; without one, nothing on screen
// changes. Leaving December, month 12, touches cells_[11].
void AnnualWindow::leaveCell(int month) {
    if (auto message = model_.leaveBeneficiaryCell(month)) {
        showMessage(*message);
        cells_[static_cast<std::size_t>(month - 1)]->setValue(model_.beneficiaries(month));
        refreshResults();
    }
}

void AnnualWindow::showGrid() {
    for (int month = 1; month <= 12; ++month)
        cells_[static_cast<std::size_t>(month - 1)]->setValue(model_.beneficiaries(month));
}

void AnnualWindow::showInputs() {
    start_->setDayNumber(model_.startDate());
    end_->setDayNumber(model_.endDate());
    // The limits are set here as well because the focus handlers run only once a date edit is
    // entered.
    start_->setMaximumDate(dateFromDayNumber(model_.startLatest()));
    end_->setMinimumDate(dateFromDayNumber(model_.endEarliest()));
    // Beneficiaries are held per month in the grid, so this single count has no model value to
    // show and stays at 0.
    hiddenBeneficiaries_->setValue(0);
    medicalAidDeduction_->setValue(model_.medicalAidDeduction());
    showGrid();
}

void AnnualWindow::showResults() {
    const gx::AnnualModel::Display d = model_.display();
    deduction_->setValue(d.allowableFundDeduction);
    taxLiability_->setValue(d.taxLiability);
    credit_->setValue(d.medicalCredit);
    additional_->setValue(d.additionalMedicalCredit);
    total_->setValue(d.totalTaxDeduction);
    paye_->setValue(d.paye);
    // Calculate clears the counts of months outside the period.
    showGrid();
}

} // namespace gx::ui
