#pragma once
// A pair of small arrow buttons, one above the other, that report up() and down(). They hold no
// value: the window steps its own value (with whatever wrap-around its rules give). Holding a
// button down repeats the step.
#include <QWidget>

class QToolButton;

namespace gx::ui {

class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent = nullptr);
    SpinButtons(const QString& objectName, QWidget* parent = nullptr);

    // The two buttons (objectNames "up" and "down"), for tests and for access keys.
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void up();
    void down();

private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace gx::ui
