#include "vehicle/company_car_benefit.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "taxengine/rounding.h"
#include "vehicle/cost_scale.h"

namespace gx {

namespace {

// The benefit rate is a percentage a month; a day's share of a year is taken over 366 days.
constexpr double kInclusionDivisor = 36600; // 100 x 366

double rounded(double x) {
    return roundHalfEven(x);
}

// The share of the distance that was private (or business). A total distance of 0 makes the
// step that needs it fail, and a failed step leaves its value as it was.
std::optional<double> share(double part, double total) {
    if (total == 0)
        return std::nullopt;
    return part / total;
}

void setIfFinite(double& target, std::optional<double> value) {
    if (value && std::isfinite(*value))
        target = *value;
}

} // namespace

void setDaysOfUse(const CompanyCarRecord& c, CompanyCarDerived& d) {
    const double days = c.endDate - c.startDate + 1;
    if (days >= std::numeric_limits<std::int16_t>::min() && days <= std::numeric_limits<std::int16_t>::max())
        d.daysOfUse = static_cast<std::int16_t>(days);
}

bool startCar(CompanyCarRecord& c, CompanyCarDerived& d) {
    setDaysOfUse(c, d);
    if (c.endMileage > 0 && mileageFits(c.startMileage, c.endMileage))
        c.totalDistance = c.endMileage - c.startMileage;
    return !(c.totalDistance == 0 && c.price == 0);
}

double totalDaysOfUse(const CompanyCarRegister& r) {
    double t = 0;
    for (std::size_t j = 1; j <= static_cast<std::size_t>(r.carCount); ++j)
        t += r.cars[j].endDate - r.cars[j].startDate + 1;
    return t;
}

void workOutCarBenefit(CompanyCarRecord& c, CompanyCarDerived& d, const YearFigures& year,
                       const CodeShare3802& code3802, bool periods) {
    if (c.businessDistance > c.totalDistance)
        c.businessDistance = c.totalDistance;
    d.privateDistance = c.totalDistance - c.businessDistance;

    if (code3802.autoSplit) {
        const double t = code3802.daysOfAllCars;
        if (c.totalDistance == 0 && c.price == 0)
            c.code3802Share = 0;
        else if (t != 0)
            setIfFinite(c.code3802Share, d.daysOfUse / t * code3802.actual3802);
    }

    const double days = d.daysOfUse;
    const CarBenefitRates rates = year.carBenefit.value_or(CarBenefitRates{});
    const double m = c.maintenancePlan == 1 ? rates.withPlan : rates.withoutPlan;
    const auto priv = share(d.privateDistance, c.totalDistance);
    if (c.logBook == 1) {
        if (priv)
            setIfFinite(d.taxableBenefit, rounded(m * 12 / kInclusionDivisor * c.price * days * *priv));
    } else {
        setIfFinite(d.taxableBenefit, rounded(m * 12 / kInclusionDivisor * c.price * days));
    }

    if (c.sarsFuelTable == 1 && year.costScale) {
        const VehicleCostRow scale = costScaleRow(c.price, *year.costScale);
        setIfFinite(c.fuelComponent, rounded(c.totalDistance * scale.fuelPerKm));
        if (priv)
            setIfFinite(d.fuelClaim, rounded((c.fuelComponent - c.fuelReimbursedByEmployer) * *priv));
    } else {
        c.fuelComponent = 0;
        if (priv)
            setIfFinite(d.fuelClaim, rounded((c.employeeFuelCost - c.fuelReimbursedByEmployer) * *priv));
    }

    if (priv)
        setIfFinite(d.additionalExpenses,
                    rounded((c.employeeInsurance + c.employeeLicence + c.employeeMaintenance) * *priv));

    if (c.businessDistance > 0)
        d.expensesClaim = rounded(d.fuelClaim + d.additionalExpenses);
    else if (c.businessDistance == 0)
        d.expensesClaim = 0;

    setIfFinite(c.taxableIncomeAdjustment, rounded(d.taxableBenefit - d.expensesClaim - c.code3802Share));
    if (-code3802.actual3802 > c.taxableIncomeAdjustment)
        c.taxableIncomeAdjustment = -code3802.actual3802;

    if (c.businessDistance > 0 && c.totalDistance > 0) {
        setIfFinite(d.sarsDeductionClaim,
                    -((c.businessDistance / c.totalDistance) * c.code3802Share + d.expensesClaim));
        if (c.logBook == 0)
            d.sarsDeductionClaim = 0;
    } else {
        d.sarsDeductionClaim = 0;
    }

    if (!periods)
        return;
    const double rate = m / 100;
    // The year's benefit for the days of use, over the year's own days (365, or 366 in a year
    // with a 29 February). A record of no year (no days) leaves the figure as it was.
    setIfFinite(d.irp5Code3802, rounded(c.price * rate * 12 * (days / year.daysInYear)));
    d.monthly80 = rounded(c.price * rate * 0.8);
    d.monthly20 = rounded(c.price * rate * 0.2);
    const double f = rounded(c.price * rate * 12 / 26);
    d.fortnightly80 = f * 0.8;
    d.fortnightly20 = f * 0.2;
    const double w = rounded(c.price * rate * 12 / 52);
    d.weekly80 = w * 0.8;
    d.weekly20 = w * 0.2;
}

} // namespace gx
