#pragma once
// The car allowance's own rules: the deemed kilometre split and the cost factors it applies when
// no logbook is kept. They are part of how this program works the allowance out, not figures that
// SARS publishes for a tax year (the year files carry none of them, and no year's figures may be
// filled in from another's), so they stay here, once, for every year. The year's cost scale and
// its length in days come from the year.

namespace gx::caralloc {

// Kilometres a full year. Above the ceiling the business distance is deemed; below the private
// distance every kilometre counts as private. A part year scales each by its days.
inline constexpr double kDeemedCeilingKm = 32000;
inline constexpr double kDeemedBusinessKm = 14000;
inline constexpr double kDeemedPrivateKm = 18000;

// No logbook and no distances: the private use a month as a share of the vehicle's value, less
// the fuel and the maintenance shares when the allowance covers them.
inline constexpr double kPrivateUseMonthlyFactor = 0.025;
inline constexpr double kFuelMonthlyFactor = 0.0022;
inline constexpr double kMaintenanceMonthlyFactor = 0.0018;

} // namespace gx::caralloc
