// The tax years as data: the delivered year files read and checked, each year's figures through
// the calculators (published cases per year), a year of 366 days, and the bad files the check
// must name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calc/calculator_io.h"
#include "core/program_folder.h"
#include "core/tax_years.h"
#include "payroll/monthly.h"
#include "taxengine/annual_paye.h"
#include "taxengine/day_number.h"
#include "taxengine/tax_table.h"
#include "taxengine/year_file.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

YearPtr year(int y) {
    YearPtr p = taxYears().find(y);
    EXPECT_TRUE(p) << "no tax year " << y << " in " << programFolder() << "/taxyears";
    return p;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string deliveredText(int y) { return readText(programFolder() + "/taxyears/" + std::to_string(y) + ".json"); }

// Runs a calculator of the command line in the given year, as `grossup-cli calc NAME --year`.
io::CalcResult calc(const char* name, YearPtr y, const io::json& input) {
    SharedState shared;
    shared.year = std::move(y);
    io::CalcContext ctx{shared, Settings{}};
    const io::Calculator* c = io::findCalculator(name);
    EXPECT_TRUE(c);
    io::CalcOutcome out = c->calculate(input, ctx);
    EXPECT_TRUE(std::holds_alternative<io::CalcResult>(out)) << name;
    return std::get<io::CalcResult>(out);
}
io::CalcResult calc(const char* name, int y, const io::json& input) { return calc(name, year(y), input); }

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/gx-taxyears-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
};

// Replaces the first `from` in `text` (the case must change something).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(TaxYears, TheDeliveredYearsAreReadWithoutFaults) {
    EXPECT_TRUE(taxYears().faults().empty()) << taxYears().faults().front().text();
    ASSERT_TRUE(year(2025) && year(2026) && year(2027));
    EXPECT_EQ(processYearFigures().year, kDefaultTaxYear);
    for (int y : {2025, 2026, 2027})
        EXPECT_TRUE(year(y)->missingSections().empty()) << y;
    EXPECT_EQ(year(2027)->firstDayText, "01/03/2026");
    EXPECT_EQ(year(2027)->lastDayText, "28/02/2027");
    EXPECT_EQ(year(2027)->daysInYear, 365);
}

// Every boundary of every band of every year: the income at the bound is taxed in the band
// below, one rand more in the band above, and both formulas meet at the upper band's base.
TEST(TaxYears, EveryBandBoundaryOfEveryYear) {
    for (int y : {2025, 2026, 2027}) {
        const YearFigures& f = *year(y);
        ASSERT_EQ(f.bands.size(), 7u);
        for (std::size_t i = 0; i + 1 < f.bands.size(); ++i) {
            const double bound = f.bands[i].upper;
            const TaxBandResult at = taxOnAnnualIncome(bound, f);
            EXPECT_EQ(at.bandRate, f.bands[i].rate) << y << " band " << i + 1;
            EXPECT_NEAR(at.totalTax, f.bands[i + 1].base, 1e-6) << y << " band " << i + 1;
            const TaxBandResult above = taxOnAnnualIncome(bound + 1, f);
            EXPECT_EQ(above.bandRate, f.bands[i + 1].rate) << y << " band " << i + 2;
            EXPECT_NEAR(above.totalTax, f.bands[i + 1].base + f.bands[i + 1].rate / 100, 1e-6) << y;
        }
    }
}

// RozuzEze per year: the tax commitment on R500 000 at 40, 70 and 80.
TEST(TaxYears, RozuzEzeCommitmentPerYear) {
    struct Case {
        int year, age;
        double totalTax, commitment;
    };
    const Case cases[] = {
        {2027, 40, 116237, 98417}, {2027, 70, 116237, 88652}, {2027, 80, 116237, 85403},
        {2026, 40, 117507, 100272}, {2025, 40, 117507, 100272},
    };
    for (const Case& c : cases) {
        io::CalcResult r = calc("rozuzeze", c.year, {{"taxableIncome", 500000}, {"age", c.age}});
        ASSERT_FALSE(r.refusal) << c.year;
        EXPECT_DOUBLE_EQ(r.output["totalTax"].get<double>(), c.totalTax) << c.year << " age " << c.age;
        EXPECT_DOUBLE_EQ(r.output["taxCommitment"].get<double>(), c.commitment) << c.year << " age " << c.age;
    }
}

