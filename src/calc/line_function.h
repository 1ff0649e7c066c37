#pragma once
// calc --lines without a JSON object: a calculator may read one line of input text straight
// into its model and write its result line itself. The function says false for a line it
// cannot decide exactly as the usual way (parse, validate, calculate) would, and the line then
// goes that way, which also gives every error and refusal. Registered while the calculators
// are built (before any thread runs), looked up by calculator name.
#include <map>
#include <string>
#include <string_view>

#include "calc/calculator_io.h"

namespace gx::io {

using LineFunction = bool (*)(std::string_view line, CalcContext& ctx, std::string& out);

inline std::map<std::string, LineFunction, std::less<>>& lineFunctionTable() {
    static std::map<std::string, LineFunction, std::less<>> table;
    return table;
}

inline void setLineFunction(const std::string& calculator, LineFunction f) { lineFunctionTable()[calculator] = f; }

// nullptr: every line goes the usual way.
inline LineFunction lineFunction(std::string_view calculator) {
    const auto& t = lineFunctionTable();
    auto it = t.find(calculator);
    return it == t.end() ? nullptr : it->second;
}

} // namespace gx::io
