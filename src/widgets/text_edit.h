#pragma once
// A one-line text box with a length cap (names, registration numbers, descriptions). Typing or
// pasting beyond the cap is cut off by the box itself.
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

signals:
    // Every change the user makes (not setText() by the program).
    void valueChanged(const QString& text);
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace gx::ui
