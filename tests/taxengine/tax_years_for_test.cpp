// A command-line run reads only the year files that can hold its year and the default year
// (TaxYears::loadFor). Whatever the folders hold, what it finds for those years (the figures
// and their file, or the fault that names the year's file) must be what reading every file
// finds; where it cannot tell, it reads nothing and the caller reads them all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "core/tax_years.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        char tmpl[] = "/tmp/gx-taxyears-for-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

std::string delivered(int y) {
    std::ifstream in(programFolder() + "/taxyears/" + std::to_string(y) + ".json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string swapped(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string describe(const TaxYears& t, int year) {
    std::string s;
    if (YearPtr y = t.find(year))
        s += "year " + std::to_string(y->year) + " from " + y->source + " " + y->label();
    if (const YearFileFault* f = t.faultFor(year))
        s += " fault " + f->text();
    return s.empty() ? "(nothing)" : s;
}

} // namespace

TEST(TaxYearsFor, FindsWhatReadingEveryFileFinds) {
    struct Case {
        const char* what;
        std::function<void(const Folder& delivered, const Folder& user)> fill;
        int wanted;
        bool answers; // false: loadFor leaves it to the full reading
    };
    const std::string y2025 = delivered(2025), y2026 = delivered(2026), y2027 = delivered(2027);
    const Case cases[] = {
        {"the delivered years", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2026.json", y2026); d.write("2027.json", y2027);
         }, 2027, true},
        // An earlier file under another name holds the wanted year: it wins, the named one repeats it.
        {"a copy under another name sorted first", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2026-copy.json", y2026); d.write("2026.json", y2026);
         }, 2026, true},
        {"a copy with its last day's slash escaped", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2026.json", y2026);
             d.write("0000.json", swapped(y2026, "\"28/02/2026\"", "\"28\\/02\\/2026\""));
         }, 2026, true},
        {"a copy with its month written as one digit", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2027.json", y2027);
             d.write("0000.json", swapped(y2027, "\"28/02/2027\"", "\"28/2/2027\""));
         }, 2027, true},
        {"the same year in the user's folder", [&](const Folder& d, const Folder& u) {
             d.write("2025.json", y2025); d.write("2027.json", y2027); u.write("2027.json", y2027);
         }, 2027, true},
        {"the wanted year's file damaged, the year held by no other", [&](const Folder& d, const Folder& u) {
             d.write("2025.json", y2025); u.write("2027.json", "{\"year\": 2027, \"rateTable\": [");
         }, 2027, true},
        {"the wanted year's file damaged, a good copy under another name", [&](const Folder& d, const Folder& u) {
             d.write("2025.json", y2025); d.write("a.json", y2027); u.write("2027.json", "{");
         }, 2027, true},
        {"the default year's file damaged", [&](const Folder& d, const Folder&) {
             d.write("2025.json", swapped(y2025, "\"year\": 2025", "\"year\": \"2025\""));
             d.write("2026.json", y2026);
         }, 2026, true},
        {"a year nobody has", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2026.json", y2026);
         }, 2031, true},
        {"a file named for the wanted year holding another", [&](const Folder& d, const Folder&) {
             d.write("2025.json", y2025); d.write("2026.json", y2027); d.write("2027.json", y2027);
         }, 2026, false},
    };
    for (const Case& c : cases) {
        Folder d, u;
        c.fill(d, u);
        const std::vector<std::string> folders = {d.path.string(), u.path.string()};
        const TaxYears all = TaxYears::load(folders);
        const std::optional<TaxYears> some = TaxYears::loadFor(folders, {kDefaultTaxYear, c.wanted});
        ASSERT_EQ(some.has_value(), c.answers) << c.what;
        if (!some)
            continue;
        for (int year : {kDefaultTaxYear, c.wanted})
            EXPECT_EQ(describe(*some, year), describe(all, year)) << c.what << ", year " << year;
    }
}

// The point of it: a year file that cannot hold the wanted years is not read and checked.
TEST(TaxYearsFor, LeavesOtherYearsUnread) {
    Folder d, u;
    d.write("2025.json", delivered(2025));
    d.write("2026.json", delivered(2026));
    d.write("2027.json", "{ damaged");
    const std::optional<TaxYears> some = TaxYears::loadFor({d.path.string(), u.path.string()}, {2025, 2026});
    ASSERT_TRUE(some);
    EXPECT_TRUE(some->faults().empty()) << some->faults().front().text();
    ASSERT_EQ(some->years().size(), 2u);
    EXPECT_FALSE(some->faultFor(2027));
    EXPECT_TRUE(TaxYears::load({d.path.string(), u.path.string()}).faultFor(2027));
}