// The SARS monthly deduction table of the 2026 tax year (same figures as 2025): each row worked
// at the row's lower bound plus R50 through the monthly calculator, rounded to the rand as the
// table does; and the worked 2027 monthly example.
TEST(TaxYears, MonthlyDeductionTableRows) {
    struct Row {
        int year;
        double salary;
        int age;
        double paye; // whole rand as the table prints it; -1: compare `exact` to the cent
        double exact;
    };
    const Row rows[] = {
        {2026, 12403, 40, 796, 0},      {2026, 12403, 70, 9, 0},        {2026, 12403, 80, 0, 0},
        {2026, 19776, 40, 2125, 0},     {2026, 19776, 70, 1338, 0},     {2026, 19776, 80, 1076, 0},
        {2026, 30179, 40, 4830, 0},     {2026, 30179, 70, 4043, 0},     {2026, 30179, 80, 3781, 0},
        {2026, 50076, 40, 11330, 0},    {2026, 50076, 70, 10543, 0},    {2026, 50076, 80, 10281, 0},
        {2026, 140067, 40, 47618, 0},   {2026, 140067, 70, 46831, 0},   {2026, 140067, 80, 46569, 0},
        // The table prints 7 894 / 7 107 here, its own rounding of what the rule gives.
        {2026, 40178, 40, -1, 7894.51}, {2026, 40178, 70, -1, 7107.51},
        {2025, 30000, 40, -1, 4783.08}, {2026, 30000, 40, -1, 4783.08}, {2027, 30000, 40, -1, 4681.00},
    };
    for (const Row& r : rows) {
        io::CalcResult out = calc("monthly", r.year, {{"age", r.age}, {"salary", r.salary}});
        ASSERT_FALSE(out.refusal) << r.year;
        const double total = out.output["totalTaxDeduction"].get<double>();
        if (r.paye >= 0)
            EXPECT_EQ(std::round(total), r.paye) << r.year << " R" << r.salary << " age " << r.age << ": " << total;
        else
            EXPECT_NEAR(total, r.exact, 0.005) << r.year << " R" << r.salary << " age " << r.age;
    }
}

// SARS's worked examples for the 2027 tax year (Guide for Employers 2027): a medical scheme paid
// through the payroll for the member and one dependant, and a pension fund at 66.
TEST(TaxYears, Sars2027WorkedExamples) {
    struct Example {
        const char* what;
        io::json input;
        double paye, uif, sdl; // each side of UIF the same; sdl -1: the example gives none
    };
    const Example examples[] = {
        {"R30 000, under 65, member and one dependant on the scheme",
         {{"age", 40}, {"salary", 30000}, {"employeeMedical", 3000}, {"beneficiaries", 2}, {"employeeUIF", 1},
          {"employerUIF", 1}, {"uifLimit", 17712}, {"skillsLevy", 1}},
         3929.00, 177.12, 300},
        {"R15 000 at 66 with R1 500 to a pension fund",
         {{"age", 66}, {"salary", 15000}, {"employeeFund", 1500}, {"employeeUIF", 1}, {"employerUIF", 1},
          {"uifLimit", 17712}, {"skillsLevy", 1}},
         131.25, 150, -1},
    };
    for (const Example& e : examples) {
        io::CalcResult r = calc("monthly", 2027, e.input);
        ASSERT_FALSE(r.refusal) << e.what;
        EXPECT_NEAR(r.output["totalTaxDeduction"].get<double>(), e.paye, 1e-9) << e.what << ": " << r.output.dump();
        EXPECT_NEAR(r.output["uifEmployee"].get<double>(), e.uif, 1e-9) << e.what;
        EXPECT_NEAR(r.output["uifEmployer"].get<double>(), e.uif, 1e-9) << e.what;
        if (e.sdl >= 0)
            EXPECT_NEAR(r.output["sdl"].get<double>(), e.sdl, 1e-9) << e.what;
    }
}

// The car allowance by the deemed-cost method takes its row from the year's scale: the 2027
// scale's R115 000 bands and its open top band, which has a maintenance cost of its own.
TEST(TaxYears, CarAllowanceTakesTheYearsCostScaleRow) {
    struct Case {
        int year;
        double value, fixedCost, fuelRate, maintenanceRate; // rand a year; cents a km
    };
    const Case cases[] = {
        {2025, 250000, 89119, 0, 0},        {2026, 250000, 87497, 177.9, 65.4},
        {2027, 250000, 98689, 161.2, 67.8}, {2027, 900000, 237679, 220.1, 126.1},
        {2027, 950000, 237679, 220.1, 126.9}, {2027, 920000, 237679, 220.1, 126.1},
        {2027, 920001, 237679, 220.1, 126.9}, {2027, 115000, 38344, 132.9, 49.1},
        {2027, 115001, 68487, 148.4, 61.4}, {2026, 950000, 211121, 242.9, 122.5},
    };
    for (const Case& c : cases) {
        const io::json input = {{"vehicleValue", c.value}, {"allowance", 120000}, {"closeKm", 30000}, {"businessKm", 12000}};
        io::CalcResult r = calc("car-allowance", c.year, input);
        ASSERT_FALSE(r.refusal) << c.year << " R" << c.value << ": " << r.refusal->text;
        EXPECT_EQ(r.output["fixedCost"].get<double>(), c.fixedCost) << c.year << " R" << c.value;
        if (c.fuelRate == 0)
            continue;
        EXPECT_NEAR(r.output["fuelRate"].get<double>(), c.fuelRate, 1e-9) << c.year << " R" << c.value;
        EXPECT_NEAR(r.output["maintenanceRate"].get<double>(), c.maintenanceRate, 1e-9) << c.year << " R" << c.value;
    }
}

