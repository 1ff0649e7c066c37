#pragma once
// Small control makers the loans and loan-buster windows share.
#include <QLabel>
#include <QPushButton>

namespace gx::ui::loans {

inline QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

inline QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace gx::ui::loans
