/*
 * Turns two different Qt notifications into one activated() signal: the state change of the
 * enclosing MDI sub-window, or the window's own WindowActivate event when it stands alone. The
 * event filter also watches for a change of parent, so that the watcher drops the old sub-window
 * and follows the new one.
 */
#include "widgets/activation.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace gx::ui {

ActivationWatcher::ActivationWatcher(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    followParent();
}

void ActivationWatcher::followParent() {
    auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
    if (sub == subWindow_)
        return;
    if (subWindow_)
        disconnect(subWindow_, nullptr, this, nullptr);
    subWindow_ = sub;
    if (!sub)
        return;
    // The signal also reports other state changes, such as minimising, so only the step from
    // inactive to active counts.
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                    emit activated();
            });
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::ParentChange:
            followParent();
            break;
        case QEvent::WindowActivate:
            // Inside the MDI area every child hears the main window's activation; only the
            // sub-window's own activation counts there.
            if (!subWindow_ && window_->isWindow())
                emit activated();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace gx::ui
