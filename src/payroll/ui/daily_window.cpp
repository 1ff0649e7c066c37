/*
 * Shows the daily tax window on the shared periodic layout: the constructor builds the input and
 * result rows, then showInputs and showResults copy values from model_ into them.
 */
#include "payroll/ui/daily_window.h"

#include <QGroupBox>

#include "widgets/number_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

DailyWindow::DailyWindow(gx::SharedState& shared, QWidget* parent)
    : TaxWindowBase(shared, parent), model_(shared) {
    setObjectName(QLatin1String(kObjectName));
    showYearCaption(this, gx::DailyModel::kCaption, model_.year().year, shared);
    const auto& fields = gx::DailyModel::fields();

    Form inputs = newForm();
    // The returned edit is kept because showInputs writes the model's count into it, so this must
    // run first.
    beneficiaries_ = addPeriodicInputs(inputs, fields, "silgEdit23", model_);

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
