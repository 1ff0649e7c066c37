/*
 * Titles a window from a text, the window's own tax year and the chosen year, and titles it again
 * when the choice changes. The text and year are kept as dynamic properties on the widget, so the
 * second step needs only the widget tree and no list of windows.
 */
#include "widgets/year_caption.h"

#include <QVariant>
#include <QWidget>

#include "core/shared_state.h"
#include "core/tax_years.h"

namespace gx::ui {

namespace {

// What the caption is made from, kept on the window for chosenYearChanged.
constexpr const char* kCaptionProperty = "gxYearCaption";
constexpr const char* kYearProperty = "gxTaxYear";

void caption(QWidget* window, const std::string& text, int windowYear, int chosenYear) {
    window->setProperty(kCaptionProperty, QString::fromStdString(text));
    window->setProperty(kYearProperty, windowYear);
    window->setWindowTitle(QString::fromStdString(gx::yearCaption(text, windowYear, chosenYear)));
}

} // namespace

void showYearCaption(QWidget* window, const std::string& text, int windowYear, const gx::SharedState& shared) {
    caption(window, text, windowYear, shared.year ? shared.year->year : windowYear);
}

void chosenYearChanged(QWidget* root, int chosenYear) {
    if (!root)
        return;
    QList<QWidget*> windows = root->findChildren<QWidget*>();
    // findChildren returns descendants only, so the root is added by hand.
    windows.prepend(root);
    for (QWidget* w : windows) {
        const QVariant year = w->property(kYearProperty);
        // A widget that was never captioned has no such property and keeps its title.
        if (!year.isValid())
            continue;
        caption(w, w->property(kCaptionProperty).toString().toStdString(), year.toInt(), chosenYear);
    }
}

} // namespace gx::ui