// A year whose vehicle sections are marked "not published" refuses what needs them, naming the
// section and the file, and works out everything else.
TEST(TaxYears, AYearWithoutVehicleFiguresRefusesWhatNeedsThem) {
    std::string text = deliveredText(2027);
    const auto scale = text.find("\"companyCar\"");
    ASSERT_NE(scale, std::string::npos);
    text = text.substr(0, scale) + "\"companyCar\": \"not published\", \"vehicleCostScale\": \"not published\"\n}\n";
    YearFileResult parsed = parseYearFile(text, "/x/taxyears/2027.json");
    ASSERT_TRUE(parsed.figures) << parsed.fault->text();
    const YearPtr bare = std::make_shared<const YearFigures>(*parsed.figures);
    EXPECT_EQ(bare->missingSections(), (std::vector<std::string>{"companyCar", "vehicleCostScale"}));

    const io::json allowance = {{"vehicleValue", 250000}, {"allowance", 120000}, {"closeKm", 30000}, {"businessKm", 12000}};
    io::CalcResult deemed = calc("car-allowance", bare, allowance);
    ASSERT_TRUE(deemed.refusal);
    EXPECT_NE(deemed.refusal->text.find("2027.json"), std::string::npos) << deemed.refusal->text;
    // The actual-cost method needs no cost scale.
    io::json kept = allowance;
    kept["recordKept"] = true;
    kept["fuelOil"] = 10000;
    EXPECT_FALSE(calc("car-allowance", bare, kept).refusal);

    const io::json car = {{"actual3802", 117000},
                          {"cars", {{{"regNumber", "CA 1"}, {"price", 300000}, {"maintenancePlan", true}}}}};
    EXPECT_TRUE(calc("company-car", bare, car).refusal);
    EXPECT_TRUE(calc("grossup-monthly", bare, {{"target", 20000}, {"companyCarValue", 300000}}).refusal);
    EXPECT_FALSE(calc("monthly", bare, {{"age", 40}, {"salary", 30000}}).refusal);
}

// A company car of R300 000 with a maintenance plan over the whole year: 3.25 % a month, code
// 3802 of 117 000 in 2025 and again in 2027; a salary package with a company car works in each.
TEST(TaxYears, CompanyCarOverTheWholeYear) {
    const io::json car = {{"actual3802", 117000},
                          {"cars", {{{"regNumber", "CA 1"}, {"price", 300000}, {"maintenancePlan", true}}}}};
    for (int y : {2025, 2026, 2027}) {
        io::CalcResult r = calc("company-car", y, car);
        ASSERT_FALSE(r.refusal) << y << ": " << r.refusal->text;
        EXPECT_EQ(r.output["cars"][0]["irp53802"].get<double>(), 117000) << y << ": " << r.output.dump();
        // A salary package with a company car takes the same year's rates.
        for (const char* package : {"grossup-monthly", "forward-monthly"}) {
            io::CalcResult p = calc(package, y, {{"age", 40}, {"target", 20000}, {"companyCarValue", 300000}});
            EXPECT_FALSE(p.refusal) << y << " " << package << ": " << (p.refusal ? p.refusal->text : "");
        }
    }
}

