#include "widgets/panel.h"

#include <QPainter>

namespace gx::ui {

Panel::Panel(QWidget* parent) : QGroupBox(parent) {
    setAutoFillBackground(true);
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
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Panel::centreInParent() {
    QWidget* p = parentWidget();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    if (!p) {
        resize(size);
        return;
    }
    const QSize room = p->size();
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
