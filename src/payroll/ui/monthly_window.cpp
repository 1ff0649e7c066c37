/*
 * Lays out the monthly tax window and ties its own controls to a gx::MonthlyModel: the beneficiary
 * count, the two dates and the taxable part of the travel allowance. The age and the common
 * amounts are connected and refilled by the base class. The constructor ends in assemble(), which
 * loads the model and calls showInputs() and showResults(), so the members those two use must be
 * set before it.
 */
#include "payroll/ui/monthly_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "widgets/date_edit.h"
#include "widgets/number_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

MonthlyWindow::MonthlyWindow(gx::SharedState& shared, QWidget* parent)
    : TaxWindowBase(shared, parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, gx::MonthlyModel::kCaption, model_.year().year, shared);
    // The field list is asked for by the model's year, so model_ has to be built first, as the
    // initialiser list does.
    const auto& fields = gx::MonthlyModel::fields(model_.year());

    Form inputs = newForm();
    addRow(inputs, QStringLiteral("Age"), false, inputEdit(fieldNamed(fields, "silgEdit9")), infoButton());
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
        {"silgEdit12", "Bonus"},
    };
    // No amount is connected here: inputEdit() links an edit to the model when it knows the key in
    // the field's spec.
    for (const auto& a : amounts)
        addRow(inputs, QString::fromLatin1(a.caption), true, inputEdit(fieldNamed(fields, a.control)));
    // The travel allowance's caption carries its own "R"; its taxable part is shown beside it,
    // with a word to say what that second figure is.
    taxableTravel_ = resultField("numMTAAns", 0);
    // addRow() takes a single extra widget, so the figure and its word share a container. Its
    // layout makes it their parent, and assemble() still finds the figure there because
    // findChildren() searches nested widgets.
    auto* taxablePart = new QWidget(this);
    auto* taxableRow = new QHBoxLayout(taxablePart);
    taxableRow->setContentsMargins(0, 0, 0, 0);
    taxableRow->setSpacing(4);
    taxableRow->addWidget(taxableTravel_);
    auto* taxableCaption = new QLabel(QStringLiteral("taxable"), taxablePart);
    taxableCaption->setObjectName(QStringLiteral("lblMTAAns"));
    taxableCaption->setToolTip(QStringLiteral("The taxable part of the travel allowance (the allowance times the "
                                              "inclusion rate of the Setup panel)"));
    taxableRow->addWidget(taxableCaption);
    addRow(inputs, QStringLiteral("Travel Allowance R"), false, inputEdit(fieldNamed(fields, "silgEdit13")),
           taxablePart);
    beneficiaries_ = inputEdit(fieldNamed(fields, "numMedAidBens"));
    // The base class's table of common amounts has no beneficiary count, so it is connected here
    // and filled in showInputs().
    connect(beneficiaries_, &NumberEdit::valueChanged, this,
            [this](double v) { model_.setBeneficiaries(static_cast<int>(v)); });
    addRow(inputs, QStringLiteral("Medical aid fund beneficiaries"), false, beneficiaries_);

    start_ = new DateEdit(fieldNamed(fields, "dtMStartDate"), this);
    end_ = new DateEdit(fieldNamed(fields, "dtMEndDate"), this);
    bindDateEdits(model_, start_, end_);
    Form period = newForm();
    addRow(period, QStringLiteral("Start date"), false, start_);
    addRow(period, QStringLiteral("End date"), false, end_);

    Form results = newForm();
    results_ = addPeriodicResults(results);

    // Only the name label is set here; the other options stay as taxWindowOptions() returns them.
    PrintPanelOptions printOptions = PrintPanel::taxWindowOptions();
    printOptions.nameLabel = QStringLiteral("Employee name : ");
    assemble(group(inputs), {group(period), group(results)}, nullptr, printOptions);
}

void MonthlyWindow::showInputs() {
    // The age and the amounts are not set here because assemble() has filled them through
    // showCommonInputs() just before.
    beneficiaries_->setValue(model_.beneficiaries());
    start_->setDayNumber(model_.startDate());
    end_->setDayNumber(model_.endDate());
}

void MonthlyWindow::showResults() {
    results_.show(model_.display());
    // This figure is not one of the eight in PeriodicResults, so it has to be set separately.
    taxableTravel_->setValue(model_.taxableTravelAllowanceShown());
}

} // namespace gx::ui
