// The company-car printout: one row a car, as the report compcar.rpt reads them.
#include <cstdint>
#include <memory>

#include "taxengine/day_number.h"
#include "vehicle/company_car.h"
#include "vehicle/company_car_benefit.h"

namespace gx {

namespace {

// Makes the report row of one car from what the register already holds; it calculates nothing, so
// calculateForPrint() has to run first. The index is the register's own: the callers pass 1 up to
// carCount, and slot 0 is not printed.
ReportRow printRow(const CompanyCarRegister& r, std::size_t i) {
    const CompanyCarRecord& c = r.cars[i];
    const CompanyCarDerived& d = r.derived[i];
    // Only a flag of exactly 1 prints Yes; 0 and any other number print No.
    auto yesNo = [](std::int16_t flag) { return std::string(flag == 1 ? "Yes" : "No"); };
    // A car with price 0 prints a TrueInclusion of 0, and its AdjustTaxableInc comes from
    // sarsDeductionClaim instead of the stored adjustment.
    const bool noPrice = c.price == 0;
    // CCMonths carries days with both ends counted: start day 100 and end day 130 give 31.
    // CMVMaxNum and Actual3802 belong to the register, so they repeat on each row.
    return {
        {"CarNum", sql::Value{static_cast<std::int64_t>(i)}},
        {"CMVMaxNum", sql::Value{static_cast<std::int64_t>(r.carCount)}},
        {"CCRegNumber", sql::Value{c.registration}},
        {"CCMake", sql::Value{c.make}},
        {"CCModel", sql::Value{c.model}},
        {"CCPrice", sql::Value{c.price}},
        {"MaintIncluded", sql::Value{yesNo(c.maintenancePlan)}},
        {"CCMonths", sql::Value{c.endDate - c.startDate + 1}},
        {"EndMileage", sql::Value{c.endMileage}},
        {"StartMileage", sql::Value{c.startMileage}},
        {"TotalDistance", sql::Value{c.totalDistance}},
        {"BusDistance", sql::Value{c.businessDistance}},
        {"ActualExpEmployee", sql::Value{c.employeeFuelCost}},
        {"SARSTable", sql::Value{yesNo(c.sarsFuelTable)}},
        {"FuelReimbEmployer", sql::Value{c.fuelReimbursedByEmployer}},
        {"EmpPaidInsurance", sql::Value{c.employeeInsurance}},
        {"EmpPaidLicence", sql::Value{c.employeeLicence}},
        {"EmpPaidMaintenance", sql::Value{c.employeeMaintenance}},
        {"Actual3802", sql::Value{r.actual3802}},
        {"FB3802ThisCar", sql::Value{c.code3802Share}},
        {"AdjustTaxableInc", sql::Value{noPrice ? d.sarsDeductionClaim : c.taxableIncomeAdjustment}},
        {"SARSDeductionClaim", sql::Value{d.sarsDeductionClaim}},
        {"TrueInclusion", sql::Value{noPrice ? 0.0 : d.taxableBenefit}},
        {"PrivateDistance", sql::Value{d.privateDistance}},
        {"FuelComponent", sql::Value{c.fuelComponent}},
        {"Arr_FuelClaim", sql::Value{d.fuelClaim}},
        {"TotAddExpense", sql::Value{d.additionalExpenses}},
        {"FuelExp", sql::Value{d.expensesClaim}},
        {"BussMilage", sql::Value{yesNo(c.logBook)}},
        {"YearOfManfact", sql::Value{c.yearOfManufacture}},
        {"CCStartDate", sql::Value{formatDate(c.startDate)}},
        {"CCEndDate", sql::Value{formatDate(c.endDate)}},
        {"IRP53802", sql::Value{d.irp5Code3802}},
        {"MonFB80", sql::Value{d.monthly80}},
        {"MonFB20", sql::Value{d.monthly20}},
        {"FortFB80", sql::Value{d.fortnightly80}},
        {"FortFB20", sql::Value{d.fortnightly20}},
        {"WeekFB80", sql::Value{d.weekly80}},
        {"WeekFB20", sql::Value{d.weekly20}},
    };
}

// The heading's row: the year the register was worked in, and what stands above the first car
// (also when there is none).
PrintTableRows headRow(const CompanyCarRegister& r, const YearFigures& y) {
    return {CompanyCarModel::kHeadTable,
            {{{"TaxYearPeriod", sql::Value{yearPeriodText(y)}},
              {"CMVMaxNum", sql::Value{static_cast<std::int64_t>(r.carCount)}},
              {"Actual3802", sql::Value{r.actual3802}}}}};
}

} // namespace

// Refreshes the derived figures of the cars 1 to carCount; both job builders call it before they
// make a row. The days of use over all cars are worked out once and handed to each computeCar().
void CompanyCarModel::calculateForPrint() {
    auto& r = rw();
    // A car that startCar() turns down skips computeCar() below, so these figures start from zero
    // and not from an earlier calculation.
    for (auto& d : r.derived) {
        d.daysOfUse = 0;
        d.privateDistance = 0;
        d.taxableBenefit = 0;
        d.fuelClaim = 0;
        d.additionalExpenses = 0;
        d.expensesClaim = 0;
    }
    const auto n = static_cast<std::size_t>(r.carCount);
    const double daysOfAllCars = totalDaysOfUse(r);
    for (std::size_t i = 1; i <= n; ++i) {
        // A car turned down here does not end the run: with three cars and the second turned down,
        // the third is still computed, and the second still gets its row.
        if (!startCar(r.cars[i], r.derived[i])) {
            // Only the result fields: the entry fields would hand their zeros to the car on screen.
            showZeroResults();
            continue;
        }
        computeCar(i, daysOfAllCars, false);
    }
}

// Makes all the rows at once and leaves the register in the model; viewReportReleasing() is the
// variant that gives it up.
PrintJob CompanyCarModel::printJob() {
    calculateForPrint();
    std::vector<ReportRow> rows;
    const auto& r = rw();
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount); ++i)
        rows.push_back(printRow(r, i));
    return PrintJob{kTable, std::move(rows), kTemplate, kPreviewTitle, {headRow(r, year())}};
}

