/*
 * Stacks two fixed-size arrow buttons and forwards their clicks as up() and down(). The widget
 * keeps no number, so the receiver does the stepping and any limit checks.
 */
#include "widgets/spin_buttons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace gx::ui {

namespace {
QToolButton* arrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    // With auto-repeat a held button emits clicked again and again, and each one is forwarded as a
    // separate step.
    b->setAutoRepeat(true);
    // A click leaves the focus where it was, so an edit being stepped gets no focus-out from it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setFixedSize(22, 14);
    return b;
}
} // namespace

SpinButtons::SpinButtons(QWidget* parent)
    : QWidget(parent), up_(arrowButton(Qt::UpArrow, QStringLiteral("up"), this)),
      down_(arrowButton(Qt::DownArrow, QStringLiteral("down"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(up_, &QToolButton::clicked, this, &SpinButtons::up);
    connect(down_, &QToolButton::clicked, this, &SpinButtons::down);
}

SpinButtons::SpinButtons(const QString& objectName, QWidget* parent) : SpinButtons(parent) {
    setObjectName(objectName);
}

} // namespace gx::ui
