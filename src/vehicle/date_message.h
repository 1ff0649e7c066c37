#pragma once
// The message both vehicle windows show for a refused date: the range runs from `earliest`
// (dd/mm/yyyy as shown) to the last day of the window's tax year.
#include <string>

#include "core/message.h"
#include "taxengine/year_figures.h"

namespace gx {

inline Message refusedDateMessage(const std::string& earliest, const YearFigures& year) {
    return Message{"Incorrect Date",
                   "The date entered is not correct please enter a date between " + earliest + " and " +
                       year.lastDayText,
                   Message::Icon::Error,
                   {}};
}

} // namespace gx
