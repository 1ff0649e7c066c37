/*
 * Maps window names to creator functions and runs them on request; add() never stores an empty
 * function, so create() can call whatever it finds.
 */
#include "shell/ui/window_factory.h"

#include <QWidget>


namespace gx::ui {

void WindowFactory::add(const QString& name, WindowCreator creator) {
    if (creator)
        creators_[name] = std::move(creator);
    else
        creators_.erase(name);
}

bool WindowFactory::has(const QString& name) const {
    return creators_.count(name) != 0;
}

QWidget* WindowFactory::create(const QString& name, gx::SharedState& state, QWidget* parent) const {
    auto it = creators_.find(name);
    return it == creators_.end() ? nullptr : it->second(state, parent);
}

} // namespace gx::ui
