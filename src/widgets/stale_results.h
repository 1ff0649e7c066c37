#pragma once
// One rule for every calculator window: a result field whose inputs changed since the last
// Calculate shows nothing until the next Calculate (the model says when its results are out of
// date; a refused Calculate leaves them out of date too). Blank rather than greyed: a greyed
// figure can still be read off and copied onto a payslip, a blank one cannot, and a blank field
// is also what a refused Calculate leaves.
#include <QWidget>
#include <functional>
#include <vector>

namespace gx::ui {

class ResultField;

class StaleResults : public QObject {
    Q_OBJECT
public:
    // `stale` asks the model; `results` are the fields to blank. Every number edit, date edit,
    // text edit, option and check box of `window` (its panels included) is watched; the watch is
    // connected last, so the model has heard of the change before it is asked.
    // `blankOthers` (may be empty) blanks results that are not result fields (a grid's figures).
    StaleResults(QWidget* window, std::function<bool()> stale, std::vector<ResultField*> results,
                 std::function<void()> blankOthers = {});

    // Blanks the results when the model has them out of date; call after showing them.
    void mirror();

signals:
    // The results were blanked as out of date (whatever else shows them, a picture, follows).
    void wentStale();

private:
    std::function<bool()> stale_;
    std::vector<ResultField*> results_;
    std::function<void()> blankOthers_;
};

} // namespace gx::ui
