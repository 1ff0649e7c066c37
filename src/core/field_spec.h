#pragma once
// The limits of one input, declared once by its model. The window's edit and the command
// line's validation both read this declaration.
#include <string>
#include <vector>

namespace gx {

enum class FieldKind {
    Integer,  // whole number edit
    Decimal,  // decimal edit
    Date,     // dd/mm/yyyy
    Text,     // text with a length cap
    Boolean,  // option or check box
    Choice,   // one of a fixed list of texts
};

struct FieldSpec {
    std::string key{};      // command-line key
    std::string control{};  // objectName of the window's control (none for a command-line-only key)
    FieldKind kind = FieldKind::Decimal;
    int digits = 0;    // digits before the point (0: no digit limit)
    int decimals = 0;  // digits after the point
    double min = 0;
    double max = 0;
    int maxLength = 0;                 // Text: at most this many characters (0: no cap)
    std::vector<std::string> choices{};  // Choice: the allowed texts
};

}  // namespace gx
