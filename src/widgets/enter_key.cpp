/*
 * Gives a plain widget a default button by filtering its key presses. An edit with the focus
 * handles Enter first and commits its entry; the key then passes up to the window, and by that
 * time a refusal signal has set refused_. handleEnter() reads that flag to decide whether the
 * click goes ahead.
 */
#include "widgets/enter_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "widgets/date_edit.h"
#include "widgets/number_edit.h"

namespace gx::ui {

bool handleEnter(QWidget* window, QKeyEvent* event, QPushButton* defaultButton, bool& refusedJustNow) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that one is ignored; with Ctrl, Shift or Alt
    // the key is left to others.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    event->accept();
    // The default button is left out here, so that it too passes the refusal check below.
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        focused && focused != defaultButton && window->isAncestorOf(focused)) {
        if (focused->isEnabled())
            focused->click();
        return true;
    }
    if (refusedJustNow) {
        refusedJustNow = false;
        return true;
    }
    if (defaultButton->isEnabled())
        defaultButton->click();
    return true;
}

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* window, QPushButton* calculate) : QObject(window), window_(window), calculate_(calculate) {
        for (auto* e : window->findChildren<NumberEdit*>()) {
            connect(e, &NumberEdit::outOfRange, this, [this] { refused_ = true; });
        }
        for (auto* d : window->findChildren<DateEdit*>()) {
            connect(d, &DateEdit::notADate, this, [this] { refused_ = true; });
            connect(d, &DateEdit::outOfRange, this, [this] { refused_ = true; });
        }
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The guarded pointer turns null when the button is destroyed, and the filter then lets
        // every key through.
        if (watched != window_ || event->type() != QEvent::KeyPress || !calculate_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleEnter(window_, key, calculate_, refused_))
            return true;
        // Any other key starts afresh: only the Enter that committed a refused entry is eaten.
        refused_ = false;
        return false;
    }

private:
    QWidget* window_;
    QPointer<QPushButton> calculate_;
    bool refused_ = false;
};

} // namespace

void enterRunsCalculate(QWidget* window, QPushButton* calculate) {
    // The window owns the filter as its QObject parent and deletes it.
    new EnterFilter(window, calculate);
}

} // namespace gx::ui
