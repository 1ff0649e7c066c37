// calc company-car --lines reads a line of plain JSON straight into the register and calculates
// without the window's controls. Every line it takes must give the byte the usual way (JSON
// object, check, calculate, dump) gives, and every line it cannot decide that way, or that the
// usual way refuses, it must leave to the usual way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/calculator_io.h"
#include "calc/line_function.h"

namespace {

using gx::io::json;

struct Usual {
    bool success = false;
    std::string line; // the dump of the success output
};

Usual usualWay(const std::string& text) {
    const gx::io::Calculator* calc = gx::io::findCalculator("company-car");
    json input;
    gx::io::UsageError err;
    if (!gx::io::parseJsonText(text, input, err) || calc->validate(input))
        return {};
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    auto outcome = calc->calculate(input, ctx);
    auto* r = std::get_if<gx::io::CalcResult>(&outcome);
    if (!r || r->refusal)
        return {};
    return {true, r->output.dump()};
}

// The fast reader on a fresh state; nullopt when it leaves the line to the usual way.
std::optional<std::string> fastWay(const std::string& text) {
    gx::io::findCalculator("company-car"); // builds the calculators, which registers the reader
    const gx::io::LineFunction fast = gx::io::lineFunction("company-car");
    EXPECT_NE(fast, nullptr);
    if (!fast)
        return std::nullopt;
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    std::string out = "left over from the line before";
    out.clear();
    if (!fast(text, ctx, out))
        return std::nullopt;
    return out;
}

TEST(CompanyCarLines, TakenLinesGiveTheUsualBytes) {
    const std::vector<std::string> lines = {
        R"({})",
        R"({"cars": []})",
        R"({"actual3802": 12000, "cars": [{"price": 250000, "totalDistance": 30000, "businessDistance": 8000}]})",
        // a single car takes actual3802 as its own code 3802 figure, whatever it was given
        R"({"actual3802": 777, "cars": [{"price": 250000, "totalDistance": 30000, "fb3802ThisCar": 5}]})",
        // the car on screen has neither price nor distance: its shown blanks reach its record
        R"({"actual3802": 5000, "currentCar": 2, "cars": [{"price": 300000, "totalDistance": 1000},
            {"price": 0, "totalDistance": 0, "businessDistance": 900, "fb3802ThisCar": 44}]})",
        // the fuel table on the car on screen clears its actual fuel cost
        R"({"currentCar": 1, "cars": [{"price": 400000, "totalDistance": 20000, "businessDistance": 5000,
            "sarsFuelTable": true, "actualFuelEmployee": 9000, "logBook": true},
            {"price": 200000, "totalDistance": 10000, "actualFuelEmployee": 3000, "businessDistance": 10}]})",
        R"({"autoSplit3802": false, "actual3802": 90000, "cars": [{"price": 150000, "fb3802ThisCar": 1200,
            "totalDistance": 100}, {"price": 160000, "totalDistance": 0, "fb3802ThisCar": 99}]})",
        R"({"cars": [{"regNumber": "ABC 123 GP", "make": "Toyota", "model": "Corolla 1.6",
            "yearOfManufacture": "2019", "price": 199999, "maintenancePlan": true,
            "startDate": "01/06/2024", "endDate": "30/11/2024", "startMileage": 1000, "endMileage": 21000,
            "businessDistance": 25000, "insuranceEmployee": 300, "licenceEmployee": 40,
            "maintenanceEmployee": 500, "fuelReimbursedEmployer": 700}]})",
        "\t{ \"cars\" : [ { } , {\"price\":1} ] }\r ",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const Usual usual = usualWay(line);
        ASSERT_TRUE(usual.success);
        const auto fast = fastWay(line);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, usual.line);
    }
}

