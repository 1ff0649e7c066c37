#include "widgets/text_edit.h"

#include <QFocusEvent>

namespace gx::ui {

TextEdit::TextEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TextEdit::valueChanged);
}

TextEdit::TextEdit(const gx::FieldSpec& field, QWidget* parent) : TextEdit(parent) {
    configure(field);
}

void TextEdit::configure(const gx::FieldSpec& field) {
    if (!field.control.empty())
        setObjectName(QString::fromStdString(field.control));
    if (field.maxLength > 0)
        setMaxLength(field.maxLength);
}

void TextEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void TextEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLost();
}

} // namespace gx::ui
