#pragma once
// A one-line text box with a length cap (names, registration numbers, descriptions). Typing or
// pasting beyond the cap is cut off by the box itself. Control characters (C0, DEL and C1: a
// pasted tab or line break, an escape) are taken out of what is typed or pasted, as the command
// line refuses them in a text.
#include <QLineEdit>

#include "core/field_spec.h"

namespace gx::ui {

class TextEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TextEdit(QWidget* parent = nullptr);
    // Takes the control name and, when it is above 0, maxLength.
    explicit TextEdit(const gx::FieldSpec& field, QWidget* parent = nullptr);
    void configure(const gx::FieldSpec& field);

    // `text` without its control characters (C0, DEL and C1).
    static QString withoutControls(const QString& text);

signals:
    // Every change the user makes (not setText() by the program).
    void valueChanged(const QString& text);
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTextEdited(const QString& text);
};

} // namespace gx::ui
