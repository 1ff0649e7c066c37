#pragma once
// Small control makers the loans and loan-buster windows share (buttons: finance_controls.h).
#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>

namespace gx::ui::loans {

inline QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A word-wrapped note told beside the figures gets the height its longest text needs at `width`
// (the narrowest it is laid out), so that no text it can hold runs under the buttons below and
// nothing moves when it appears.
inline void reserveNoteRoom(QLabel* note, int width, const std::vector<std::string>& longest) {
    const QString shown = note->text();
    int height = note->minimumHeight();
    for (const std::string& text : longest) {
        note->setText(QString::fromStdString(text));
        height = std::max(height, note->heightForWidth(width));
    }
    note->setText(shown);
    note->setMinimumHeight(height);
}

} // namespace gx::ui::loans
