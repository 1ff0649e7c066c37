#pragma once
// Enter in a calculator window, which is a plain widget and so has no default button of its own.
class QKeyEvent;
class QPushButton;
class QWidget;

namespace gx::ui {

// A plain Enter (Return, or Enter on the keypad) in `window`: on another focused button of the
// window it presses that button; anywhere else it presses `defaultButton` (Calculate) when that
// is enabled, unless the entry that Enter committed was just refused (`refusedJustNow`, which
// this clears). Returns false, touching nothing, for any other key.
bool handleEnter(QWidget* window, QKeyEvent* event, QPushButton* defaultButton, bool& refusedJustNow);

// The same for a window without a key handler of its own: Enter in `window` runs handleEnter
// with `calculate`, and an entry refused by one of the window's number or date edits (existing
// when this is called) counts as refusedJustNow.
void enterRunsCalculate(QWidget* window, QPushButton* calculate);

} // namespace gx::ui
