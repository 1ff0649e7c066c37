#pragma once
// The message both vehicle windows show for a refused date: the range runs from `earliest`
// (dd/mm/yyyy as shown) to the last day of the tax year.
#include <string>

#include "core/message.h"
#include "taxengine/tax_year.h"

namespace gx {

inline Message refusedDateMessage(const std::string& earliest) {
    return Message{"Incorrect Date",
                   "The date entered is not correct please enter a date between " + earliest + " and " +
                       taxyear::kLastDayText,
                   Message::Icon::Error,
                   {}};
}

} // namespace gx
