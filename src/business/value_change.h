#pragma once
// How the finance models take a typed value: one that differs from the value held replaces it
// and marks the results shown as out of date until the next calculation.
namespace gx {

template <class T> void changeValue(T& held, T value, bool& stale) {
    if (held != value) {
        held = value;
        stale = true;
    }
}

} // namespace gx
