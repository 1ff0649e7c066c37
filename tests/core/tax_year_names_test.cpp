// How the program names a tax year to its user: the heading's dates (a 29 February too), the
// missing sections in words, window captions and printout titles, the refusal that says where a
// year file goes, and the user's file that completes a delivered year lacking a section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/program_folder.h"
#include "core/tax_years.h"
#include "taxengine/year_file.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

std::string deliveredText(int y) {
    std::ifstream in(programFolder() + "/taxyears/" + std::to_string(y) + ".json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A year file's text with its optional sections as given ("not published" when empty): the
// delivered 2026 file, whose vehicle figures serve as any year's here.
std::string yearText(bool carRates, bool costScale) {
    std::string text = deliveredText(2026);
    auto mark = [&](const char* key) {
        const std::string k = std::string("\"") + key + "\":";
        const auto at = text.find(k);
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos)
            return;
        // The section's value runs to the next key or to the end of the object.
        auto from = text.find_first_not_of(' ', at + k.size());
        int depth = 0;
        std::size_t to = from;
        for (; to < text.size(); ++to) {
            const char c = text[to];
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0)
                break;
        }
        while (to > from && (text[to - 1] == '\n' || text[to - 1] == ' '))
            --to;
        text.replace(from, to - from, "\"not published\"");
    };
    if (!carRates)
        mark("companyCar");
    if (!costScale)
        mark("vehicleCostScale");
    return text;
}

YearFigures parsed(const std::string& text) {
    YearFileResult r = parseYearFile(text, "test.json");
    EXPECT_TRUE(r.figures) << (r.fault ? r.fault->text() : "");
    return r.figures ? *r.figures : YearFigures{};
}

struct Folder {
    fs::path path;
    explicit Folder(const char* name) {
        char tmpl[] = "/tmp/gx-year-names-XXXXXX";
        path = fs::path(::mkdtemp(tmpl)) / name;
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path.parent_path(), ec);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

} // namespace

TEST(TaxYearNames, HeadingDatesFollowTheYearsOwnCalendar) {
    // A 2028 year made for the test ends on 29 February.
    std::string leap = deliveredText(2027);
    leap = replaced(leap, "\"year\": 2027", "\"year\": 2028");
    leap = replaced(leap, "01/03/2026", "01/03/2027");
    leap = replaced(leap, "28/02/2027", "29/02/2028");
    const struct {
        YearFigures year;
        const char* period;
    } cases[] = {
        {*taxYears().find(2025), "1 March 2024 to 28 February 2025"},
        {*taxYears().find(2027), "1 March 2026 to 28 February 2027"},
        {parsed(leap), "1 March 2027 to 29 February 2028"},
        {YearFigures{}, ""}, // a year that was not read names no dates
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearPeriodText(c.year), c.period) << c.year.year;
}

