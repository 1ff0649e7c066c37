#include "widgets/enter_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace gx::ui {

bool handleEnter(QWidget* window, QKeyEvent* event, QPushButton* defaultButton, bool& refusedJustNow) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    event->accept();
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

} // namespace gx::ui
