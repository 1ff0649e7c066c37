#include "widgets/child_window.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace gx::ui {

Qt::WindowFlags fixedChildWindowFlags() {
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

QMdiSubWindow* addFixedChildWindow(QMdiArea* area, QWidget* window) {
    QMdiSubWindow* sub = area->addSubWindow(window, fixedChildWindowFlags());
    // The frame follows the window's own fixed size, so no edge can be dragged.
    if (sub->layout())
        sub->layout()->setSizeConstraint(QLayout::SetFixedSize);
    else
        sub->setFixedSize(sub->sizeHint());
    return sub;
}

} // namespace gx::ui
