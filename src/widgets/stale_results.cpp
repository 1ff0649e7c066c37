/*
 * Watches the input widgets of a window and blanks its results once the stale_ callback says they
 * are out of date. Every watched signal leads to mirror(), which clears the result fields, runs
 * blankOthers_ if given, and then emits wentStale().
 */
#include "widgets/stale_results.h"

#include <QAbstractButton>

#include "widgets/date_edit.h"
#include "widgets/number_edit.h"
#include "widgets/text_edit.h"

namespace gx::ui {

// The children are searched once, here, so inputs created afterwards are not watched. The result
// fields are only pointed to and must outlive their use in mirror().
StaleResults::StaleResults(QWidget* window, std::function<bool()> stale, std::vector<ResultField*> results,
                           std::function<void()> blankOthers)
    : QObject(window), stale_(std::move(stale)), results_(std::move(results)), blankOthers_(std::move(blankOthers)) {
    for (auto* e : window->findChildren<NumberEdit*>())
        connect(e, &NumberEdit::valueChanged, this, &StaleResults::mirror);
    for (auto* e : window->findChildren<DateEdit*>())
        connect(e, &DateEdit::dateChanged, this, &StaleResults::mirror);
    for (auto* e : window->findChildren<TextEdit*>())
        connect(e, &TextEdit::valueChanged, this, &StaleResults::mirror);
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            connect(b, &QAbstractButton::clicked, this, &StaleResults::mirror);
}

void StaleResults::mirror() {
    if (!stale_())
        return;
    for (ResultField* r : results_)
        r->clearValue();
    if (blankOthers_)
        blankOthers_();
    emit wentStale();
}

} // namespace gx::ui