// Hands the register over to the job and makes each row when it is asked for, so the full set of
// rows need not be held beside the cars.
PrintJob CompanyCarModel::viewReportReleasing() {
    printChoice_.viewReport(s_);
    calculateForPrint();
    // The calculation has to come before this move; from here on the cars are read through
    // `printed`, the heading included.
    auto printed = std::make_shared<const CompanyCarRegister>(std::move(rw()));
    // A moved-from register cannot be relied on, so the model gets a fresh one.
    rw() = CompanyCarRegister{};
    const auto count = static_cast<std::size_t>(printed->carCount);
    // The lambda shares ownership, which keeps the cars alive as long as the row maker exists. Its
    // index counts from 0 and the cars from 1: index 0 makes the row of cars[1].
    RowMaker rows{count,
                  [printed](std::size_t index, ReportRow& row) { row = printRow(*printed, index + 1); }};
    return PrintJob{kTable, {}, kTemplate, kPreviewTitle, {headRow(*printed, year())}, {}, std::move(rows)};
}

void CompanyCarModel::print() {
    calculate();
    // A register that is refused opens no print panel.
    if (!datesRefusal())
        printChoice_.show();
}

// printChoice_ is told first, whether or not the dates are then refused; a refusal returns a
// default PrintJob without rows.
PrintJob CompanyCarModel::printDirect() {
    printChoice_.printDirect(s_);
    return datesRefusal() ? PrintJob{} : printJob();
}

PrintJob CompanyCarModel::viewReport() {
    printChoice_.viewReport(s_);
    return datesRefusal() ? PrintJob{} : printJob();
}

} // namespace gx
