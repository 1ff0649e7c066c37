#pragma once
// Dates as day numbers: the count of days from 30/12/1899 (day 0).
#include <optional>
#include <string>

namespace gx {

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};

double dayNumber(int year, int month, int day);
// The days of a month of the Gregorian calendar: February has 29 in a leap year.
int daysInMonth(int year, int month);
CivilDate civilDate(double dayNumber);
// "dd/mm/yyyy"
std::string formatDate(double dayNumber);
// Accepts exactly "d/m/yyyy" or "dd/mm/yyyy" naming a real calendar day; anything else is empty.
std::optional<double> parseDate(const std::string& text);

}  // namespace gx
