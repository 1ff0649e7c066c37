#pragma once
// Which window name opens which window. The main window's menu asks the factory to create a
// calculator window by its name; a name without a creator leaves its menu entry disabled.
#include <QString>
#include <functional>
#include <map>
#include <type_traits>

#include "core/shared_state.h"

class QWidget;

namespace gx::ui {

// Creates the window named; `parent` is the main window (the window is then put into its
// multiple-document area).
using WindowCreator = std::function<QWidget*(gx::SharedState& state, QWidget* parent)>;

class WindowFactory {
public:
    // Adds or replaces the creator of `name` (an empty creator removes it).
    void add(const QString& name, WindowCreator creator);
    // The usual form: a window class constructed from (SharedState&, QWidget* parent) or
    // from (SharedState&) alone.
    template <class Window> void add(const QString& name);

    bool has(const QString& name) const;
    // The new window, or null when `name` has no creator.
    QWidget* create(const QString& name, gx::SharedState& state, QWidget* parent) const;

private:
    std::map<QString, WindowCreator> creators_;
};

// The factory with every calculator window of the program. Declared here so the main window can
// default to it; defined by the program's composition (src/app/window_list.cpp), the one place that
// names every subsystem, so the shell itself includes none.
WindowFactory standardWindows();

template <class Window> void WindowFactory::add(const QString& name) {
    add(name, [](gx::SharedState& state, QWidget* parent) -> QWidget* {
        if constexpr (std::is_constructible_v<Window, gx::SharedState&, QWidget*>) {
            return new Window(state, parent);
        } else {
            (void)parent; // the main window adopts the window into its document area
            return new Window(state);
        }
    });
}

} // namespace gx::ui