// Registers drawn at random over every key a car has: the fast reader takes each and agrees.
TEST(CompanyCarLines, RandomRegistersAgree) {
    std::mt19937 rng(2025);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* numbers[] = {"price", "totalDistance", "businessDistance", "actualFuelEmployee",
                             "fuelReimbursedEmployer", "insuranceEmployee", "licenceEmployee",
                             "maintenanceEmployee", "fb3802ThisCar"};
    const long long sizes[] = {0, 1, 999, 60000, 900000, 999999999};
    for (int k = 0; k < 300; ++k) {
        json reg = json::object();
        json cars = json::array();
        const int n = pick(7);
        for (int i = 0; i < n; ++i) {
            json car = json::object();
            for (const char* key : numbers)
                if (pick(2))
                    car[key] = pick(3) ? static_cast<long long>(rng() % 1000000) : sizes[pick(6)];
            if (pick(3) == 0) {
                car["startMileage"] = 100;
                car["endMileage"] = pick(2) ? 0 : 100 + pick(50000);
            }
            for (const char* flag : {"maintenancePlan", "logBook", "sarsFuelTable"})
                if (pick(2))
                    car[flag] = pick(2) == 1;
            if (pick(4) == 0)
                car["startDate"] = "15/08/2024";
            cars.push_back(car);
        }
        reg["cars"] = cars;
        if (pick(2))
            reg["actual3802"] = static_cast<long long>(rng() % 300000);
        if (pick(4) == 0)
            reg["autoSplit3802"] = pick(2) == 1;
        if (n > 0 && pick(2))
            reg["currentCar"] = 1 + pick(n);
        const std::string line = reg.dump();
        SCOPED_TRACE(line);
        const Usual usual = usualWay(line);
        ASSERT_TRUE(usual.success);
        const auto fast = fastWay(line);
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, usual.line);
    }
}

// Lines the usual way refuses, or that only the full JSON reader can decide: left to it.
TEST(CompanyCarLines, LinesItCannotDecideAreLeft) {
    const std::vector<std::string> lines = {
        "",
        "null",
        "[]",
        R"({"cars": [{"price": 100000}]} x)",
        R"({"cars": [{"price": 100000},]})",
        R"({"cars": [{"price": 100000, "price": 200000}]})",      // a key twice
        R"({"actual3802": 1, "actual3802": 2, "cars": []})",
        R"({"cars": [{"pr\u0069ce": 100000}]})",                   // an escape
        R"({"cars": [{"regNumber": "CA\"1"}]})",
        "{\"cars\": [{\"make\": \"\xC3\xA9\"}]}",                  // non-ASCII text
        R"({"cars": [{"regNumber": "ABCDEFGHIJK"}]})",            // 11 characters
        R"({"cars": [{"price": 100000.0}]})",
        R"({"cars": [{"price": 1e5}]})",
        R"({"cars": [{"price": -0}]})",
        R"({"cars": [{"price": 0100}]})",
        R"({"cars": [{"price": 1000000000}]})",
        R"({"cars": [{"price": 9007199254740993}]})",
        R"({"cars": [{"price": null}]})",
        R"({"cars": [{"price": "100000"}]})",
        R"({"cars": [{"logBook": 1}]})",
        R"({"cars": [{"bogus": 1}]})",
        R"({"cars": [{"price.x": 1}]})",
        R"({"cars": [[]]})",
        R"({"cars": {}})",
        R"({"Cars": []})",
        R"({"currentCar": 2, "cars": [{}]})",
        R"({"currentCar": 1, "cars": []})",
        R"({"currentCar": 0, "cars": [{}]})",
        R"({"cars": [{"startDate": "31/02/2024"}]})",
        R"({"cars": [{"startDate": ""}]})",
        R"({"cars": [{"startDate": "01/03/2023"}]})",
        R"({"cars": [{"startDate": "01/09/2024", "endDate": "01/08/2024"}]})",
        R"({"cars": [{"startMileage": 500, "endMileage": 400}]})",
        "\xEF\xBB\xBF{\"cars\": []}",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(fastWay(line).has_value());
    }
}

} // namespace
