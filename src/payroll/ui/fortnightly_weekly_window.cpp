/*
 * Builds one tax window that serves two pay periods. The period given to the constructor selects
 * the object name, the field list and the captions of the two day counts. The constructor lays out
 * the rows with the base class's helpers, then hands them to assemble(), which loads the model and
 * calls back showInputs() and showResults().
 */
#include "payroll/ui/fortnightly_weekly_window.h"

#include <QGroupBox>

#include "widgets/number_edit.h"
#include "widgets/year_caption.h"

namespace gx::ui {

const char* FortnightlyWeeklyWindow::objectNameFor(gx::PayPeriod period) {
    // Any period other than Weekly gets the fortnightly name.
    return period == gx::PayPeriod::Weekly ? kWeeklyName : kFortnightlyName;
}

std::function<QWidget*(gx::SharedState&, QWidget*)> FortnightlyWeeklyWindow::creator(gx::PayPeriod period) {
    // The period is captured by value, so the function still works after creator() has returned.
    return [period](gx::SharedState& shared, QWidget* parent) -> QWidget* {
        return new FortnightlyWeeklyWindow(shared, period, parent);
    };
}

FortnightlyWeeklyWindow::FortnightlyWeeklyWindow(gx::SharedState& shared, gx::PayPeriod period,
                                                 QWidget* parent)
    : TaxWindowBase(shared, parent), model_(shared, period) {
    const gx::PayPeriodForm& form = model_.periodForm();
    setObjectName(QLatin1String(objectNameFor(period)));
    showYearCaption(this, form.caption, model_.year().year, shared);
    const auto& fields = gx::FortnightlyWeeklyModel::fields(period);

    Form inputs = newForm();
    beneficiaries_ = addPeriodicInputs(inputs, fields, "silgEdit14", model_);

    normalDays_ = inputEdit(fieldNamed(fields, "silgEdit21"));
    thisDays_ = inputEdit(fieldNamed(fields, "silgEdit22"));
    // The edit reports a double; the cast drops any fraction before the model gets the day count.
    connect(normalDays_, &NumberEdit::valueChanged, this,
            [this](double v) { model_.setNormalDays(static_cast<int>(v)); });
    connect(thisDays_, &NumberEdit::valueChanged, this,
            [this](double v) { model_.setThisDays(static_cast<int>(v)); });
    Form days = newForm();
    addRow(days, QLatin1String(form.normalCaption), false, normalDays_);
    addRow(days, QLatin1String(form.thisCaption), false, thisDays_);

    Form results = newForm();
    results_ = addPeriodicResults(results);

    // Must come last: assemble() calls showInputs() and showResults(), which use the edits and
    // results_ set above.
    assemble(group(inputs), {group(days), group(results)}, nullptr);
}

void FortnightlyWeeklyWindow::showInputs() {
    beneficiaries_->setValue(model_.beneficiaries());
    normalDays_->setValue(model_.normalDays());
    thisDays_->setValue(model_.thisDays());
}

void FortnightlyWeeklyWindow::showResults() {
    results_.show(model_.display());
}

} // namespace gx::ui
