#pragma once
#include <string>

namespace gx {

inline constexpr const char* kProgramTitle = "Grossup 2025";

// A message box as data: the window shows it, the command line prints it.
struct Message {
    enum class Icon { None, Information, Warning, Error };
    std::string title;
    std::string text;
    Icon icon = Icon::None;
    std::string focusTarget;  // objectName of the control that gets the focus afterwards
    bool operator==(const Message&) const = default;
};

}  // namespace gx
