#pragma once
// Small control makers the loans and loan-buster windows share (buttons: finance_controls.h).
#include <QLabel>

namespace gx::ui::loans {

inline QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace gx::ui::loans
