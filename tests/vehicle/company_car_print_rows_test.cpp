// The company-car printout made row by row as the store takes them (the command line's print):
// the same rows as the window's printout, every car once and in register order, and the
// register let go of.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "store/report_store.h"
#include "taxengine/tax_year.h"
#include "vehicle/company_car.h"

namespace {

using gx::CompanyCarModel;
using gx::CompanyCarRecord;
using gx::PrintJob;
using gx::ReportRow;

// A register whose cars differ in every way the printout shows: no price, no distance (skipped
// by the print pass), mileage readings, part-year dates, flags, expenses, long texts.
struct Register {
    gx::SharedState shared;
    CompanyCarModel model{shared};

    explicit Register(int cars) {
        model.load();
        auto& r = shared.vehicle.companyCar;
        for (int i = 0; i < cars; ++i) {
            CompanyCarRecord c;
            c.registration = "CA " + std::to_string(100 + i);
            c.make = i % 3 ? "Toyota" : "Volkswagen Commercial Vehicles";
            c.model = i % 2 ? "Hilux 2.4 GD-6 Raider" : "Polo";
            c.yearOfManufacture = std::to_string(2015 + i % 10);
            c.price = i % 7 == 3 ? 0 : 150000.0 + 37123.0 * i;
            c.maintenancePlan = i % 2;
            c.logBook = i % 3 == 1;
            c.sarsFuelTable = i % 4 == 2;
            c.startDate = gx::taxyear::kFirstDay + (i % 5) * 31;
            c.endDate = gx::taxyear::kLastDay - (i % 4) * 30;
            if (i % 5 == 1) {
                c.startMileage = 10000 + i;
                c.endMileage = 40000 + 111.0 * i;
            } else {
                c.totalDistance = i % 11 == 5 ? 0 : 5000.0 + 997.0 * i;
            }
            c.businessDistance = i % 3 == 1 ? 1500.0 + 13.0 * i : 0;
            c.employeeFuelCost = i % 2 ? 3000 + i : 0;
            c.fuelReimbursedByEmployer = i % 3 ? 1200 : 0;
            c.employeeInsurance = 800.0 * (i % 4);
            c.employeeLicence = i % 5 ? 450 : 0;
            c.employeeMaintenance = 999.5 * (i % 3);
            r.cars.push_back(c);
            r.derived.emplace_back();
        }
        r.carCount = static_cast<std::int16_t>(cars);
        r.actual3802 = 123456;
        r.autoSplit3802 = cars > 1;
        if (cars > 0)
            model.showCar(1);
    }
};

std::vector<ReportRow> madeRows(const PrintJob& job) {
    std::vector<ReportRow> rows;
    if (!job.rowMaker)
        return rows;
    // One row object for all, as the store makes them: no row may keep a value of the one before.
    ReportRow row;
    for (std::size_t i = 0; i < job.rowMaker->count; ++i) {
        job.rowMaker->make(i, row);
        rows.push_back(row);
    }
    return rows;
}

TEST(CompanyCarPrintRows, MadeOneByOneTheyAreTheWindowsRowsInRegisterOrder) {
    for (int cars : {0, 1, 2, 60}) {
        SCOPED_TRACE(cars);
        Register window(cars), line(cars);
        const PrintJob held = window.model.viewReport();
        const PrintJob made = line.model.viewReportReleasing();
        EXPECT_EQ(made.table, held.table);
        EXPECT_EQ(made.templateName, held.templateName);
        EXPECT_EQ(made.previewTitle, held.previewTitle);
        EXPECT_TRUE(made.rows.empty());
        ASSERT_TRUE(made.rowMaker);
        EXPECT_EQ(made.rowMaker->count, static_cast<std::size_t>(cars));
        const std::vector<ReportRow> rows = madeRows(made);
        EXPECT_EQ(rows, held.rows);
        // Every car once, in order; a row asked for again is the same row.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].front().first, "CarNum");
            EXPECT_EQ(rows[i].front().second, gx::sql::Value{static_cast<std::int64_t>(i + 1)});
        }
        if (cars > 1) {
            ReportRow last;
            made.rowMaker->make(rows.size() - 1, last);
            EXPECT_EQ(last, rows.back());
        }
        // The register went into the job: nothing is left to print twice or to hold.
        EXPECT_EQ(line.shared.vehicle.companyCar.carCount, 0);
        EXPECT_EQ(line.shared.vehicle.companyCar.cars.size(), 1u);
        EXPECT_EQ(line.shared.vehicle.companyCar.derived.size(), 1u);
    }
}

TEST(CompanyCarPrintRows, TheStoreHoldsTheSameTableEitherWay) {
    const auto dir = std::filesystem::temp_directory_path() / "gx_company_car_print_rows";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string held = (dir / "held.db").string(), made = (dir / "made.db").string();
    Register window(45), line(45);
    ASSERT_TRUE(gx::writePrintJob(held, window.model.viewReport()).ok);
    PrintJob job = line.model.viewReportReleasing();
    std::optional<gx::ReportTableData> readWhileHeld;
    const gx::ReportStoreResult written =
        gx::writePrintJob(made, std::move(job), [&](const gx::ReportTableReader& read) {
            // Let go of before the table is read back.
            EXPECT_FALSE(job.rowMaker);
            readWhileHeld = read("compcar", nullptr);
        });
    ASSERT_TRUE(written.ok) << written.error;
    const auto a = gx::readReportTable(held, "compcar");
    const auto b = gx::readReportTable(made, "compcar");
    ASSERT_TRUE(a && b && readWhileHeld);
    EXPECT_EQ(a->rows.size(), 45u);
    EXPECT_EQ(a->columns, b->columns);
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(readWhileHeld->rows, b->rows);
    std::filesystem::remove_all(dir);
}

} // namespace
