/*
 * Strips control characters from what the user enters, then reports the cleaned text through
 * valueChanged(). It also turns focus events into signals and takes its name and length cap from a
 * field spec.
 */
#include "widgets/text_edit.h"

#include <QFocusEvent>

namespace gx::ui {

TextEdit::TextEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TextEdit::onTextEdited);
}

QString TextEdit::withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            continue;
        out.append(c);
    }
    return out;
}

void TextEdit::onTextEdited(const QString& text) {
    const QString plain = withoutControls(text);
    if (plain.size() != text.size()) {
        // The cursor stays after what was typed, less the characters taken out before it.
        const int before = static_cast<int>(withoutControls(text.left(cursorPosition())).size());
        // setText() does not emit textEdited, so this does not call the slot again. It does clear
        // the modified flag, which is why that is set again below. With "a", a tab and "b" pasted,
        // the cursor goes from 3 to 2.
        setText(plain);
        setCursorPosition(before);
        setModified(true);
    }
    emit valueChanged(plain);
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

// Opening a popup such as the context menu, or switching to another window, does not count as
// leaving the box, so focusLost() is held back for those two reasons.
void TextEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLost();
}

} // namespace gx::ui
