#pragma once
// Sizes given in twips (1/1440 inch) turned into pixels at the screen's resolution.
#include <QWidget>
#include <QtMath>

namespace gx::ui {

inline int twipsX(const QWidget* w, double twips) {
    return qRound(twips * w->logicalDpiX() / 1440.0);
}
inline int twipsY(const QWidget* w, double twips) {
    return qRound(twips * w->logicalDpiY() / 1440.0);
}

} // namespace gx::ui
