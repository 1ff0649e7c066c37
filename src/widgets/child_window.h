#pragma once
// The calculator windows are child windows of the main window's MDI area with a fixed border:
// a title bar with the system menu, minimise and close, no maximise, and no resizing.
#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace gx::ui {

Qt::WindowFlags fixedChildWindowFlags();

// Puts `window` (a calculator window of fixed size) into `area` as a fixed child window: the
// flags above, and a frame that cannot be resized. Returns the sub-window (not yet shown).
QMdiSubWindow* addFixedChildWindow(QMdiArea* area, QWidget* window);

} // namespace gx::ui
