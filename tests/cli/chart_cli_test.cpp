// grossup-cli chart: the picture of a calculation as an SVG (valid XML, its labels as text) or
// a PNG; bad input is exit 2 and writes nothing; a refusal is the window's, exit 1.
#ifndef GROSSUP_NO_PRINT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Owns one temporary directory for its lifetime and removes it with its contents at the end. Pass
// it by reference, as the helpers below do: a copy would delete the directory when the copy dies,
// while the first owner still uses it.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp replaces the six X's at the end of the name in place, so it needs a writable
        // string and not a literal.
        std::string t = (fs::temp_directory_path() / "grossup-chart-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Folder() {
        // The error_code form reports a failed removal through ec instead of throwing, which
        // matters in a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the command through the shell and captures standard output by way of a file in `scratch`;
// standard error is thrown away, so `out` can hold nothing but what the program printed on
// standard output. Returns the exit code, or -1 when the shell did not end normally.
int run(const std::string& command, std::string& out, const Folder& scratch) {
    const std::string file = scratch.file("stdout");
    const int status = std::system((command + " > '" + file + "' 2>/dev/null").c_str());
    out = slurp(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One folder serves as the program's data directory and holds in.json and the captured output as
// well. `args` goes into the shell line as it stands, so a caller must quote the paths in it.
int chart(const char* calculator, const std::string& json, const std::string& args, const Folder& data,
          std::string& out) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // program opens the file.
    std::ofstream(data.file("in.json")) << json;
    return run("GROSSUP_DATA_DIR='" + data.path.string() + "' " GROSSUP_CLI " chart " + calculator + " " + args +
                   " --input '" + data.file("in.json") + "'",
               out, data);
}

// `command -v` ends with 0 when the shell finds the tool. Without xmllint the SVG test skips its
// XML check and still looks for the labels.
bool haveXmllint() {
    return std::system("command -v xmllint > /dev/null 2>&1") == 0;
}

// Labels are searched for as plain bytes in the SVG. A label drawn as outlines, or split over
// several elements, would fail here even if it looked right on screen.
TEST(ChartCli, EveryPictureIsAValidSvgHoldingItsLabels) {
    struct Case {
        const char* calculator;
        const char* input;
        const char* labels[3];
    } cases[] = {
        {"loans", R"({"principal": 850000, "period": 240, "rate": 11.75})", {"Balance", "Month", "Capital"}},
        {"loan-buster", R"({"principal": 850000, "period": 240, "rate": 11.75, "extra": 500})",
         {"Months saved", "Interest saved", "Month"}},
        {"loan-comparison", R"({"amount": 850000, "rate": 11.75})", {"Monthly repayment", "30 yrs.", "Total interest"}},
        {"inflation", R"({"presentCost": 25000, "period": 20, "rate": 5.5})", {"Year", "Cost year by year", "Rand"}},
        {"rozuzeze", R"({"taxableIncome": 650000, "age": 40})", {"Tax of the band", "marginal rate 36%", "Average rate"}},
        {"grossup-monthly", R"({"age": 40, "target": 20000})", {"Net pay R 20 000.00", "PAYE", "Cost to company"}},
        {"forward-annual", R"({"age": 40, "target": 360000})", {"Net pay", "UIF", "Cost to company"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calculator);
        // A fresh folder for each case, so a picture left by an earlier calculator cannot pass for
        // this one's.
        Folder data;
        std::string out;
        const std::string svg = data.file("picture.svg");
        ASSERT_EQ(chart(c.calculator, c.input, "--svg '" + svg + "'", data, out), 0) << out;
        const std::string text = slurp(svg);
        ASSERT_FALSE(text.empty());
        for (const char* label : c.labels)
            EXPECT_NE(text.find(label), std::string::npos) << label;
        if (haveXmllint()) {
            EXPECT_EQ(std::system(("xmllint --noout '" + svg + "' 2>/dev/null").c_str()), 0);
        }
    }
}

// A PNG starts with an eight-byte signature whose second to fourth bytes are the letters PNG. More
// than eight bytes means that something follows the signature.
TEST(ChartCli, PngIsAPicture) {
    Folder data;
    std::string out;
    const std::string png = data.file("picture.png");
    ASSERT_EQ(chart("loans", R"({"principal": 100000, "period": 600, "rate": 9})", "--png '" + png + "'", data, out),
              0);
    const std::string bytes = slurp(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

// The last option in `args` is left open and takes the SVG path that the loop appends: "--svg"
// becomes "--svg '<folder>/picture.svg'". To add a case, end its `args` with an option that
// expects a file name.
TEST(ChartCli, BadInputIsExit2AndWritesNothing) {
    struct Case {
        const char* name;
        const char* calculator;
        const char* input;
        const char* args;
    } cases[] = {
        {"malformed JSON", "loans", "{", "--svg"},
        {"unknown key", "loans", R"({"principal": 1, "colour": 2})", "--svg"},
        {"out of range", "loans", R"({"period": 601})", "--svg"},
        {"no picture for the calculator", "monthly", R"({"salary": 1000})", "--svg"},
        {"both outputs", "loans", R"({"principal": 1})", "--png x.png --svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        std::string out;
        const std::string svg = data.file("picture.svg");
        EXPECT_EQ(chart(c.calculator, c.input, std::string(c.args) + " '" + svg + "'", data, out), 2);
        // The exit code alone would not show that a file was created before the input was refused,
        // so the folder is checked as well.
        EXPECT_FALSE(fs::exists(svg));
        EXPECT_FALSE(fs::exists(data.file("x.png")));
        // Nothing was opened either: no store appeared in the data folder.
        EXPECT_FALSE(fs::exists(data.file("Crysprin.db")));
    }
    Folder data;
    std::string out;
    // The input is good here and only the output's folder does not exist: an output that cannot be
    // created counts as bad usage, exit 2, not as a refusal.
    EXPECT_EQ(chart("loans", R"({"principal": 1})", "--svg '" + data.file("no/such/folder/x.svg") + "'", data, out), 2);
}

// The inputs are well formed and use known keys, which separates these cases from the exit 2 ones:
// the first loan has no rate, the second has an amount of 0.
TEST(ChartCli, NoPictureForAnUnfinishedLoanOrARefusalIsExit1) {
    Folder data;
    std::string out;
    const std::string svg = data.file("picture.svg");
    EXPECT_EQ(chart("loans", R"({"principal": 100000, "period": 60})", "--svg '" + svg + "'", data, out), 1);
    // The reason must be on standard output, since `run` discards standard error.
    EXPECT_NE(out.find("\"error\""), std::string::npos);
    EXPECT_FALSE(fs::exists(svg));
    EXPECT_EQ(chart("loan-comparison", R"({"amount": 0, "rate": 10})", "--svg '" + svg + "'", data, out), 1);
    EXPECT_FALSE(fs::exists(svg));
}

} // namespace
#endif
