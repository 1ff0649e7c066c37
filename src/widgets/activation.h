#pragma once
// Tells a window when it becomes the active window: the active child window of the main
// window's MDI area, or, for a window shown on its own (tests, a stand-alone dialog), the active
// top-level window. Windows that recalculate on activation connect to activated().
#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace gx::ui {

class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    // Watches `window` (and is owned by it).
    explicit ActivationWatcher(QWidget* window);

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followParent();

    QWidget* window_;
    QPointer<QMdiSubWindow> subWindow_;
};

} // namespace gx::ui