// A year need not be 365 days: a 2028 file made for the test ends on 29 February 2028, and the
// annual computation scales a part year by 366.
TEST(TaxYears, AYearOf366Days) {
    std::string text = deliveredText(2027);
    text = replaced(text, "\"year\": 2027", "\"year\": 2028");
    text = replaced(text, "01/03/2026", "01/03/2027");
    text = replaced(text, "28/02/2027", "29/02/2028");
    YearFileResult r = parseYearFile(text, "2028.json");
    ASSERT_TRUE(r.figures) << r.fault->text();
    const YearFigures& y = *r.figures;
    EXPECT_EQ(y.daysInYear, 366);
    EXPECT_EQ(y.lastDayText, "29/02/2028");

    AnnualPayeInput in;
    in.age = 40;
    in.salary = 180000;
    in.start = y.firstDay;
    in.end = y.firstDay + 182; // 183 days, half the year
    TaxBandResult work;
    const AnnualTaxResult half = annualTax(in, work, y);
    const double annual = 360000; // 180000 x 366 / 183
    const double t2 = taxOnAnnualIncome(annual, y).totalTax - y.primaryRebate;
    EXPECT_NEAR(half.taxLiability, t2 * 183 / 366, 1e-6);
    in.end = y.lastDay;
    EXPECT_NEAR(annualTax(in, work, y).taxLiability, taxOnAnnualIncome(180000, y).totalTax - y.primaryRebate, 1e-6);

    // 28/02/2028 is not the last day of that February.
    YearFileResult wrong = parseYearFile(replaced(text, "29/02/2028", "28/02/2028"), "2028.json");
    ASSERT_TRUE(wrong.fault);
    EXPECT_EQ(wrong.fault->field, "lastDay");
}

// The check names the file, the field and the reason.
TEST(TaxYears, BadYearFilesAreNamedWithFieldAndReason) {
    const std::string good = deliveredText(2026);
    struct Case {
        const char* what;
        std::string text;
        const char* field;
        std::string reason; // a part of the reason
    };
    const Case cases[] = {
        {"a gap between bands", replaced(good, "{\"from\": 370500, \"to\": 512800", "{\"from\": 370600, \"to\": 512800"),
         "rateTable.2.from", "does not touch"},
        {"a wrong base", replaced(good, "\"base\": 121475", "\"base\": 121485"), "rateTable.3.base", "base plus its rate"},
        {"a missing section", replaced(good, "\"rebates\"", "\"rebatez\""), "rebates", "missing"},
        {"a missing optional section", replaced(good, "\"companyCar\"", "\"companyKar\""), "companyCar", "missing"},
        {"a non-number", replaced(good, "\"primary\": 17235", "\"primary\": \"17235\""), "rebates.primary", "not a number"},
        {"a negative rebate", replaced(good, "\"tertiary\": 3145", "\"tertiary\": -3145"), "rebates.tertiary", "negative"},
        {"a first day that is not 1 March", replaced(good, "01/03/2025", "02/03/2025"), "firstDay", "not 01/03/2025"},
        {"a date that is not a date", replaced(good, "28/02/2026", "30/02/2026"), "lastDay", "not a real"},
        {"a fractional credit", replaced(good, "\"firstTwoMembers\": 364", "\"firstTwoMembers\": 364.5"),
         "medicalCredits.firstTwoMembers", "not a whole number"},
        {"a cost scale out of order", replaced(good, "{\"upTo\": 200000", "{\"upTo\": 50000"), "vehicleCostScale.1.upTo",
         "not above"},
        {"an open band that is not the last row", replaced(good, "{\"upTo\": 200000, ", "{"), "vehicleCostScale.1.upTo",
         "only the last row"},
        {"an open band as the only row",
         good.substr(0, good.find("\"vehicleCostScale\"")) +
             "\"vehicleCostScale\": [{\"fixedCost\": 1, \"fuelRandPerKm\": 1, \"maintenanceRandPerKm\": 1}]}",
         "vehicleCostScale.0.upTo", "follows a bounded row"},
        {"two open bands", replaced(good, "\"maintenanceRandPerKm\": 1.225}", "\"maintenanceRandPerKm\": 1.225},\n"
                                   "    {\"fixedCost\": 1, \"fuelRandPerKm\": 1, \"maintenanceRandPerKm\": 1},\n"
                                   "    {\"fixedCost\": 1, \"fuelRandPerKm\": 1, \"maintenanceRandPerKm\": 1}"),
         "vehicleCostScale.8.upTo", "only the last row"},
        {"an open band with a negative cost", replaced(good, "\"maintenanceRandPerKm\": 1.225}", "\"maintenanceRandPerKm\": 1.225},\n"
                                   "    {\"fixedCost\": 211121, \"fuelRandPerKm\": 2.429, \"maintenanceRandPerKm\": -1}"),
         "vehicleCostScale.8.maintenanceRandPerKm", "negative"},
        {"not JSON", good.substr(0, good.size() / 2), "file", "not JSON"},
        {"deep nesting", std::string(100000, '['), "file", "nested deeper"},
        {"not an object", "[1, 2]", "file", "not a JSON object"},
        // The JSON reader would take a NUL for the end of the text and never see what follows.
        {"a NUL after the object", good + std::string("\0{\"x", 3), "file",
         "a NUL byte at byte " + std::to_string(good.size() + 1)},
        {"a NUL inside", replaced(good, "\"rebates\"", std::string("\"rebates\0\"", 10)), "file", "a NUL byte at byte "},
    };
    for (const Case& c : cases) {
        YearFileResult r = parseYearFile(c.text, "/x/taxyears/2026.json");
        ASSERT_TRUE(r.fault) << c.what;
        EXPECT_FALSE(r.figures) << c.what;
        EXPECT_EQ(r.fault->field, c.field) << c.what << ": " << r.fault->text();
        EXPECT_NE(r.fault->reason.find(c.reason), std::string::npos) << c.what << ": " << r.fault->text();
        EXPECT_EQ(r.fault->text().rfind("/x/taxyears/2026.json: ", 0), 0u) << c.what;
    }
    // "not published" is only for the sections a year may lack.
    EXPECT_TRUE(parseYearFile(replaced(good, "\"companyCar\": {\"monthlyPercent\": 3.5, \"monthlyPercentWithMaintenancePlan\": 3.25}",
                                       "\"companyCar\": \"not published\""),
                              "f")
                    .figures);
}