TEST(TaxYearNames, MissingSectionsInWords) {
    const struct {
        bool carRates, costScale;
        const char* words;
    } cases[] = {
        {true, true, ""},
        {false, true, "the company-car rates"},
        {true, false, "the vehicle cost scale"},
        {false, false, "the company-car rates and the vehicle cost scale"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missingSectionsInWords(parsed(yearText(c.carRates, c.costScale))), c.words)
            << c.carRates << c.costScale;
}

// Printouts and pictures leave the default year's titles as they were; a window names its year
// whenever there is more than one to choose from, and says when it is not the year chosen.
TEST(TaxYearNames, TitlesAndCaptions) {
    ASSERT_GT(taxYears().years().size(), 1u);
    EXPECT_EQ(yearTitle("RozuzEze", *taxYears().find(2025)), "RozuzEze");
    EXPECT_EQ(yearTitle("RozuzEze", *taxYears().find(2027)), "RozuzEze - 2027 tax year");
    const struct {
        int window, chosen;
        const char* caption;
    } cases[] = {
        {2025, 2025, "Monthly - 2025 tax year"},
        {2027, 2027, "Monthly - 2027 tax year"},
        {2025, 2027, "Monthly - 2025 tax year (the year chosen is 2027)"},
        {2027, 2025, "Monthly - 2027 tax year (the year chosen is 2025)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearCaption("Monthly", c.window, c.chosen), c.caption);
}

// The refusal names what is missing and sends the user to taxyears/ in the data folder: a new
// file there for a delivered year, the section added to the user's own file otherwise. It never
// asks for a file in the program folder to be edited.
TEST(TaxYearNames, RefusalSaysWhereTheYearFileGoes) {
    Folder data("data");
    const char* before = std::getenv("GROSSUP_DATA_DIR");
    const std::string kept = before ? before : "";
    ::setenv("GROSSUP_DATA_DIR", data.path.c_str(), 1);
    fs::create_directories(data.path / "taxyears");
    const std::string userFolder = (data.path / "taxyears").string();

    YearFigures delivered = parsed(yearText(false, false));
    delivered.source = programFolder() + "/taxyears/2026.json";
    const std::string toDelivered = missingSectionText(delivered, kCompanyCarSection, "company-car rates");
    EXPECT_NE(toDelivered.find("put a 2026 year file holding every section, \"companyCar\" too, into the folder " +
                               userFolder),
              std::string::npos)
        << toDelivered;
    EXPECT_EQ(toDelivered.find("Add the section"), std::string::npos) << toDelivered;

    YearFigures own = delivered;
    own.source = userFolder + "/2026.json";
    std::ofstream(own.source) << "{}";
    const std::string toOwn = missingSectionText(own, kCostScaleSection, "vehicle cost scale figures");
    EXPECT_NE(toOwn.find("Add the section \"vehicleCostScale\" to that file"), std::string::npos) << toOwn;
    EXPECT_NE(toOwn.find(own.source), std::string::npos) << toOwn;

    if (before)
        ::setenv("GROSSUP_DATA_DIR", kept.c_str(), 1);
    else
        ::unsetenv("GROSSUP_DATA_DIR");
}

// A later file of a year takes the earlier one's place only when it brings a section the earlier
// lacks and keeps every one it has; any other repeat stays a fault, and the earlier year stands.
TEST(TaxYearNames, AUserFileCompletesADeliveredYear) {
    const struct {
        bool deliveredCar, deliveredScale, userCar, userScale;
        bool replaced;
    } cases[] = {
        {false, false, true, true, true},
        {false, false, true, false, true},
        {true, false, true, true, true},
        {true, false, false, true, false},  // would lose the company-car rates
        {false, false, false, false, false}, // brings nothing
        {true, true, true, true, false},    // a complete delivered year is never shadowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.deliveredCar << c.deliveredScale << " <- " << c.userCar << c.userScale);
        Folder delivered("delivered"), user("user");
        delivered.write("2026.json", yearText(c.deliveredCar, c.deliveredScale));
        user.write("2026.json", yearText(c.userCar, c.userScale));
        const std::vector<std::string> folders = {delivered.path.string(), user.path.string()};
        for (int pass = 0; pass < 2; ++pass) {
            std::optional<TaxYears> t;
            if (pass == 0)
                t = TaxYears::load(folders);
            else
                t = TaxYears::loadFor(folders, {2025, 2026});
            ASSERT_TRUE(t);
            const YearPtr y = t->find(2026);
            ASSERT_TRUE(y);
            EXPECT_EQ(t->years().size(), 1u);
            const fs::path from = (c.replaced ? user : delivered).path / "2026.json";
            EXPECT_EQ(y->source, from.string()) << "pass " << pass;
            EXPECT_EQ(bool(y->carBenefit), c.replaced ? c.userCar : c.deliveredCar);
            EXPECT_EQ(bool(y->costScale), c.replaced ? c.userScale : c.deliveredScale);
            EXPECT_EQ(t->faults().size(), c.replaced ? 0u : 1u) << "pass " << pass;
        }
    }
}
