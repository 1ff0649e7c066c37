// chart: the calculation's picture as an SVG or PNG file, from the same JSON input as calc.
// Like print, only this path needs Qt (Qt Charts draws the picture), and it starts Qt only
// when it gets here.
#include <filesystem>
#include <string>

#include "calc/calculator_list.h"
#include "cli/cli.h"

#ifndef GROSSUP_NO_PRINT
#include <QString>

#include "charts/chart_render.h"
#endif

namespace gx::cli {

namespace {

constexpr const char* kChartUsage = "grossup-cli chart NAME --svg FILE | --png FILE [--input FILE] [--year YYYY]";

std::string chartNames() {
    std::string names;
    for (const auto& c : io::calculators())
        if (c.chart)
            names += (names.empty() ? "" : ", ") + c.name;
    return names;
}

} // namespace

int runChart(const std::vector<std::string>& args) {
    std::string name, input, out, year;
    bool svg = false, outGiven = false, inputGiven = false, yearGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            writeStandardOutput(std::string(kChartUsage) +
                                "\n  writes the picture of the calculation (the calc input, as JSON)\n" +
                                "  calculators with a picture: " + chartNames() + '\n');
            return kExitOk;
        }
        if (arg == "--svg" || arg == "--png") {
            if (outGiven)
                return usage({arg, "", "one of --svg FILE or --png FILE"});
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usage({arg, "", "an output file name after " + arg});
            svg = arg == "--svg";
            out = args[++i];
            outGiven = true;
        } else if (arg == "--input") {
            if (inputGiven) // a mistake in the call, not a choice for the later one
                return usage({"--input", i + 1 < args.size() ? args[i + 1] : "", "--input once"});
            inputGiven = true;
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usage({"--input", "", "a file name after --input"});
            input = args[++i];
        } else if (arg == "--year") {
            if (yearGiven)
                return usage({"--year", i + 1 < args.size() ? args[i + 1] : "", "--year once"});
            if (i + 1 >= args.size())
                return usage({"--year", "", "a tax year after --year (2025, 2026 ...)"});
            year = args[++i];
            yearGiven = true;
        } else if (!arg.empty() && arg[0] != '-' && name.empty()) {
            name = arg;
        } else {
            return usage({"argument", arg, "NAME, --svg FILE or --png FILE, --input FILE, --year YYYY"});
        }
    }
    // The year before any calculator is built: their date limits are the year's.
    if (int rc = chooseYear(year, yearGiven); rc != kExitOk)
        return rc;
    const io::Calculator* calc = name.empty() ? nullptr : io::findCalculator(name);
    if (!calc || !calc->chart)
        return usage({"NAME", name, "a calculator with a picture: " + chartNames()});
    if (!outGiven)
        return usage({"--svg", "", "the file to write (--svg FILE or --png FILE)"});
#ifdef GROSSUP_NO_PRINT
    (void)svg;
    (void)input;
    return usage({"chart", calc->name, "calc or batch: pictures are not available in this build"});
#else
    // The folder must be there before anything is worked out, so that a bad path leaves no trace.
    std::error_code ec;
    const auto folder = std::filesystem::absolute(out, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec) || std::filesystem::is_directory(out, ec))
        return usage({svg ? "--svg" : "--png", out, "a file name in an existing folder"});

    io::UsageError err;
    io::json value;
    if (!readJsonInput(input, inputLimit(*calc), value, err))
        return usage(err);
    if (auto e = calc->validate(value))
        return usage(*e);

    Message failure;
    auto settings = loadStoreSettings(failure);
    if (!settings)
        return refused(failure);
    // Calculate as calc does: a refusal is the window's, exit 1.
    if (io::CalcResult calculated; auto code = calculate(*calc, value, *settings, calculated))
        return *code;
    SharedState shared = freshSharedState();
    io::CalcContext ctx{shared, *settings};
    io::ChartOutcome outcome = calc->chart(value, ctx);
    if (auto* e = std::get_if<io::UsageError>(&outcome))
        return usage(*e);
    auto& result = std::get<io::ChartResult>(outcome);
    if (result.refusal)
        return refused(*result.refusal);
    if (result.chart.empty())
        return refused(Message{kProgramTitle, "These figures give no picture: the window shows none for them.",
                               Message::Icon::Information, {}});

    startQt();
    QString error;
    const QString path = QString::fromStdString(out);
    const bool written = svg ? charts::writeSvg(result.chart, path, &error) : charts::writePng(result.chart, path, &error);
    if (!written)
        return refused(Message{kProgramTitle, "The picture could not be written to " + out + ": " + error.toStdString(),
                               Message::Icon::Error, {}});
    return kExitOk;
#endif
}

} // namespace gx::cli