// Files in the folders: a bad one is named and the others stay usable; a duplicate year, a
// folder or a FIFO where a file belongs and a file too large are faults, not hangs or crashes.
TEST(TaxYears, AFolderWithBadFilesKeepsTheGoodYears) {
    TempDir delivered, user;
    delivered.write("2026.json", deliveredText(2026));
    delivered.write("2027.json", deliveredText(2027));
    user.write("2026.json", deliveredText(2026));                                         // duplicate year
    user.write("2030.json", replaced(deliveredText(2027), "\"base\": 44118", "\"base\": 1")); // wrong base
    fs::create_directory(user.path / "2031.json");                                        // not a regular file
    ASSERT_EQ(::mkfifo((user.path / "2032.json").c_str(), 0600), 0);                       // would block a read
    user.write("2033.json", std::string(kMaxYearFileBytes + 1, ' '));                     // too large
    user.write("notes.txt", "not a year file");                                           // ignored: not .json

    TaxYears t = TaxYears::load({delivered.path.string(), user.path.string()});
    ASSERT_EQ(t.years().size(), 2u);
    EXPECT_EQ(t.years()[0]->year, 2026);
    EXPECT_EQ(t.years()[0]->source, (delivered.path / "2026.json").string());
    EXPECT_EQ(t.years()[1]->year, 2027);
    ASSERT_EQ(t.faults().size(), 5u);
    auto faultOf = [&](const char* name) -> std::string {
        for (const auto& f : t.faults())
            if (fs::path(f.file).filename() == name)
                return f.field + ": " + f.reason;
        return "(none)";
    };
    EXPECT_NE(faultOf("2026.json").find("already read from"), std::string::npos) << faultOf("2026.json");
    EXPECT_NE(faultOf("2030.json").find("rateTable.1.base"), std::string::npos) << faultOf("2030.json");
    EXPECT_NE(faultOf("2031.json").find("not a regular file"), std::string::npos) << faultOf("2031.json");
    EXPECT_NE(faultOf("2032.json").find("not a regular file"), std::string::npos) << faultOf("2032.json");
    EXPECT_NE(faultOf("2033.json").find("larger than"), std::string::npos) << faultOf("2033.json");
    EXPECT_TRUE(t.faultFor(2030));
    EXPECT_FALSE(t.faultFor(2027));
}

// A window made in one year keeps it when the choice changes for the next window.
TEST(TaxYears, AModelKeepsTheYearItWasMadeIn) {
    SharedState shared;
    shared.year = year(2027);
    MonthlyModel open(shared);
    shared.year = year(2025); // the main window's choice changes while it is open
    MonthlyModel next(shared);
    for (MonthlyModel* m : {&open, &next}) {
        m->loadWith(Settings{});
        m->setAge(40);
        m->setSalary(30000);
        ASSERT_FALSE(m->calculate());
    }
    EXPECT_EQ(open.year().year, 2027);
    EXPECT_NEAR(open.results().totalTaxDeduction, 4681.00, 0.005);
    EXPECT_EQ(open.startDate(), year(2027)->firstDay);
    EXPECT_NEAR(next.results().totalTaxDeduction, 4783.08, 0.005);
    EXPECT_EQ(MonthlyModel::fields(open.year())[10].min, year(2027)->firstDay);
    EXPECT_EQ(MonthlyModel::fields(open.year())[11].max, year(2027)->lastDay);
}
