#include "payroll/ui/daily_window.h"

#include <QGroupBox>

#include "widgets/number_edit.h"

namespace gx::ui {

DailyWindow::DailyWindow(gx::SharedState& shared, QWidget* parent)
    : TaxWindowBase(shared, parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    setWindowTitle(QLatin1String(gx::DailyModel::kCaption));
    const auto& fields = gx::DailyModel::fields();

    Form inputs = newForm();
    addRow(inputs, QStringLiteral("Age"), false, inputEdit(fieldNamed(fields, "silgEdit23")), infoButton());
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
        addRow(inputs, QString::fromLatin1(a.caption), true, inputEdit(fieldNamed(fields, a.control)));
    beneficiaries_ = inputEdit(fieldNamed(fields, "numMedAidBens"));
    connect(beneficiaries_, &NumberEdit::valueChanged, this,
            [this](double v) { model_.setBeneficiaries(static_cast<int>(v)); });
    addRow(inputs, QStringLiteral("Medical aid fund beneficiaries"), false, beneficiaries_);

    Form results = newForm();
    results_ = addPeriodicResults(results);

    assemble(group(inputs), {group(results)}, nullptr);
}

void DailyWindow::showInputs() {
    beneficiaries_->setValue(model_.beneficiaries());
}

void DailyWindow::showResults() {
    results_.show(model_.display());
}

} // namespace gx::ui
