// calc company-car --lines writes its result lines as text of its own (the JSON objects of a
// register in bulk cost most of the time): every line must be, byte for byte, the compact dump
// of the one-call answer, and the one call must be what the model gives.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/case_table.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        std::string t = (fs::temp_directory_path() / "grossup-lines-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Result {
    int code = -1;
    std::string out, err;
};

Result cli(std::vector<std::string> args, const std::string& input, const Dir& data) {
    args.insert(args.begin(), GROSSUP_CLI);
    Dir io;
    const std::string in = io.file("in"), out = io.file("out"), err = io.file("err");
    std::ofstream(in, std::ios::binary) << input;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ::setenv("GROSSUP_DATA_DIR", data.path.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Registers of every shape the rules branch on: no cars, one car taking the whole code 3802
// figure, several sharing it, the split off, the SARS fuel table, log books, part years, mileage
// readings, a car with neither price nor distance, a car on screen other than the first.
std::vector<json> registers() {
    std::vector<json> out = {
        json::object(),
        {{"actual3802", 1000}},
        {{"actual3802", 5000}, {"cars", {{{"regNumber", "ZERO"}}}}},
        {{"actual3802", 5000}, {"cars", {{{"regNumber", "A"}, {"price", 0}, {"totalDistance", 100}, {"businessDistance", 40}, {"logBook", true}}}}},
    };
    std::mt19937 rng(18);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 60; ++n) {
        json cars = json::array();
        const int count = pick(1, 5);
        for (int k = 0; k < count; ++k) {
            json car = {{"regNumber", "CA " + std::to_string(n) + "-" + std::to_string(k)},
                        {"price", pick(0, 3) == 0 ? 0 : pick(50000, 900000)},
                        {"maintenancePlan", pick(0, 1) == 1},
                        {"logBook", pick(0, 1) == 1},
                        {"sarsFuelTable", pick(0, 1) == 1},
                        {"businessDistance", pick(0, 20000)},
                        {"actualFuelEmployee", pick(0, 9000)},
                        {"fuelReimbursedEmployer", pick(0, 3000)},
                        {"insuranceEmployee", pick(0, 2000)},
                        {"licenceEmployee", pick(0, 500)},
                        {"maintenanceEmployee", pick(0, 1500)},
                        {"fb3802ThisCar", pick(0, 40000)}};
            if (pick(0, 2) == 0) {
                car["startMileage"] = pick(0, 50000);
                car["endMileage"] = car["startMileage"].get<int>() + pick(0, 60000);
            } else {
                car["totalDistance"] = pick(0, 3) == 0 ? 0 : pick(1, 60000);
            }
            if (pick(0, 2) == 0) {
                car["startDate"] = "0" + std::to_string(pick(1, 9)) + "/06/2024";
                car["endDate"] = "2" + std::to_string(pick(0, 8)) + "/01/2025";
            }
            cars.push_back(car);
        }
        json r = {{"actual3802", pick(0, 200000)}, {"cars", cars}};
        if (pick(0, 3) == 0)
            r["autoSplit3802"] = pick(0, 1) == 1;
        if (count > 1 && pick(0, 1) == 1)
            r["currentCar"] = pick(1, count);
        out.push_back(r);
    }
    return out;
}

TEST(CompanyCarLines, EveryLineIsTheCompactTextOfTheOneCallAnswer) {
    std::vector<json> inputs = registers();
    for (const auto& c : gx::cases::loadCases(GROSSUP_CASES_DIR))
        if (c.calculator == "company-car" && c.problem.empty())
            inputs.push_back(c.input);
    std::string text;
    for (const json& i : inputs)
        text += i.dump() + "\n";
    Dir data;
    Result lines = cli({"calc", "company-car", "--lines"}, text, data);
    ASSERT_EQ(lines.code, 0) << lines.err;
    const auto got = linesOf(lines.out);
    ASSERT_EQ(got.size(), inputs.size());
    int calculated = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].dump());
        Result one = cli({"calc", "company-car"}, inputs[i].dump(), data);
        if (one.code == 2) {
            EXPECT_EQ(json::parse(got[i])["error"]["message"].get<std::string>() + "\n", one.err);
            continue;
        }
        EXPECT_EQ(got[i], json::parse(one.out).dump());
        calculated += one.code == 0;
    }
    // Most of the registers are calculated, not refused: the test reads real figures.
    EXPECT_GE(calculated, 60);
}

} // namespace
