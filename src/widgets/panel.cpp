/*
 * Keeps a group box hidden until it is asked for, then lays it over its siblings. showInFront()
 * centres it when autoCentre_ is on, shows it, raises it and hands the focus to the first widget
 * inside it. While the focus is in the panel, an Esc that reaches keyPressEvent() becomes a click
 * on whatever escapeButton() finds.
 */
#include "widgets/panel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace gx::ui {

Panel::Panel(QWidget* parent) : QGroupBox(parent) {
    setAutoFillBackground(true);
    // An explicit hide keeps a child panel from appearing along with its parent when the window is
    // shown.
    hide();
}

Panel::Panel(const QString& objectName, const QString& title, QWidget* parent) : Panel(parent) {
    setObjectName(objectName);
    setTitle(title);
}

void Panel::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    // A firm edge, so the panel reads as lying on top of the window rather than inside it.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(Qt::NoBrush);
    // The one-pixel pen draws the right and bottom edges at x + width and y + height, so a panel
    // 100 wide needs 99 here to have its edge on pixel 99.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QAbstractButton* Panel::escapeButton() const {
    if (escape_)
        return escape_;
    const auto buttons = findChildren<QPushButton*>();
    if (buttons.size() == 1)
        return buttons.first();
    for (QPushButton* b : buttons)
        if (b->objectName().contains(QLatin1String("Cancel"), Qt::CaseInsensitive))
            return b;
    return nullptr;
}

void Panel::keyPressEvent(QKeyEvent* event) {
    // Esc closes the panel the way its Cancel (or only) button does, with the same checks.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QAbstractButton* b = escapeButton(); b && b->isEnabled()) {
            event->accept();
            b->click();
            return;
        }
    }
    QGroupBox::keyPressEvent(event);
}

void Panel::centreInParent() {
    QWidget* p = parentWidget();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    if (!p) {
        resize(size);
        return;
    }
    const QSize room = p->size();
    // Never larger than the parent: a 300 x 340 hint in a 400 x 300 window gives 300 x 300 at (50,
    // 0).
    const int w = std::min(size.width(), room.width());
    const int h = std::min(size.height(), room.height());
    setGeometry((room.width() - w) / 2, (room.height() - h) / 2, w, h);
}

void Panel::showInFront() {
    if (autoCentre_)
        centreInParent();
    show();
    raise();
    if (QWidget* first = nextInFocusChain(); first && isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);
}

} // namespace gx::ui
