#pragma once
// The calculator windows are child windows of the main window's MDI area with a fixed border:
// a title bar with the system menu, minimise and close, and no maximise.
#include <Qt>

namespace gx::ui {

inline Qt::WindowFlags fixedChildWindowFlags() {
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

} // namespace gx::ui
